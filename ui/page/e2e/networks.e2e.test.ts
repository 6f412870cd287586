import { join } from "node:path";
import { describe, it } from "vitest";
import { ids, signedIn } from "./communications";
import { artifacts, pageSuite } from "./harness";

const suite = pageSuite();

describe("screenshots", () => {
  it.each([1280, 800])("of the views at %i px", async (width) => {
    const fake = await suite.open(signedIn({ active_network: ids.ops, operation: "op-red" }));
    const { page } = fake;
    await page.setViewportSize({ width, height: 850 });
    await page.locator(".network-table").waitFor();
    await fake.emit("voice-state", { network_id: ids.command, state: "CONNECTED", speakers: ["Grace Hopper"] });
    await fake.emit("voice-state", { network_id: ids.ops, state: "RECONNECTING", speakers: [] });
    await page.screenshot({ path: join(artifacts, `communications-${width}.png`) });
    await page.getByRole("button", { name: "Joined networks" }).click();
    await page.getByRole("button", { name: "Expand network · Command" }).click();
    await page.screenshot({ path: join(artifacts, `joined-networks-${width}.png`) });
    await page.getByRole("button", { name: "Operation", exact: true }).click();
    await page.screenshot({ path: join(artifacts, `operations-${width}.png`) });
    await page.getByRole("button", { name: "Network settings" }).click();
    await page.screenshot({ path: join(artifacts, `network-settings-${width}.png`) });
    await fake.close();
  });
});
