import { RadioTower, Users } from "lucide-react";
import { useEffect, useRef, type PointerEvent } from "react";
import { insideShell } from "../bridge";
import { QualityBars } from "../components/QualityBars";
import { keepActiveNetworkJoined, releaseOnFocusLoss } from "../lifecycle";
import { usePage } from "../pageContext";
import type { ServiceObject } from "../service";
import { overlayOptionsOf } from "../settings";
import { useHeightFitting } from "./heightFitting";
import "./overlay.css";
import { overlayStyle, shortNetworkName } from "./look";
import { startOverlaySnapshots } from "./snapshot";
import { reportWindowChanges, startWindowDrag, startWindowResize, type ResizeDirection } from "./windowReports";

const handles: { corner: string; direction: ResizeDirection }[] = [
  { corner: "northwest", direction: "NorthWest" },
  { corner: "northeast", direction: "NorthEast" },
  { corner: "southwest", direction: "SouthWest" },
  { corner: "southeast", direction: "SouthEast" },
];

function speakersOf(voice: ServiceObject | undefined): string[] {
  const speakers = voice?.speakers;
  return Array.isArray(speakers) ? speakers.map(String) : [];
}

function NetworkRow({ network }: { network: ServiceObject }) {
  const { state } = usePage();
  const id = String(network.id ?? "");
  const name = String(network.name ?? "");
  const transmitting = state.transmitting !== null && state.transmitting === id;
  // Someone transmitting hears only themself on that network.
  const speakers = transmitting
    ? state.overlayLocalUser
      ? [state.overlayLocalUser]
      : []
    : speakersOf(state.voiceStates[id]);
  const classes = ["overlay-network"];
  if (state.preferences.active_network === id) classes.push("selected");
  if (transmitting) classes.push("tx");
  else if (speakers.length > 0) classes.push("rx");
  // Who is in the room, not who belongs to the network.
  const members = Number(state.overlayRoomMembers[id] ?? 0);
  return (
    <div className={classes.join(" ")} title={name}>
      <RadioTower size={16} />
      <div>
        <span className="overlay-network-name">{shortNetworkName(name)}</span>
        {speakers.length > 0 && <small>{speakers.join(", ")}</small>}
      </div>
      <span>{transmitting ? "TX" : speakers.length > 0 ? "RX" : ""}</span>
      <span className="overlay-member-count">
        <Users size={12} />
        {members}
      </span>
    </div>
  );
}

export function OverlayPage() {
  const { ctx, state, t } = usePage();
  const options = overlayOptionsOf(state.preferences);
  const unlocked = options.locked === false;
  const content = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!insideShell) return;
    const releases = [startOverlaySnapshots(ctx), releaseOnFocusLoss(ctx)];
    return () => releases.forEach((release) => release());
  }, [ctx]);
  useEffect(() => keepActiveNetworkJoined(ctx), [ctx, state.networks, state.preferences.active_network]);
  useEffect(() => (insideShell && unlocked ? reportWindowChanges(ctx) : undefined), [ctx, unlocked]);
  useHeightFitting(ctx, content, options);

  const drag = (event: PointerEvent) => {
    if (unlocked && event.button === 0) startWindowDrag(ctx);
  };
  const resize = (event: PointerEvent, direction: ResizeDirection) => {
    event.stopPropagation();
    if (event.button === 0) startWindowResize(ctx, direction);
  };
  const joined = state.networks.filter((network) => network.joined === true);

  return (
    <main className={unlocked ? "overlay standard customizing" : "overlay standard"} style={overlayStyle(options)} onPointerDown={drag}>
      {unlocked &&
        handles.map(({ corner, direction }) => (
          <span
            key={corner}
            className={`overlay-resize-handle ${corner}`}
            aria-hidden="true"
            onPointerDown={(event) => resize(event, direction)}
          />
        ))}
      <div className="overlay-content" ref={content}>
        <div className="overlay-heading row between">
          <strong>
            NUBREL <span>· {state.overlayOrganization}</span>
          </strong>
          <QualityBars quality={state.connectionQuality} t={t} />
        </div>
        <div className="overlay-network-list">
          {joined.length === 0 ? (
            <small>{t("no_joined_networks")}</small>
          ) : (
            joined.map((network) => <NetworkRow key={String(network.id)} network={network} />)
          )}
        </div>
      </div>
    </main>
  );
}
