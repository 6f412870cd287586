// Runs inside the page before its scripts: a stand-in for the shell's injected object that
// records every call and lets the test emit events, change replies and hold calls unanswered.
// The microphone meter is read on every frame the page draws: those reads are only counted.
// Self-contained, since it is serialised.
export interface FakeConfig {
  signedIn: boolean;
  preferences: Record<string, unknown>;
  api: Record<string, unknown>;
  replies: Record<string, unknown>;
  openSpace?: { organization_id: string; name: string; networks: unknown[] };
  // Commands held unanswered from the start (see `hold`).
  held?: string[];
  // Milliseconds before a command (or "api METHOD path") answers.
  delays?: Record<string, number>;
  // Answers given once each, in order, before the usual reply.
  sequences?: Record<string, unknown[]>;
  // The radio library the radio commands keep and change.
  library?: { media: Record<string, unknown>[]; playlists: Record<string, unknown>[] };
}

export function installFakeNative(config: FakeConfig): void {
  type Handler = (payload: unknown) => void;
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  let meterReads = 0;
  const listeners: Record<string, Handler[]> = {};
  let preferences = config.preferences;
  let signedIn = config.signedIn;
  let maximized = false;
  const replies: Record<string, unknown> = { ...config.replies };
  const held: Record<string, (() => void)[]> = Object.fromEntries((config.held ?? []).map((name) => [name, []]));
  const sequences: Record<string, unknown[]> = JSON.parse(JSON.stringify(config.sequences ?? {}));
  const active: Record<string, number> = {};
  const mostActive: Record<string, number> = {};
  const library = config.library ? JSON.parse(JSON.stringify(config.library)) : null;
  let playlistsMade = 0;
  const emit = (name: string, payload: unknown) => (listeners[name] ?? []).forEach((handler) => handler(payload));
  // The native side announces every change it stores.
  const store = (record: Record<string, unknown>) => {
    preferences = record;
    emit("preferences-updated", JSON.parse(JSON.stringify(record)));
  };
  const failure = (reply: unknown) =>
    reply !== null && typeof reply === "object" && "error" in reply ? String((reply as { error: unknown }).error) : null;

  const handlers: Record<string, (args: Record<string, unknown>) => unknown> = {
    preferences: () => preferences,
    save_preferences: (args) => {
      store(args.value as Record<string, unknown>);
      return null;
    },
    set_participant_volume: (args) => {
      const volumes = { ...(preferences.participant_volumes as Record<string, number>) };
      if (Math.abs(Number(args.gain) - 1) < 2 ** -23) delete volumes[String(args.participantId)];
      else volumes[String(args.participantId)] = Number(args.gain);
      store({ ...preferences, participant_volumes: volumes });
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
    ...(library && {
      radio_library: () => library,
      radio_save_playlist: (args: Record<string, unknown>) => {
        const at = library.playlists.findIndex((entry: { id: unknown }) => entry.id === args.id);
        const kept = at >= 0 ? library.playlists[at] : { repeat: false };
        const playlist = {
          id: args.id ?? `playlist-${(playlistsMade += 1)}`,
          name: args.name,
          items: args.items,
          repeat: args.repeat ?? kept.repeat,
        };
        if (at >= 0) library.playlists[at] = playlist;
        else library.playlists.push(playlist);
        return playlist;
      },
      radio_delete_playlist: (args: Record<string, unknown>) => {
        library.playlists = library.playlists.filter((entry: { id: unknown }) => entry.id !== args.id);
        return null;
      },
      radio_set_media_gain: (args: Record<string, unknown>) => {
        const media = library.media.find((entry: { id: unknown }) => entry.id === args.id);
        if (media) media.gain_db = args.gainDb;
        return media ?? { error: "radio_media_not_found" };
      },
    }),
    api: (args) => {
      if (!signedIn) return { error: "session_required" };
      const key = `${String(args.method)} ${String(args.path)}`;
      return key in config.api ? config.api[key] : { error: "not_found" };
    },
  };

  const replyTo = (name: string, key: string, args: Record<string, unknown>) => {
    const queued = sequences[key];
    if (queued && queued.length > 0) return queued.shift();
    if (name in handlers) return handlers[name](args);
    return name in replies ? replies[name] : null;
  };

  const native = {
    async invoke(name: string, args: Record<string, unknown>): Promise<unknown> {
      if (name === "capture_meter") meterReads += 1;
      else calls.push({ name, args: JSON.parse(JSON.stringify(args ?? {})) });
      const key = name === "api" ? `api ${String(args.method)} ${String(args.path)}` : name;
      active[key] = (active[key] ?? 0) + 1;
      mostActive[key] = Math.max(mostActive[key] ?? 0, active[key]);
      try {
        const delay = config.delays?.[key] ?? 0;
        if (delay > 0) await new Promise((resolve) => setTimeout(resolve, delay));
        const reply = replyTo(name, key, args);
        const queue = held[name];
        if (queue) await new Promise<void>((resolve) => queue.push(resolve));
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
      meterReads: () => meterReads,
      mostActive,
      stored: () => preferences,
      emit,
      reply(name: string, value: unknown) {
        replies[name] = value;
      },
      replyApi(key: string, value: unknown) {
        config.api[key] = value;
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
