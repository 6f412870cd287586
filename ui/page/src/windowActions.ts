import { windowLabel } from "./bridge";
import { reportError, type PageContext } from "./context";

export type WindowAction = "minimize" | "maximize" | "close";

export function windowCommand<T>(ctx: PageContext, command: string, args: Record<string, unknown> = {}): Promise<T> {
  return ctx.invoke<T>(`plugin:window|${command}`, { label: windowLabel, ...args });
}

export async function refreshMaximized(ctx: PageContext): Promise<void> {
  ctx.store.update({ windowMaximized: (await windowCommand<boolean>(ctx, "is_maximized")) === true });
}

export async function windowAction(ctx: PageContext, action: WindowAction): Promise<void> {
  try {
    if (action === "maximize") {
      await windowCommand(ctx, "toggle_maximize");
      await refreshMaximized(ctx);
    } else {
      await windowCommand(ctx, action);
    }
  } catch (failure) {
    reportError(ctx, failure);
  }
}
