// The only module that touches the shell's injected object.
import type { CommandArgs, CommandName, EventName, WindowLabel } from "./generated/protocol";

export type { EventName, WindowLabel };

export interface NativeApi {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  listen(name: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    nubrelNative?: NativeApi;
  }
}

export type Json = unknown;
export type Release = () => void;

// A command of the table with the arguments it reads (left out when an empty object will do), or
// one of the shell's own window commands.
export type CommandCall =
  | {
      [N in CommandName]: {} extends CommandArgs[N] ? [name: N, args?: CommandArgs[N]] : [name: N, args: CommandArgs[N]];
    }[CommandName]
  | [name: `plugin:window|${string}`, args: { label: WindowLabel } & Record<string, unknown>];

export type Invoke = <T = Json>(...call: CommandCall) => Promise<T>;

// Read once at load: the shell injects the object before any page script runs.
const native: NativeApi | undefined = window.nubrelNative;

export const insideShell: boolean = native !== undefined;

export async function invokeNative<T = Json>(...[name, args = {}]: CommandCall): Promise<T> {
  if (!native) throw new Error("native_required");
  try {
    return (await native.invoke(name, args)) as T;
  } catch (failure) {
    throw failure instanceof Error ? failure : new Error(String(failure));
  }
}

export function serviceRequest<T = Json>(path: string, method = "GET", body: unknown = null): Promise<T> {
  return invokeNative<T>("api", { path: `/api/v1${path}`, method, body });
}

export function subscribe<T = Json>(name: EventName, handler: (payload: T) => void): Release {
  if (!native) return () => {};
  return native.listen(name, (payload) => handler(payload as T));
}

export const windowLabel: WindowLabel = new URLSearchParams(window.location.search).has("overlay") ? "overlay" : "main";

// Shell notifications that this window was resized ({width, height}) or moved ({x, y}), in
// physical pixels.
export const windowResizedEvent = "window-resized" satisfies EventName;
export const windowMovedEvent = "window-moved" satisfies EventName;
