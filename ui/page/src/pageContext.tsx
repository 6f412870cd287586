import { createContext, useContext, useMemo, useSyncExternalStore, type ReactNode } from "react";
import type { PageContext } from "./context";
import type { CaptureLevel, PageState } from "./store";
import { errorTextIn, textsFor, translator, type Texts, type Translate } from "./texts/lookup";

export interface PageView {
  ctx: PageContext;
  state: PageState;
  texts: Texts;
  t: Translate;
  errorText: (code: string) => string;
}

const Page = createContext<PageContext | null>(null);

export function PageProvider({ ctx, children }: { ctx: PageContext; children: ReactNode }) {
  return <Page.Provider value={ctx}>{children}</Page.Provider>;
}

function usePageContext(): PageContext {
  const ctx = useContext(Page);
  if (!ctx) throw new Error("usePage outside PageProvider");
  return ctx;
}

export function usePage(): PageView {
  const ctx = usePageContext();
  const state = useSyncExternalStore(ctx.store.subscribe, ctx.store.get);
  const texts = textsFor(state.preferences.language);
  return useMemo(
    () => ({ ctx, state, texts, t: translator(texts), errorText: (code: string) => errorTextIn(texts, code) }),
    [ctx, state, texts],
  );
}

export function useCaptureLevel(): CaptureLevel {
  const { store } = usePageContext();
  return useSyncExternalStore(store.meter.subscribe, store.meter.get);
}
