import { cancelBindingCapture } from "../bindingCapture";
import { commitPreferences, runGuarded, type PageContext } from "../context";
import { usePage } from "../pageContext";
import { selectedOrganization } from "../selectors";
import { BindingField } from "./bindings/BindingPair";
import { DeviceBlock } from "./DeviceBlock";
import { ErrorBanner } from "./ErrorBanner";
import { BrandBlock } from "./MarkImage";

async function finishSetup(ctx: PageContext): Promise<void> {
  await commitPreferences(ctx, { ...ctx.store.get().preferences, setup_completed: true });
  ctx.store.update({ onboarding: false });
}

export function Onboarding() {
  const { ctx, state, t } = usePage();
  const organization = selectedOrganization(state);
  const finish = () => runGuarded(ctx, () => finishSetup(ctx));
  return (
    <main className="setup">
      <BrandBlock subtitle={t("voice_only")} />
      <div className="eyebrow">{organization?.name ?? ""}</div>
      <h1>{t("audio_setup")}</h1>
      <p className="muted">{t("audio_intro")}</p>
      <ErrorBanner />
      <div className="panel stack">
        <DeviceBlock />
        <hr />
        <BindingField label={t("common_ptt")} action="common" />
        {state.bindingCapture && (
          <button type="button" onClick={() => cancelBindingCapture(ctx)}>
            {t("cancel")}
          </button>
        )}
        <div className="row">
          <button type="button" className="primary" disabled={state.busy} onClick={finish}>
            {t("ready")} →
          </button>
          <button type="button" disabled={state.busy} onClick={finish}>
            {t("skip_for_now")}
          </button>
        </div>
      </div>
    </main>
  );
}
