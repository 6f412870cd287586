import { usePage } from "../pageContext";
import { BrandBlock } from "./MarkImage";

// Stands in for the main shell until the organisation's first answers arrive.
export function OrganizationLoading() {
  const { t } = usePage();
  return (
    <main className="organization-loading">
      <BrandBlock subtitle={t("voice_only")} />
      <p className="muted" role="status">
        {t("organization_loading")}
      </p>
    </main>
  );
}
