import { afterEach, describe, expect, it, vi } from "vitest";
import { diagnosticsTimeoutMs, formatStatistic, refreshDiagnostics } from "./diagnostics";
import { fakeContext } from "./testing/fakeContext";

afterEach(() => {
  vi.useRealTimers();
});

describe("refreshDiagnostics", () => {
  it("joins the request in flight and keeps the snapshot when a later one times out", async () => {
    vi.useFakeTimers();
    const answers: ((value: unknown) => void)[] = [];
    const fake = fakeContext({ diagnostics: () => new Promise((resolve) => answers.push(resolve)) });

    const first = refreshDiagnostics(fake.ctx);
    expect(refreshDiagnostics(fake.ctx)).toBe(first);
    answers[0]({ level: 10 });
    await first;
    expect(fake.store.get()).toMatchObject({ diagnostics: { level: 10 }, diagnosticsFailed: false });

    const second = refreshDiagnostics(fake.ctx);
    await vi.advanceTimersByTimeAsync(diagnosticsTimeoutMs);
    await second;
    expect(fake.store.get()).toMatchObject({ diagnostics: { level: 10 }, diagnosticsFailed: true });

    // The late answer is dropped; the next refresh is a new request.
    answers[1]({ level: 99 });
    await Promise.resolve();
    expect(fake.store.get().diagnostics).toEqual({ level: 10 });
    expect(refreshDiagnostics(fake.ctx)).not.toBe(second);
    expect(fake.calls.map((call) => call.args)).toEqual([{ detailedStats: false }, { detailedStats: false }, { detailedStats: false }]);
  });

  it("marks a failure without reporting it", async () => {
    const fake = fakeContext({ diagnostics: new Error("audio_device_unavailable") });
    await refreshDiagnostics(fake.ctx);
    expect(fake.store.get()).toMatchObject({ diagnostics: null, diagnosticsFailed: true, errorCode: "" });
  });
});

describe("formatStatistic", () => {
  it.each([
    [null, "ms", undefined, "—"],
    [undefined, "ms", undefined, "—"],
    [12.345, "ms", undefined, "12.3 ms"],
    [0.5, "%", 2, "0.50 %"],
    [1234.6, "kb/s", 0, "1235 kb/s"],
  ])("%s %s", (value, unit, digits, text) => {
    expect(formatStatistic(value, unit, digits)).toBe(text);
  });
});
