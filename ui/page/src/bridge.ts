// The only module that touches the shell's injected object.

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

// Read once at load: the shell injects the object before any page script runs.
const native: NativeApi | undefined = window.nubrelNative;

export const insideShell: boolean = native !== undefined;

export async function invokeNative<T = Json>(name: string, args: Record<string, unknown> = {}): Promise<T> {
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

export function subscribe<T = Json>(name: string, handler: (payload: T) => void): Release {
  if (!native) return () => {};
  return native.listen(name, (payload) => handler(payload as T));
}

export const windowLabel: string = new URLSearchParams(window.location.search).has("overlay") ? "overlay" : "main";

// Shell notifications that this window was resized ({width, height}) or moved ({x, y}), in
// physical pixels.
export const windowResizedEvent = "window-resized";
export const windowMovedEvent = "window-moved";
