import { Activity, Building, ChevronDown, ListTree, LogOut, Orbit, Radio, Settings, type LucideIcon } from "lucide-react";
import { avatarHost } from "../build";
import { chooseOrganization, leaveOpenSpace, signOut } from "../account";
import { runGuarded } from "../context";
import { usePage } from "../pageContext";
import { connectionStatusKey, selectedOrganization } from "../selectors";
import { avatarUrl, displayName, radioAllowed, safeLogoUrl, type Organization } from "../service";
import type { ViewId } from "../store";
import { valueText } from "../texts/lookup";
import { BrandBlock } from "./MarkImage";

const navigation: { id: ViewId; icon: LucideIcon }[] = [
  { id: "communications", icon: Radio },
  { id: "joined_networks", icon: ListTree },
  { id: "operation", icon: Orbit },
  { id: "radio", icon: Radio },
  { id: "settings", icon: Settings },
  { id: "diagnostics", icon: Activity },
];

function OrganizationLogo({ organization }: { organization: Organization }) {
  const { ctx, state, t } = usePage();
  const branding = organization.branding;
  const logo = branding?.client_enabled === true ? safeLogoUrl(branding.logo) : null;
  if (!logo) return null;
  const name = organization.name ?? "";
  return (
    <div className="organization-brand-logo">
      {state.failedLogo === logo ? (
        <span aria-hidden="true">{name.charAt(0).toUpperCase()}</span>
      ) : (
        <img src={logo} alt={`${t("organization_logo")} · ${name}`} onError={() => ctx.store.update({ failedLogo: logo })} />
      )}
    </div>
  );
}

export function Sidebar() {
  const { ctx, state, t, texts } = usePage();
  const organization = selectedOrganization(state);
  const name = displayName(organization, state.user);
  const avatar = avatarUrl(state.user, avatarHost);
  const status = connectionStatusKey(state);
  const connected = status === "connected";
  const views = navigation.filter((entry) => entry.id !== "radio" || radioAllowed(organization));
  return (
    <aside className="sidebar">
      <BrandBlock subtitle={t("voice_only")} />
      <nav>
        {views.map(({ id, icon: Icon }) => (
          <button
            key={id}
            type="button"
            className={state.view === id ? "active" : undefined}
            // Names the button once narrow windows hide its text.
            title={t(id)}
            onClick={() => ctx.store.update({ view: id })}
          >
            <Icon size={18} />
            <span>{t(id)}</span>
          </button>
        ))}
      </nav>
      <div className="sidebar-bottom stack">
        {organization && <OrganizationLogo organization={organization} />}
        {state.preferences.open_nubrel_token && (
          <button type="button" disabled={state.busy} onClick={() => runGuarded(ctx, () => leaveOpenSpace(ctx))}>
            {t("leave")} Open-Nubrel
          </button>
        )}
        <label className="sidebar-organization">
          <span className="sidebar-organization-label">{t("select_org")}</span>
          {/* The select lies over a face of its own, which shows a long name whole (wrapped) and
              only an icon once the sidebar is narrow. */}
          <span className="organization-choice" title={organization?.name ?? undefined}>
            <span className="organization-choice-face" aria-hidden="true">
              <Building size={18} />
              <span className="organization-choice-name">{organization?.name ?? ""}</span>
              <ChevronDown size={16} />
            </span>
            <select
              aria-label={t("select_org")}
              value={state.preferences.organization ?? ""}
              onChange={(event) => runGuarded(ctx, () => chooseOrganization(ctx, event.target.value))}
            >
              {state.organizations.map((entry) => (
                <option key={entry.id} value={entry.id}>
                  {entry.name}
                </option>
              ))}
            </select>
          </span>
        </label>
        <div className="row identity">
          {avatar ? <img src={avatar} alt="" /> : <span className="avatar">{name.slice(0, 2)}</span>}
          <div>
            <strong>{name}</strong>
            <small>{organization?.name ?? ""}</small>
          </div>
        </div>
        <div className={connected ? "connection ok" : "connection muted"}>
          <span className="dot" /> {valueText(texts, status)}
        </div>
        <button type="button" className="row" disabled={state.busy} onClick={() => runGuarded(ctx, () => signOut(ctx))}>
          <LogOut size={16} />
          <span>{t("logout")}</span>
        </button>
      </div>
    </aside>
  );
}
