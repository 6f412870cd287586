import { describe, expect, it } from "vitest";
import { brandingColours } from "./branding";
import { Store } from "./observable";
import { avatarUrl, safeLogoUrl } from "./service";
import { nextProgress } from "./updates";

describe("update progress", () => {
  it("adds downloaded chunks and restarts after another phase", () => {
    const first = nextProgress({ phase: "downloading", downloaded: 0, total: null }, { phase: "downloading", downloaded: 100, total: 900 });
    const second = nextProgress(first, { phase: "downloading", downloaded: 200, total: 900 });
    expect(second).toEqual({ phase: "downloading", downloaded: 300, total: 900 });
    const installing = nextProgress(second, { phase: "installing", downloaded: 0, total: 900 });
    expect(nextProgress(installing, { phase: "downloading", downloaded: 5, total: 900 }).downloaded).toBe(5);
  });
});

describe("branding colours", () => {
  const branded = (branding: Record<string, unknown>) => brandingColours({ id: "o", branding });
  it.each([
    [{ client_enabled: true, accent: "#ABCDEF", background: "#010203", panel: "#0a0b0c" }, { "--gold": "#ABCDEF", "--gold-soft": "#ABCDEF", "--bg": "#010203", "--panel": "#0a0b0c", "--panel-raised": "#0a0b0c" }],
    [{ client_enabled: true, accent: "abcdef", background: "#123", panel: "red" }, {}],
    [{ client_enabled: false, accent: "#abcdef" }, {}],
  ])("%j", (branding, overrides) => {
    expect(branded(branding)).toEqual({
      "--gold": "#f0c978",
      "--gold-soft": "#bd8b3d",
      "--bg": "#080a0b",
      "--panel": "#111315",
      "--panel-raised": "#1a1b1d",
      ...overrides,
    });
  });
});

describe("image addresses from the service", () => {
  it.each([
    [{ discord_id: "123", avatar: "a_b9" }, "https://img.test/avatars/123/a_b9.png?size=64"],
    [{ discord_id: "12/3", avatar: "abc" }, null],
    [{ discord_id: "123", avatar: "../x" }, null],
    [{ discord_id: "123", avatar: null }, null],
  ])("avatar %j", (user, url) => expect(avatarUrl(user, "https://img.test")).toBe(url));

  it.each([
    ["https://cdn.test/logo.png", true],
    ["data:image/png;base64,AAAA", true],
    ["http://cdn.test/logo.png", false],
    ["javascript:alert(1)", false],
    ["data:text/html,<b>", false],
    ["/relative.png", false],
  ])("logo %s", (logo, accepted) => expect(safeLogoUrl(logo)).toBe(accepted ? logo : null));
});

describe("page store", () => {
  it("notifies on a change only, so the same idle values re-render nothing", () => {
    const store = new Store({ controlState: "CONNECTED", quality: 2 });
    let notified = 0;
    store.subscribe(() => (notified += 1));
    store.update({ controlState: "CONNECTED" });
    store.update((state) => ({ quality: state.quality }));
    expect(notified).toBe(0);
    store.update({ controlState: "CONNECTED", quality: 3 });
    expect(notified).toBe(1);
    expect(store.get()).toEqual({ controlState: "CONNECTED", quality: 3 });
  });
});
