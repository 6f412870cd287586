import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { defaultPreferences } from "../src/preferences";
import { networks } from "./communications";
import { config, organization, saved, usePages } from "./fixtures";
import { artifacts } from "./harness";

const pages = usePages();

describe("start-up", () => {
  it("calls the native side in order and shows no banner when not signed in", async () => {
    const fake = await pages.open(config());
    const { page } = fake;
    await page.getByRole("button", { name: "Continue with Discord" }).waitFor();
    await expect.poll(async () => (await fake.names()).includes("api /api/v1/me/organizations")).toBe(true);
    const names = await fake.names();
    expect(names.slice(0, 24)).toEqual([
      "check_update",
      "preferences",
      ...[
        "minimum-version",
        "preferences-updated",
        "update-available",
        "update-progress",
        "control-state",
        "organization-access-denied",
        "networks-updated",
        "ptt-state",
        "voice-state",
        "voice-error",
        "radio-state",
        "radio-error",
        "active-network",
        "input-disconnected",
        "binding-captured",
        "sign-in-address",
        "session-not-kept",
        "global-shortcuts-updated",
      ].map((event) => `listen ${event}`),
      "global_shortcuts",
      "plugin:window|is_maximized",
      "listen window-resized",
      "connection_quality",
    ]);
    expect(names).toEqual(expect.arrayContaining(["audio_devices", "api /api/v1/me"]));
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await page.locator(".login-version").textContent()).toBe("NUBREL · 0.5.5");
    expect(await page.locator(".window-title span").textContent()).toBe("NUBREL · 0.5.5");
    await page.screenshot({ path: join(artifacts, "sign-in.png") });
    await fake.close();
  });

  it("shows French texts when the stored language is fr", async () => {
    const fake = await pages.open(config({ preferences: { ...defaultPreferences, language: "fr" } }));
    const { page } = fake;
    await page.getByRole("heading", { name: "Bienvenue à bord." }).waitFor();
    expect(await page.getByRole("button", { name: "Continuer avec Discord" }).count()).toBe(1);
    expect(await page.evaluate(() => document.documentElement.lang)).toBe("fr");
    await page.getByLabel("Langue").selectOption("en");
    await page.getByRole("heading", { name: "Welcome aboard." }).waitFor();
    await fake.close();
  });
});

describe("sign-in", () => {
  it("with one eligible organisation goes through onboarding into the frame", async () => {
    const fake = await pages.open(config());
    const { page } = fake;
    await page.getByRole("button", { name: "Continue with Discord" }).click();
    await page.getByRole("heading", { name: "Set up your audio" }).waitFor();
    const afterLogin = (await fake.names()).slice((await fake.names()).indexOf("login"));
    expect(afterLogin.slice(0, 5)).toEqual(["login", "api /api/v1/me", "api /api/v1/me/organizations", "set_user_name", "save_preferences"]);
    expect(saved(await fake.calls()).at(-1)).toMatchObject({ organization: "alpha" });
    // One step, so no step counter.
    expect(await page.locator(".setup .eyebrow").textContent()).toBe("Squadron alpha");
    await page.screenshot({ path: join(artifacts, "onboarding.png") });
    await page.getByRole("button", { name: "Skip for now" }).click();
    await page.getByRole("navigation").waitFor();
    expect(saved(await fake.calls()).at(-1)).toMatchObject({ organization: "alpha", setup_completed: true });
    expect(await page.locator(".sidebar nav button").allTextContents()).toEqual([
      "Communications",
      "Joined networks",
      "Operation",
      "Settings",
      "Diagnostics",
    ]);
    expect(await page.locator(".identity .avatar").textContent()).toBe("Ad");
    expect(await page.locator(".connection").textContent()).toContain("Connected");
    await page.screenshot({ path: join(artifacts, "frame.png") });
    await fake.close();
  });

  it("with two eligible organisations and none saved shows the chooser", async () => {
    const fake = await pages.open(config({}, [organization("alpha"), organization("bravo")]));
    const { page } = fake;
    await page.getByRole("button", { name: "Continue with Discord" }).click();
    await page.getByRole("heading", { name: "Choose an organization" }).waitFor();
    const chooser = page.locator(".login-organization select");
    expect(await chooser.locator("option").allTextContents()).toEqual(["Choose an organization", "Squadron alpha", "Squadron bravo"]);
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(saved(await fake.calls()).at(-1)).toMatchObject({ organization: null });
    // Set-up is not completed yet: the choice leads into it.
    await chooser.selectOption("alpha");
    await page.getByRole("heading", { name: "Set up your audio" }).waitFor();
    await fake.close();
  });

  it("shows the organisation loading, never an empty offline one, until its first answers arrive", async () => {
    const networksPath = "api GET /api/v1/me/networks?organization_id=alpha";
    const fake = await pages.open(
      config({
        preferences: { ...defaultPreferences, setup_completed: true },
        delays: { [networksPath]: 800 },
        api: { ...config().api, "GET /api/v1/me/networks?organization_id=alpha": networks },
      }),
    );
    const { page } = fake;
    await page.getByRole("button", { name: "Continue with Discord" }).waitFor();
    // Every text the page shows from now on.
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { seen: string[] }).seen = seen;
      new MutationObserver(() => seen.push(document.body.innerText)).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await page.getByRole("button", { name: "Continue with Discord" }).click();
    await page.getByRole("status").filter({ hasText: "Opening your organization…" }).waitFor();
    await page.locator(".network-table tbody tr").first().waitFor();
    const seen = await page.evaluate(() => (window as unknown as { seen: string[] }).seen);
    expect(seen.filter((text) => text.includes("No networks available") || text.includes("Offline"))).toEqual([]);
    await fake.close();
  });

  it.each([
    { case: "the networks", path: "GET /api/v1/me/networks?organization_id=alpha" },
    { case: "the operations", path: "GET /api/v1/me/operations?organization_id=alpha" },
  ])("shows onboarding when $case of the first load fail", async ({ path }) => {
    const fake = await pages.open(config({ api: { ...config().api, [path]: { error: "api_unavailable" } } }));
    const { page } = fake;
    await page.getByRole("button", { name: "Continue with Discord" }).click();
    await page.getByRole("heading", { name: "Set up your audio" }).waitFor();
    expect(await page.getByRole("alert").locator("span").textContent()).toBe("The service is unavailable. Reconnection will be attempted automatically.");
    await fake.close();
  });

  it.each([
    [true, "Your account does not have client access permission for this organization. Ask an administrator to grant it."],
    [false, "An active subscription is required to access this organization's management and voice services."],
  ])("without an eligible organisation (service available: %s) explains why", async (serviceAvailable, text) => {
    const listed = [organization("alpha", { service_available: serviceAvailable, client_access: false })];
    const fake = await pages.open(config({ signedIn: true }, listed));
    const alert = fake.page.getByRole("alert");
    await alert.waitFor();
    expect(await alert.locator("span").textContent()).toBe(text);
    await fake.page.getByRole("button", { name: "Cancel" }).click();
    expect(await alert.count()).toBe(0);
    await fake.close();
  });
});

describe("sign-in without a browser", () => {
  const address = "https://127.0.0.1:8443/auth/authorize?state=2f9c0d7e";

  it("shows the address to open elsewhere with a copy button, and keeps waiting for the approval", async () => {
    const fake = await pages.open(config({ held: ["login"] }));
    const { page } = fake;
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await page.getByRole("button", { name: "Continue with Discord" }).click();
    // Only the pressed button says that it signs in.
    await page.getByRole("button", { name: "Signing in through your browser…" }).waitFor();
    expect(await page.locator(".open-nubrel-invitation button[type=submit]").textContent()).toBe("Join");

    await fake.emit("sign-in-address", { url: address });
    const shown = page.getByLabel("Sign-in address");
    await shown.waitFor();
    expect(await shown.inputValue()).toBe(address);
    await page.getByRole("button", { name: "Copy" }).click();
    await page.getByRole("button", { name: "Copied" }).waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(address);
    await page.screenshot({ path: join(artifacts, "sign-in-address.png") });

    await fake.release("login");
    await page.getByRole("heading", { name: "Set up your audio" }).waitFor();
    await fake.close();
  });

  it("can be cancelled, which shows no error and lets the member start again", async () => {
    // The native side ends the waiting sign-in with "auth_cancelled".
    const fake = await pages.open(config({ held: ["login"], sequences: { login: [{ error: "auth_cancelled" }] } }));
    const { page } = fake;
    await page.getByRole("button", { name: "Continue with Discord" }).click();
    await fake.emit("sign-in-address", { url: address });
    await page.getByLabel("Sign-in address").waitFor();
    await page.getByRole("button", { name: "Cancel" }).click();
    expect((await fake.names()).filter((name) => name === "cancel_login")).toHaveLength(1);
    await fake.release("login");
    await page.getByRole("button", { name: "Continue with Discord" }).click();
    await page.getByRole("heading", { name: "Set up your audio" }).waitFor();
    expect(await page.getByLabel("Sign-in address").count()).toBe(0);
    expect(await page.getByRole("alert").count()).toBe(0);
    await fake.close();
  });
});

describe("open space", () => {
  it("joins by invitation, shows the space and leaves it again", async () => {
    const space = { organization_id: "space-1", name: "Fireside", networks: [{ id: "n1", name: "Lobby", joined: false }] };
    const fake = await pages.open(config({ openSpace: space }));
    const { page } = fake;
    const join = page.getByRole("button", { name: "Join" });
    await page.locator("input[name=invitation]").fill("   ");
    expect(await join.isDisabled()).toBe(true);
    await page.locator("input[name=invitation]").fill("  https://nubrel.test/open-nubrel/abc  ");
    await join.click();
    await page.getByRole("navigation").waitFor();
    const calls = await fake.calls();
    expect(calls.find((call) => call.name === "open_nubrel_enter")?.args).toEqual({ link: "https://nubrel.test/open-nubrel/abc" });
    expect(calls.some((call) => call.name === "set_user_name")).toBe(false);
    expect(await page.locator(".sidebar-organization option").allTextContents()).toEqual(["Open-Nubrel · Fireside"]);
    expect(await page.locator(".identity strong").textContent()).toBe("Ada Lovelace");
    await page.getByRole("button", { name: "Leave network Open-Nubrel" }).click();
    await page.getByRole("heading", { name: "Welcome aboard." }).or(page.getByRole("heading", { name: "Set up your audio" })).waitFor();
    expect(saved(await fake.calls()).find((record) => record.open_nubrel_token === null)).toMatchObject({ organization: null });
    await fake.close();
  });
});

describe("title bar", () => {
  it("sends the window commands for its buttons and follows the maximised state", async () => {
    const fake = await pages.open(config());
    const { page } = fake;
    const windowCalls = async () => (await fake.calls()).filter((call) => call.name.startsWith("plugin:window|"));
    await page.getByRole("button", { name: "Minimize window" }).click();
    await page.getByRole("button", { name: "Maximize window" }).click();
    await page.getByRole("button", { name: "Restore window" }).waitFor();
    await page.locator(".window-title span").dblclick();
    await page.getByRole("button", { name: "Maximize window" }).waitFor();
    await page.getByRole("button", { name: "Close" }).click();
    const sent = (await windowCalls()).map((call) => [call.name.replace("plugin:window|", ""), call.args.label]);
    expect(sent).toEqual([
      ["is_maximized", "main"],
      ["minimize", "main"],
      ["toggle_maximize", "main"],
      ["is_maximized", "main"],
      ["toggle_maximize", "main"],
      ["is_maximized", "main"],
      ["close", "main"],
    ]);
    await fake.emit("window-resized", null);
    await expect.poll(async () => (await windowCalls()).length).toBe(8);
    await fake.close();
  });
});

describe("updates", () => {
  it("offers an update found at start, keeps its notice after Later and shows a refused install", async () => {
    const replies = { ...config().replies, check_update: { available: true, version: "0.6.0" }, install_update: { error: "update_deferred" } };
    const fake = await pages.open(config({ signedIn: true, replies, preferences: { ...defaultPreferences, setup_completed: true } }));
    const { page } = fake;
    const splash = page.getByRole("dialog", { name: "Check for updates" });
    await splash.getByRole("heading", { name: "A new version of NUBREL is available" }).waitFor();
    expect(await splash.locator(".muted").textContent()).toBe("0.6.0");
    await splash.getByRole("button", { name: "Later" }).click();
    const notice = page.getByRole("status");
    await notice.waitFor();
    expect(await notice.textContent()).toContain("A new version of NUBREL is available · 0.6.0");
    await notice.getByRole("button", { name: "Install and restart" }).click();
    await splash.getByRole("heading", { name: "The update check failed" }).waitFor();
    expect(await page.getByRole("alert").locator("span").textContent()).toBe("Stop transmitting before installing the update.");
    await splash.getByRole("button", { name: "Close" }).click();
    await fake.emit("minimum-version", true);
    await page.getByRole("alert").filter({ hasText: "Update required" }).getByRole("button", { name: "Check for updates" }).click();
    expect(await page.locator(".page-header h1").textContent()).toBe("Settings");
    await fake.close();
  });
});

describe("session without a keyring", () => {
  it.each([
    ["en", "No keyring can keep your session: you stay signed in until NUBREL closes."],
    ["fr", "Aucun trousseau de clés ne peut garder votre session : vous restez connecté jusqu’à la fermeture de NUBREL."],
  ])("says in %s that the session ends with the client", async (language, text) => {
    const fake = await pages.open(config({ signedIn: true, preferences: { ...defaultPreferences, setup_completed: true, language } }));
    const { page } = fake;
    await page.locator(".page-header h1").waitFor();
    expect(await page.getByRole("status").filter({ hasText: text }).count()).toBe(0);
    await fake.emit("session-not-kept", null);
    await page.getByRole("status").filter({ hasText: text }).waitFor();
    await page.screenshot({ path: join(artifacts, `session-not-kept-${language}.png`) });
    await fake.close();
  });
});
