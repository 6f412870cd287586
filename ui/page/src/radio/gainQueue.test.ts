import { describe, expect, it } from "vitest";
import { GainQueue } from "./gainQueue";

function deferred() {
  let resolve!: () => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<void>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("gain queue", () => {
  it("sends one media's calls one after another, past failures, and others beside them", async () => {
    const queue = new GainQueue();
    const started: string[] = [];
    const calls = new Map<string, ReturnType<typeof deferred>>();
    const send = (id: string, gain: number) => {
      const call = deferred();
      calls.set(`${id}${gain}`, call);
      return queue.send(id, gain, () => {
        started.push(`${id}${gain}`);
        return call.promise;
      }).catch(() => {});
    };
    void send("a", 1);
    void send("a", 2);
    void send("a", 3);
    void send("b", 1);
    await flush();
    expect(started).toEqual(["a1", "b1"]);
    expect(queue.pendingGain("a")).toBe(3);

    let played = false;
    void queue.settled("a").then(() => (played = true));
    calls.get("a1")!.reject(new Error("invalid_preferences"));
    await flush();
    expect(started).toEqual(["a1", "b1", "a2"]);
    calls.get("a2")!.resolve();
    await flush();
    expect(played).toBe(false);
    calls.get("a3")!.resolve();
    await flush();
    expect(played).toBe(true);
    expect(queue.pendingGain("a")).toBeUndefined();
    expect(queue.pendingGain("b")).toBe(1);
  });
});
