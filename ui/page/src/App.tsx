import { useEffect } from "react";
import { applyBranding } from "./branding";
import { insideShell, windowLabel } from "./bridge";
import { useCaptureKeyGuard } from "./components/bindings/useCaptureKeyGuard";
import { Frame } from "./components/Frame";
import { MainShell } from "./components/MainShell";
import { Onboarding } from "./components/Onboarding";
import { OrganizationLoading } from "./components/OrganizationLoading";
import { SignIn } from "./components/SignIn";
import {
  keepActiveNetworkJoined,
  organizationRefreshMs,
  pollAudioDevices,
  refreshOrganization,
  repeat,
} from "./lifecycle";
import { OverlayPage } from "./overlay/OverlayPage";
import { usePage } from "./pageContext";
import { selectedOrganization } from "./selectors";
import { useViewTimers } from "./viewTimers";

function useDocumentAttributes() {
  const { state } = usePage();
  const { language, high_contrast, reduced_motion, compact } = state.preferences;
  useEffect(() => {
    document.documentElement.lang = language;
    const classes = document.body.classList;
    classes.toggle("high-contrast", high_contrast === true);
    classes.toggle("reduced-motion", reduced_motion === true);
    classes.toggle("compact", compact === true);
    classes.toggle("overlay-body", windowLabel === "overlay");
  }, [language, high_contrast, reduced_motion, compact]);
}

function useMainPageLifecycle() {
  const { ctx, state } = usePage();
  const organization = selectedOrganization(state);
  const userKnown = state.user !== null;
  const devicesWanted = state.onboarding || state.view === "settings";
  const brandingKey = JSON.stringify([organization?.id, organization?.branding]);

  useEffect(() => {
    if (!insideShell || !userKnown) return;
    return repeat(() => void refreshOrganization(ctx), organizationRefreshMs, false);
  }, [ctx, userKnown]);

  useEffect(() => {
    if (!insideShell || !devicesWanted) return;
    return pollAudioDevices(ctx);
  }, [ctx, devicesWanted]);

  useEffect(() => keepActiveNetworkJoined(ctx), [ctx, state.networks, state.preferences.active_network]);

  useViewTimers();
  useCaptureKeyGuard();

  useEffect(() => {
    applyBranding(organization);
    ctx.store.update({ failedLogo: null });
    // Every refresh brings new objects; the key tells whether the branding really changed.
  }, [ctx, brandingKey]);
}

function MainPage() {
  const { state } = usePage();
  useDocumentAttributes();
  useMainPageLifecycle();
  const signedIn = state.user !== null && state.preferences.organization !== null;
  let screen = <MainShell />;
  if (!signedIn) screen = <SignIn />;
  else if (state.onboarding) screen = <Onboarding />;
  else if (state.organizationLoading) screen = <OrganizationLoading />;
  return <Frame>{screen}</Frame>;
}

// The overlay window runs its own page; the main page's work never starts there.
function OverlayWindow() {
  useDocumentAttributes();
  return <OverlayPage />;
}

export function App() {
  return windowLabel === "overlay" ? <OverlayWindow /> : <MainPage />;
}
