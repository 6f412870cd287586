import { describe, expect, it } from "vitest";
import { latestOnly } from "./latestOnly";

// A task runner whose tasks end only when the test says so.
function heldTasks() {
  const started: string[] = [];
  const finish: ((failure?: Error) => void)[] = [];
  let running = 0;
  let mostRunning = 0;
  const run = (value: string) =>
    new Promise<void>((resolve, reject) => {
      started.push(value);
      mostRunning = Math.max(mostRunning, ++running);
      finish.push((failure) => {
        running -= 1;
        if (failure) reject(failure);
        else resolve();
      });
    });
  const settle = async (index: number, failure?: Error) => {
    finish[index](failure);
    await new Promise((resolve) => setTimeout(resolve));
  };
  return { run, started, settle, mostRunning: () => mostRunning };
}

const outcome = (promise: Promise<void>) => promise.then(() => "done", (failure: Error) => failure.message);

describe("latestOnly", () => {
  it("runs one at a time, skips values replaced while waiting, and shares the outcome with them", async () => {
    const tasks = heldTasks();
    const submit = latestOnly(tasks.run);
    const outcomes = ["a", "b", "c", "d"].map((value) => outcome(submit(value)));
    expect(tasks.started).toEqual(["a"]);
    await tasks.settle(0, new Error("save_failed"));
    expect(tasks.started).toEqual(["a", "d"]);
    await tasks.settle(1);
    expect(await Promise.all(outcomes)).toEqual(["save_failed", "done", "done", "done"]);
    expect(tasks.mostRunning()).toBe(1);

    const later = outcome(submit("e"));
    expect(tasks.started).toEqual(["a", "d", "e"]);
    await tasks.settle(2);
    expect(await later).toBe("done");
  });
});
