// Runs inside the page before its scripts: a stand-in for the shell's injected object that
// records every call and lets the test emit events. Self-contained, since it is serialised.
export interface FakeConfig {
  signedIn: boolean;
  preferences: Record<string, unknown>;
  api: Record<string, unknown>;
  replies: Record<string, unknown>;
  openSpace?: { organization_id: string; name: string; networks: unknown[] };
}

export function installFakeNative(config: FakeConfig): void {
  type Handler = (payload: unknown) => void;
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const listeners: Record<string, Handler[]> = {};
  let preferences = config.preferences;
  let signedIn = config.signedIn;
  let maximized = false;
  const failure = (reply: unknown) =>
    reply !== null && typeof reply === "object" && "error" in reply ? String((reply as { error: unknown }).error) : null;

  const handlers: Record<string, (args: Record<string, unknown>) => unknown> = {
    preferences: () => preferences,
    save_preferences: (args) => {
      preferences = args.value as Record<string, unknown>;
      return null;
    },
    login: () => {
      signedIn = true;
      return null;
    },
    open_nubrel_enter: () => {
      preferences = { ...preferences, open_nubrel_token: "invite-code", organization: config.openSpace?.organization_id };
      return null;
    },
    open_nubrel_space: () => config.openSpace,
    "plugin:window|toggle_maximize": () => {
      maximized = !maximized;
      return null;
    },
    "plugin:window|is_maximized": () => maximized,
    api: (args) => {
      if (!signedIn) return { error: "session_required" };
      const key = `${String(args.method)} ${String(args.path)}`;
      return key in config.api ? config.api[key] : { error: "not_found" };
    },
  };

  const native = {
    invoke(name: string, args: Record<string, unknown>): Promise<unknown> {
      calls.push({ name, args: JSON.parse(JSON.stringify(args ?? {})) });
      const reply = name in handlers ? handlers[name](args) : name in config.replies ? config.replies[name] : null;
      const error = failure(reply);
      return error ? Promise.reject(error) : Promise.resolve(JSON.parse(JSON.stringify(reply ?? null)));
    },
    listen(name: string, handler: Handler): () => void {
      calls.push({ name: "listen", args: { event: name } });
      (listeners[name] ??= []).push(handler);
      return () => {
        listeners[name] = listeners[name].filter((entry) => entry !== handler);
      };
    },
  };
  Object.defineProperty(window, "nubrelNative", { value: Object.freeze(native) });
  Object.defineProperty(window, "fakeNative", {
    value: {
      calls,
      emit(name: string, payload: unknown) {
        (listeners[name] ?? []).forEach((handler) => handler(payload));
      },
    },
  });
}
