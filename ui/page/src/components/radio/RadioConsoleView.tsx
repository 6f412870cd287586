import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { subscribe } from "../../bridge";
import { RadioConsole, type ConsoleHost } from "../../radio/console";
import type { Station } from "../../radio/records";
import { openConsole } from "../../radio/session";
import type { Translate } from "../../texts/lookup";
import { IncomingTransfers } from "./IncomingTransfers";
import { LibraryPanel } from "./LibraryPanel";
import { OnAirPanel } from "./OnAirPanel";
import { PlaylistsPanel } from "./PlaylistsPanel";
import { useStickyOnAir } from "./stickyOnAir";
import { TransferDialog } from "./TransferDialog";
import { YoutubePlaylistDialog } from "./YoutubePlaylistDialog";
import "./radio.css";
import "./radioDialogs.css";

interface RadioConsoleViewProps {
  station: Station | null;
  storedVolume: unknown;
  t: Translate;
  host: ConsoleHost;
}

export function RadioConsoleView({ station, storedVolume, t, host }: RadioConsoleViewProps) {
  const [radio] = useState(() => new RadioConsole(host, storedVolume));
  const state = useSyncExternalStore(radio.store.subscribe, radio.store.get);
  const consoleRef = useRef<HTMLDivElement>(null);
  const panelRef = useRef<HTMLElement>(null);
  const setCompact = useCallback((compact: boolean) => radio.update({ compact }), [radio]);

  useLayoutEffect(() => {
    radio.setHost(host);
    radio.followStation(station);
  }, [radio, host, station]);
  useEffect(() => radio.adoptStoredVolume(storedVolume), [radio, storedVolume]);
  useEffect(() => openConsole(radio, subscribe), [radio]);
  useStickyOnAir(consoleRef, panelRef, station?.id, setCompact);

  if (!station) {
    return (
      <section className="panel radio-empty">
        <h2>{t("radio")}</h2>
        <p className="muted">{t("radio_not_configured")}</p>
      </section>
    );
  }
  const props = { radio, state, station, t };
  return (
    <div className="radio-console" ref={consoleRef}>
      <OnAirPanel {...props} panelRef={panelRef} />
      <LibraryPanel {...props} />
      <PlaylistsPanel {...props} />
      <IncomingTransfers {...props} />
      <TransferDialog {...props} />
      <YoutubePlaylistDialog {...props} />
    </div>
  );
}
