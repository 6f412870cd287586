import { ChevronRight, Radio, Shield, Users } from "lucide-react";
import type { FormEvent } from "react";
import { chooseOrganization, enterOpenSpace, signIn } from "../account";
import { insideShell } from "../bridge";
import { runGuarded } from "../context";
import { usePage } from "../pageContext";
import { appVersion } from "../build";
import { ErrorBanner } from "./ErrorBanner";
import { BrandBlock } from "./MarkImage";
import { SignInWait } from "./SignInWait";

function signInLabel(known: boolean, signingIn: boolean): string {
  if (known) return "discord_connected";
  return signingIn ? "signing_in" : "discord_login";
}

export function SignIn() {
  const { ctx, state, t } = usePage();
  const { user, busy, preferences, organizations, invitation, signingIn } = state;
  const known = user !== null;

  const submitInvitation = (event: FormEvent) => {
    event.preventDefault();
    if (busy || !insideShell || !invitation.trim()) return;
    void runGuarded(ctx, () => enterOpenSpace(ctx, invitation));
  };

  return (
    <main className="login">
      <section className="login-art">
        <div className="orbit orbit-one" />
        <div className="orbit orbit-two" />
        <BrandBlock subtitle={t("voice_only")} />
        <div className="login-title">
          <div className="eyebrow">NUBREL</div>
          <h1>{t("voice_only")}</h1>
        </div>
        <div className="login-foot row">
          <Radio size={16} /> FR / EN · Windows / Linux
        </div>
      </section>
      <section className="login-form stack">
        <select
          className="language"
          aria-label={t("language")}
          value={preferences.language}
          onChange={(event) => ctx.store.update({ preferences: { ...preferences, language: event.target.value } })}
        >
          <option value="fr">Français</option>
          <option value="en">English</option>
        </select>
        <span className="badge gold">
          <Shield size={14} /> Discord OAuth
        </span>
        <h1>{t(known ? "choose_org" : "welcome")}</h1>
        <p className="muted">{t(known ? "choose_org_intro" : "login_intro")}</p>
        <ErrorBanner />
        <button
          type="button"
          className="primary login-button row"
          disabled={busy || !insideShell || known}
          onClick={() => runGuarded(ctx, () => signIn(ctx))}
        >
          <Users size={18} />
          <span>{t(signInLabel(known, signingIn === "discord"))}</span>
          <ChevronRight size={18} />
        </button>
        {signingIn !== null && <SignInWait />}
        {known && (
          <label className="login-organization">
            {t("select_org")}
            <select value="" onChange={(event) => runGuarded(ctx, () => chooseOrganization(ctx, event.target.value))}>
              <option value="" disabled>
                {t("choose_org")}
              </option>
              {organizations.map((organization) => (
                <option key={organization.id} value={organization.id}>
                  {organization.name}
                </option>
              ))}
            </select>
          </label>
        )}
        {!insideShell && <div className="notice">{t("native_required")}</div>}
        <form className="open-nubrel-invitation stack" onSubmit={submitInvitation}>
          <label>
            Open-Nubrel
            <input
              name="invitation"
              type="url"
              placeholder="https://…/open-nubrel/…"
              spellCheck={false}
              required
              disabled={busy}
              value={invitation}
              onChange={(event) => ctx.store.update({ invitation: event.target.value })}
            />
          </label>
          <p className="muted">{t("open_nubrel_login_help")}</p>
          <button type="submit" className="primary" disabled={busy || !insideShell || !invitation.trim()}>
            {t(signingIn === "invitation" ? "signing_in" : "join")}
          </button>
        </form>
        <div className="login-version">NUBREL · {appVersion}</div>
      </section>
    </main>
  );
}
