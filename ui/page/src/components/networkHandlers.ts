import { runGuarded, type PageContext } from "../context";
import { isJoined, joinOrLeaveNetwork, selectTransmitNetwork, type Network } from "../networks";
import type { NetworkHandlers } from "./NetworkTable";

// The same row actions for every view that lists networks.
export function networkHandlers(ctx: PageContext): NetworkHandlers {
  return {
    onSelect: (network: Network) => {
      if (isJoined(network)) void runGuarded(ctx, () => selectTransmitNetwork(ctx, network));
    },
    onJoin: (network: Network) => void runGuarded(ctx, () => joinOrLeaveNetwork(ctx, network, true)),
    onLeave: (network: Network) => void runGuarded(ctx, () => joinOrLeaveNetwork(ctx, network, false)),
    onSettings: (network: Network) => ctx.store.update({ settingsNetworkId: String(network.id) }),
    onParticipants: (network: Network) => ctx.store.update({ membersNetworkId: String(network.id) }),
  };
}
