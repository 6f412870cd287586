import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { PageProvider } from "../pageContext";
import { defaultPreferences } from "../preferences";
import type { PageState } from "../store";
import { fakeContext } from "../testing/fakeContext";
import { Sidebar } from "./Sidebar";
import { UpdateSplash } from "./UpdateSplash";

afterEach(cleanup);

function renderWith(element: ReactElement, state: Partial<PageState>) {
  const fake = fakeContext({}, state);
  render(<PageProvider ctx={fake.ctx}>{element}</PageProvider>);
  return fake;
}

describe("update splash", () => {
  it.each([
    ["idle", null, []],
    ["checking", "Checking for an update…", []],
    ["available", "A new version of NUBREL is available", ["Install and restart", "Later"]],
    ["none", "NUBREL is up to date", ["Close"]],
    ["downloading", "Downloading the update…", []],
    ["installing", "Installing the update…", []],
    ["error", "The update check failed", ["Close"]],
  ] as const)("in %s", (updateState, heading, buttons) => {
    renderWith(<UpdateSplash />, { updateState, updateVersion: "0.6.0" });
    expect(screen.queryByRole("heading")?.textContent ?? null).toBe(heading);
    expect(screen.queryAllByRole("button").map((button) => button.textContent)).toEqual(buttons);
  });

  it("shows the summed download against its total", () => {
    renderWith(<UpdateSplash />, { updateState: "downloading", updateProgress: { phase: "downloading", downloaded: 300, total: 900 } });
    const bar = document.querySelector("progress")!;
    expect([bar.getAttribute("value"), bar.getAttribute("max")]).toEqual(["300", "900"]);
  });
});

describe("sidebar", () => {
  const organization = {
    id: "o",
    name: "<b>Wing</b>",
    display_name: "<img src=x onerror=alert(1)>",
    service_available: true,
    client_access: true,
    capabilities: ["radio.manage"],
    branding: { client_enabled: true, logo: "https://cdn.test/logo.png" },
  };
  const state: Partial<PageState> = {
    user: { id: "u", name: "Ada", discord_id: "1", avatar: null },
    organizations: [organization],
    preferences: { ...defaultPreferences, organization: "o" },
  };

  it("shows service texts as text and offers the radio when allowed", () => {
    renderWith(<Sidebar />, state);
    expect(document.querySelector(".identity strong")?.textContent).toBe("<img src=x onerror=alert(1)>");
    expect(document.querySelector(".identity .avatar")?.textContent).toBe("<i");
    expect(document.querySelector(".sidebar img[src='x']")).toBeNull();
    expect(screen.getAllByRole("button").map((button) => button.textContent)).toContain("Radio");
  });

  it("replaces a logo that fails to load by the organisation's initial", () => {
    const fake = renderWith(<Sidebar />, { ...state, organizations: [{ ...organization, name: "wing" }] });
    const logo = screen.getByAltText("Organization logo · wing");
    act(() => {
      fireEvent.error(logo);
    });
    expect(fake.store.get().failedLogo).toBe("https://cdn.test/logo.png");
    expect(document.querySelector(".organization-brand-logo")?.textContent).toBe("W");
  });

  it("accepts no logo address outside https and data images", () => {
    const branding = { client_enabled: true, logo: "javascript:alert(1)" };
    renderWith(<Sidebar />, { ...state, organizations: [{ ...organization, branding }] });
    expect(document.querySelector(".organization-brand-logo")).toBeNull();
  });
});
