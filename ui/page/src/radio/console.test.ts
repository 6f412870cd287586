import { describe, expect, it } from "vitest";
import { errorCodeOf } from "../errors";
import { fakeContext, type Reply } from "../testing/fakeContext";
import { RadioConsole } from "./console";
import type { RadioLibrary } from "./records";
import { share } from "./transferFlow";

const library: RadioLibrary = {
  media: [
    { id: "a", title: "A", sha256: "aa", gain_db: 0 },
    { id: "b", title: "B", sha256: "bb", gain_db: 0 },
  ],
  playlists: [{ id: "p", name: "P", items: ["a", "b"], repeat: false }],
};

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function consoleWith(replies: Record<string, Reply>) {
  const fake = fakeContext({ radio_library: library, radio_regisseurs: [], radio_incoming_transfers: [], ...replies });
  const errors: string[] = [];
  let refreshes = 0;
  const radio = new RadioConsole(
    {
      invoke: fake.ctx.invoke,
      onError: (failure) => errors.push(errorCodeOf(failure)),
      refresh: async () => {
        refreshes += 1;
      },
      setBroadcastVolume: async () => null,
    },
    1,
  );
  return { radio, fake, errors, refreshes: () => refreshes };
}

describe("radio console", () => {
  it("keeps a gain still on its way over a reload, and reloads after a failed one", async () => {
    let answer: () => void = () => {};
    const { radio, fake, errors } = consoleWith({
      radio_set_media_gain: (args: Record<string, unknown>) => (args.gainDb === 7 ? new Error("invalid_preferences") : new Promise<void>((resolve) => (answer = resolve))),
    });
    const close = radio.open();
    await flush();
    radio.changeGain(library.media[0], 4);
    await radio.reload();
    expect(radio.state.library.media[0].gain_db).toBe(4);
    answer();
    await flush();
    await radio.reload();
    expect(radio.state.library.media[0].gain_db).toBe(0);

    const reloads = fake.names().filter((name) => name === "radio_library").length;
    radio.changeGain(library.media[0], 7);
    await flush();
    expect(errors).toEqual(["invalid_preferences"]);
    expect(fake.names().filter((name) => name === "radio_library").length).toBe(reloads + 1);
    close();
  });

  it("ends the run when an advance fails, and reports nothing once closed", async () => {
    const { radio, errors } = consoleWith({ radio_play: (args: Record<string, unknown>) => (args.mediaId === "b" ? new Error("ffmpeg_unavailable") : null) });
    const close = radio.open();
    await flush();
    await radio.playPlaylist(library.playlists[0], 0);
    expect(radio.state.run).toEqual({ playlistId: "p", index: 0, repeat: false });
    radio.followStation({ id: "s", revision: 3, source_is_me: true, playback_state: "PLAYING" });
    await radio.onMediaEnded({ media_id: "a", revision: 3 });
    expect(radio.state.run).toBeNull();
    expect(errors).toEqual(["ffmpeg_unavailable"]);

    close();
    await radio.playNow(library.media[1]);
    expect(errors).toEqual(["ffmpeg_unavailable"]);
  });

  it("imports a chosen file, and after a cancelled choice still re-reads the station and lists", async () => {
    const paths: (string | null)[] = [null, "/music/song.mp3"];
    const { radio, fake, refreshes } = consoleWith({ radio_choose_file: () => paths.shift(), radio_import_file: { id: "c" } });
    await radio.importFile();
    expect(fake.names()).toEqual(["radio_choose_file", "radio_library", "radio_regisseurs", "radio_incoming_transfers"]);
    expect(refreshes()).toBe(1);
    await radio.importFile();
    expect(fake.calls.filter((call) => call.name === "radio_import_file").map((call) => call.args)).toEqual([{ path: "/music/song.mp3" }]);
    expect(radio.state.busy).toBe(false);
  });

  it("refuses a share without a recipient before any dialog", async () => {
    const { radio, fake, errors } = consoleWith({});
    const close = radio.open();
    await share(radio, library.media[0]);
    expect(errors).toEqual(["radio_select_regisseur"]);
    expect(radio.state.transfer).toBeNull();
    expect(fake.names()).not.toContain("radio_share_media");
    close();
  });
});
