import { reportError, type PageContext } from "./context";
import { nextProgress, type UpdateProgress, type UpdateState } from "./updates";

interface UpdateReply {
  available?: boolean;
  version?: string;
}

export const noUpdateResultMs = 1800;

export async function startupUpdateCheck(ctx: PageContext): Promise<void> {
  ctx.store.update({ updateState: "checking" });
  try {
    const reply = await ctx.invoke<UpdateReply>("check_update");
    if (reply?.available === true) ctx.store.update({ updateVersion: reply.version ?? null, updateState: "available" });
    else ctx.store.update({ updateVersion: null, updateState: "idle" });
  } catch {
    ctx.store.update({ updateState: "idle" });
  }
}

export async function checkForUpdate(ctx: PageContext): Promise<void> {
  ctx.store.update({ updateState: "checking", updateProgress: null });
  try {
    const reply = await ctx.invoke<UpdateReply>("check_update");
    const available = reply?.available === true;
    ctx.store.update({ updateVersion: available ? (reply.version ?? null) : null, updateState: available ? "available" : "none" });
    if (!available) {
      setTimeout(() => {
        if (ctx.store.get().updateState === "none") ctx.store.update({ updateState: "idle" });
      }, noUpdateResultMs);
    }
  } catch (failure) {
    ctx.store.update({ updateState: "error" });
    reportError(ctx, failure);
  }
}

export async function startUpdateInstall(ctx: PageContext): Promise<void> {
  ctx.store.update({ updateState: "downloading", updateProgress: { phase: "downloading", downloaded: 0, total: null } });
  try {
    await ctx.invoke("install_update");
  } catch (failure) {
    ctx.store.update({ updateState: "error" });
    reportError(ctx, failure);
  }
}

export function onUpdateProgress(ctx: PageContext, payload: UpdateProgress): void {
  ctx.store.update((state) => ({
    updateProgress: nextProgress(state.updateProgress, payload),
    updateState: payload.phase as UpdateState,
  }));
}
