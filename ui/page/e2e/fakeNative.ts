// Runs inside the page before its scripts: a stand-in for the shell's injected object that
// records every call and lets the test emit events. Self-contained, since it is serialised.
export interface FakeConfig {
  signedIn: boolean;
  preferences: Record<string, unknown>;
  api: Record<string, unknown>;
  replies: Record<string, unknown>;
  openSpace?: { organization_id: string; name: string; networks: unknown[] };
  // Milliseconds before a command (or "api METHOD path") answers.
  delays?: Record<string, number>;
  // Answers given once each, in order, before the usual reply.
  sequences?: Record<string, unknown[]>;
}

export function installFakeNative(config: FakeConfig): void {
  type Handler = (payload: unknown) => void;
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const listeners: Record<string, Handler[]> = {};
  const active: Record<string, number> = {};
  const mostActive: Record<string, number> = {};
  const sequences: Record<string, unknown[]> = JSON.parse(JSON.stringify(config.sequences ?? {}));
  const emit = (name: string, payload: unknown) => (listeners[name] ?? []).forEach((handler) => handler(payload));
  let preferences = config.preferences;
  let signedIn = config.signedIn;
  let maximized = false;
  const failure = (reply: unknown) =>
    reply !== null && typeof reply === "object" && "error" in reply ? String((reply as { error: unknown }).error) : null;

  const handlers: Record<string, (args: Record<string, unknown>) => unknown> = {
    preferences: () => preferences,
    save_preferences: (args) => {
      preferences = args.value as Record<string, unknown>;
      emit("preferences-updated", JSON.parse(JSON.stringify(preferences)));
      return null;
    },
    set_participant_volume: (args) => {
      const volumes = { ...(preferences.participant_volumes as Record<string, number>) };
      if (Math.abs(Number(args.gain) - 1) < 2 ** -23) delete volumes[String(args.participantId)];
      else volumes[String(args.participantId)] = Number(args.gain);
      preferences = { ...preferences, participant_volumes: volumes };
      emit("preferences-updated", JSON.parse(JSON.stringify(preferences)));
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

  const answer = (name: string, key: string, args: Record<string, unknown>) => {
    const queued = sequences[key];
    if (queued && queued.length > 0) return queued.shift();
    if (name in handlers) return handlers[name](args);
    return name in config.replies ? config.replies[name] : null;
  };

  const native = {
    async invoke(name: string, args: Record<string, unknown>): Promise<unknown> {
      calls.push({ name, args: JSON.parse(JSON.stringify(args ?? {})) });
      const key = name === "api" ? `api ${String(args.method)} ${String(args.path)}` : name;
      active[key] = (active[key] ?? 0) + 1;
      mostActive[key] = Math.max(mostActive[key] ?? 0, active[key]);
      try {
        const delay = config.delays?.[key] ?? 0;
        if (delay > 0) await new Promise((resolve) => setTimeout(resolve, delay));
        const reply = answer(name, key, args);
        const error = failure(reply);
        if (error) throw error;
        return JSON.parse(JSON.stringify(reply ?? null));
      } finally {
        active[key] -= 1;
      }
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
      mostActive,
      emit,
      setApi(key: string, reply: unknown) {
        config.api[key] = reply;
      },
      setReply(name: string, reply: unknown) {
        config.replies[name] = reply;
      },
      stored: () => preferences,
    },
  });
}
