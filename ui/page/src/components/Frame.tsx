import type { ReactNode } from "react";
import { insideShell } from "../bridge";
import { TitleBar } from "./TitleBar";
import { UpdateSplash } from "./UpdateSplash";

export function Frame({ children }: { children: ReactNode }) {
  return (
    <div className={insideShell ? "desktop-frame" : undefined}>
      {insideShell && <TitleBar />}
      {children}
      <UpdateSplash />
    </div>
  );
}
