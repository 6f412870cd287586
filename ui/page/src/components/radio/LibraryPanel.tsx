import { FileHeadphone } from "lucide-react";
import { MediaTable } from "./MediaTable";
import type { ConsoleProps } from "./props";
import { YoutubeImport } from "./YoutubeImport";
import { SectionHead } from "./SectionHead";

export function LibraryPanel(props: ConsoleProps) {
  const { radio, state, t } = props;
  return (
    <section className="panel stack radio-library">
      <SectionHead eyebrow={t("radio_library")} title={t("local_library")}>
        <div className="row">
          <select
            aria-label={t("radio_select_regisseur")}
            value={state.recipient ?? ""}
            onChange={(event) => radio.update({ recipient: event.target.value || null })}
          >
            <option value="">{t("radio_select_regisseur")}</option>
            {state.regisseurs
              .filter((regisseur) => !regisseur.is_me)
              .map((regisseur) => (
                <option key={regisseur.id} value={regisseur.id}>
                  {regisseur.name}
                </option>
              ))}
          </select>
          <button type="button" className="row compact-row" disabled={state.busy} onClick={() => radio.importFile()}>
            <FileHeadphone size={17} /> {t("add_audio_file")}
          </button>
        </div>
      </SectionHead>
      <div className="regisseur-strip">
        <span className="muted">{t("radio_regisseurs")} :</span>
        {state.regisseurs.map((regisseur) => (
          <span key={regisseur.id} className="badge subtle">
            {regisseur.name}
            {regisseur.is_me && ` · ${t("you")}`}
          </span>
        ))}
      </div>
      <YoutubeImport {...props} />
      <MediaTable {...props} />
    </section>
  );
}
