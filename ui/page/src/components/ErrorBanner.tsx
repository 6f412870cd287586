import { usePage } from "../pageContext";

export function ErrorBanner() {
  const { ctx, state, t, errorText } = usePage();
  if (!state.errorCode) return null;
  return (
    <div role="alert" className="error row between">
      <span>{errorText(state.errorCode)}</span>
      <button type="button" className="small-button" aria-label={t("cancel")} onClick={() => ctx.store.update({ errorCode: "" })}>
        ×
      </button>
    </div>
  );
}
