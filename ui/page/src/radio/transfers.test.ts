import { describe, expect, it } from "vitest";
import { followTransfer, type TransferDialog } from "./transfers";

const upload: TransferDialog = { direction: "upload", transferId: null, fileName: "song.mp3", peer: "Grace", bytes: 0, total: 4096, phase: "preparing" };

describe("transfer dialog", () => {
  it("follows its own direction, learns the id from the first event and then keeps to it", () => {
    const first = followTransfer(upload, { transfer_id: "t1", direction: "upload", phase: "transferring", bytes: 1024, total: 0, filename: "" });
    expect(first).toEqual({ ...upload, transferId: "t1", bytes: 1024, phase: "transferring" });
    expect(followTransfer(first, { transfer_id: "t2", direction: "upload", phase: "complete", bytes: 9, total: 9 })).toBe(first);
    expect(followTransfer(first, { transfer_id: "t1", direction: "download", phase: "verifying", bytes: 9, total: 9 })).toBe(first);
    expect(followTransfer(first, { direction: "upload", phase: "complete", bytes: 4096, total: 4096, filename: "renamed.mp3" })).toEqual({
      ...first,
      fileName: "renamed.mp3",
      bytes: 4096,
      phase: "complete",
    });
    expect(followTransfer(null, { direction: "upload", phase: "complete" })).toBeNull();
  });
});
