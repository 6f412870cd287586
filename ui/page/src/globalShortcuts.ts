import type { PageContext } from "./context";
import type { Binding } from "./preferences";
import type { Translate } from "./texts/lookup";

// What the native side says of one binding: whether it acts while another program has the
// focus, and the desktop's own trigger when the desktop chose another than the binding.
export interface BindingReach {
  action: string;
  device: string;
  code: number;
  modifiers: number[];
  global: boolean;
  trigger: string | null;
}

function sameCombination(reach: BindingReach, binding: Binding): boolean {
  const modifiers = Array.isArray(binding.modifiers) ? binding.modifiers : [];
  return (
    reach.action === binding.action &&
    reach.device === binding.device &&
    reach.code === binding.code &&
    reach.modifiers.length === modifiers.length &&
    reach.modifiers.every((code, index) => code === modifiers[index])
  );
}

// The line under a binding, or none when it acts everywhere with its own keys.
export function bindingNote(reaches: readonly BindingReach[], binding: Binding | undefined, t: Translate): string | null {
  const reach = binding && reaches.find((entry) => sameCombination(entry, binding));
  if (!reach) return null;
  if (!reach.global) return t("binding_focus_only");
  return reach.trigger ? `${t("desktop_shortcut")} · ${reach.trigger}` : null;
}

export function adoptGlobalShortcuts(ctx: PageContext, reaches: unknown): void {
  ctx.store.update({ globalShortcuts: Array.isArray(reaches) ? (reaches as BindingReach[]) : [] });
}

export async function loadGlobalShortcuts(ctx: PageContext): Promise<void> {
  try {
    adoptGlobalShortcuts(ctx, await ctx.invoke<BindingReach[]>("global_shortcuts"));
  } catch {
    // Without an answer the editor shows no notes.
  }
}
