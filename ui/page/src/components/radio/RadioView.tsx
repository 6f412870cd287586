import { useMemo } from "react";
import { loadStation } from "../../account";
import { reportError } from "../../context";
import { usePage } from "../../pageContext";
import type { ConsoleHost } from "../../radio/console";
import { RadioConsoleView } from "./RadioConsoleView";

// The root's side of the console: the station, the stored volume and the callbacks.
export function RadioView() {
  const { ctx, state, t } = usePage();
  const host = useMemo<ConsoleHost>(
    () => ({
      invoke: ctx.invoke,
      onError: (failure) => reportError(ctx, failure),
      refresh: async () => {
        const organization = ctx.store.latestPreferences().organization;
        if (organization) await loadStation(ctx, organization);
      },
      setBroadcastVolume: (volume) => ctx.invoke("radio_broadcast_volume", { volume }),
    }),
    [ctx],
  );
  return <RadioConsoleView station={state.station} storedVolume={state.preferences.radio_broadcast_volume} t={t} host={host} />;
}
