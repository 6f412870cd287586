// Runs inside the page before its scripts: a stand-in for the shell's injected object that
// records every call and lets the test emit events, change replies and hold calls unanswered.
// Self-contained, since it is serialised.
export interface FakeConfig {
  signedIn: boolean;
  preferences: Record<string, unknown>;
  api: Record<string, unknown>;
  replies: Record<string, unknown>;
  openSpace?: { organization_id: string; name: string; networks: unknown[] };
  // Commands held unanswered from the start (see `hold`).
  held?: string[];
}

export function installFakeNative(config: FakeConfig): void {
  type Handler = (payload: unknown) => void;
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const listeners: Record<string, Handler[]> = {};
  let preferences = config.preferences;
  let signedIn = config.signedIn;
  let maximized = false;
  const replies: Record<string, unknown> = { ...config.replies };
  const held: Record<string, (() => void)[]> = Object.fromEntries((config.held ?? []).map((name) => [name, []]));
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
      const reply = name in handlers ? handlers[name](args) : name in replies ? replies[name] : null;
      const error = failure(reply);
      const answer = () => (error ? Promise.reject(error) : Promise.resolve(JSON.parse(JSON.stringify(reply ?? null))));
      const queue = held[name];
      if (!queue) return answer();
      return new Promise((resolve, reject) => queue.push(() => answer().then(resolve, reject)));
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
      reply(name: string, value: unknown) {
        replies[name] = value;
      },
      // Calls of `name` wait until it is released; they are answered then with the reply of the
      // moment they were made.
      hold(name: string) {
        held[name] ??= [];
      },
      release(name: string) {
        const queue = held[name] ?? [];
        delete held[name];
        queue.forEach((answer) => answer());
      },
    },
  });
}
