import { usePage } from "../pageContext";
import { startUpdateInstall } from "../updateFlow";
import { updateHeadingKey } from "../updates";
import { markImage } from "./MarkImage";

export function UpdateSplash() {
  const { ctx, state, t } = usePage();
  const { updateState, updateVersion, updateProgress } = state;
  if (updateState === "idle") return null;
  const dismissible = updateState === "available" || updateState === "none" || updateState === "error";
  const total = updateProgress?.total;
  return (
    <div className="update-splash-backdrop" role="dialog" aria-modal="true" aria-label={t("update")}>
      <div className="update-splash panel">
        <img src={markImage} alt="" />
        <div className="eyebrow">NUBREL UPDATE</div>
        <h2>{t(updateHeadingKey(updateState))}</h2>
        {updateState === "available" && updateVersion && <div className="muted">{updateVersion}</div>}
        {updateState === "downloading" &&
          (typeof total === "number" ? (
            <progress max={total} value={updateProgress?.downloaded ?? 0} />
          ) : (
            <progress />
          ))}
        <div className="row">
          {updateState === "available" && (
            <button type="button" className="primary" onClick={() => startUpdateInstall(ctx)}>
              {t("install_update")}
            </button>
          )}
          {dismissible && (
            <button type="button" onClick={() => ctx.store.update({ updateState: "idle" })}>
              {t(updateState === "available" ? "later" : "close")}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
