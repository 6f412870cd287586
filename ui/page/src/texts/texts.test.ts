import { describe, expect, it } from "vitest";
import { english } from "./en";
import { french } from "./fr";
import { errorTextIn, textsFor, translator, valueText } from "./lookup";

describe("text tables", () => {
  it("hold the same keys, each with a non-empty text", () => {
    expect(Object.keys(french).sort()).toEqual(Object.keys(english).sort());
    for (const table of [english, french]) {
      const empty = Object.entries(table).filter(([, text]) => text.trim() === "");
      expect(empty).toEqual([]);
    }
  });

  it("use typographic ellipses and no placeholders", () => {
    for (const table of [english, french]) {
      const bad = Object.entries(table).filter(([, text]) => text.includes("...") || /\{\w*\}|%s/.test(text));
      expect(bad).toEqual([]);
    }
  });

  it.each([
    ["en", english],
    ["fr", french],
    ["de", french],
    [undefined, french],
  ])("language %s picks its table", (language, table) => {
    expect(textsFor(language)).toBe(table);
  });

  it("falls back to the key and never reaches prototype members", () => {
    const t = translator(english);
    expect(t("welcome")).toBe("Welcome aboard.");
    expect(t("no_such_key")).toBe("no_such_key");
    expect(t("constructor")).toBe("constructor");
    expect(t("__proto__")).toBe("__proto__");
    expect(valueText(english, "CONNECTED")).toBe("Connected");
    expect(valueText(english, "UNHEARD_OF")).toBe("unheard_of");
    expect(valueText(english, "CONSTRUCTOR")).toBe("constructor");
  });
});

describe("errorText", () => {
  it.each([
    ["en", "session_required", "Sign in with Discord."],
    ["en", "update_deferred", "Stop transmitting before installing the update."],
    ["en", "maintenance_in_progress", "Maintenance is in progress. Try again shortly."],
    ["en", "subscription_required", "An active subscription is required to access this organization's management and voice services."],
    ["en", "auth_unavailable", "The request failed. Retry or contact a manager."],
    ["en", "something_new", "The request failed. Retry or contact a manager."],
    ["en", "", "The request failed. Retry or contact a manager."],
    ["en", "native_required", "Open the NUBREL desktop app to connect Discord and your devices."],
    ["fr", "session_required", "Connectez-vous avec Discord."],
    ["fr", "something_new", "La demande a échoué. Réessayez ou contactez un responsable."],
    ["fr", "native_required", "Ouvrez le client natif NUBREL pour connecter Discord et vos périphériques."],
  ])("%s %s", (language, code, text) => {
    expect(errorTextIn(textsFor(language), code)).toBe(text);
  });
});
