import { afterEach, describe, expect, it, vi } from "vitest";
import { diagnosticsTimeoutMs, refreshDiagnostics } from "./diagnostics";
import { fakeContext } from "./testing/fakeContext";

afterEach(() => vi.useRealTimers());

describe("refreshDiagnostics", () => {
  it("joins the request in flight and keeps the answer", async () => {
    let answer: (value: unknown) => void = () => {};
    const fake = fakeContext({ diagnostics: () => new Promise((resolve) => (answer = resolve)) });
    const first = refreshDiagnostics(fake.ctx);
    const second = refreshDiagnostics(fake.ctx);
    expect(second).toBe(first);
    answer({ microphone: true, level: 12 });
    await first;
    expect(fake.calls).toEqual([{ name: "diagnostics", args: { detailedStats: false } }]);
    expect(fake.store.get()).toMatchObject({ diagnostics: { microphone: true, level: 12 }, diagnosticsFailed: false });
  });

  it("gives up after the limit, keeps the old snapshot and drops the late answer", async () => {
    vi.useFakeTimers();
    let answer: (value: unknown) => void = () => {};
    const old = { microphone: true, level: 5 };
    const fake = fakeContext({ diagnostics: () => new Promise((resolve) => (answer = resolve)) }, { diagnostics: old });
    const request = refreshDiagnostics(fake.ctx);
    await vi.advanceTimersByTimeAsync(diagnosticsTimeoutMs);
    await request;
    expect(fake.store.get()).toMatchObject({ diagnostics: old, diagnosticsFailed: true });
    answer({ microphone: false });
    await vi.runAllTimersAsync();
    expect(fake.store.get().diagnostics).toBe(old);
    expect(refreshDiagnostics(fake.ctx)).not.toBe(request);
  });
});
