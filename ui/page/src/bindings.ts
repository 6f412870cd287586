import type { Binding } from "./preferences";
import type { Translate } from "./texts/lookup";

// What the native side reports for the next pressed input: a binding without its action.
export type CapturedInput = Omit<Binding, "action">;

// The page keeps two bindings per action: slot 0 (primary) and slot 1 (secondary).
export const slotsPerAction = 2;

export function bindingsOf(bindings: readonly Binding[], action: string): Binding[] {
  return bindings.filter((binding) => binding.action === action);
}

function modifiersOf(binding: CapturedInput): readonly number[] {
  return Array.isArray(binding.modifiers) ? binding.modifiers : [];
}

// Shortcut texts name the combination whatever the device; without them, device, code and
// modifiers in their order decide.
export function sameKey(a: CapturedInput, b: CapturedInput): boolean {
  if (a.shortcut && b.shortcut && a.shortcut === b.shortcut) return true;
  const left = modifiersOf(a);
  const right = modifiersOf(b);
  return (
    a.device === b.device &&
    a.code === b.code &&
    left.length === right.length &&
    left.every((code, index) => code === right[index])
  );
}

// A combination ends up bound to one action and one slot: it leaves every other action and
// the other slot, and the action keeps at most two bindings.
export function withCapturedBinding(
  bindings: readonly Binding[],
  captured: CapturedInput,
  action: string,
  slot: number,
): Binding[] {
  const added: Binding = {
    device: captured.device,
    device_name: captured.device_name ?? null,
    code: captured.code,
    key_name: captured.key_name ?? null,
    modifiers: Array.isArray(captured.modifiers) ? captured.modifiers : [],
    modifier_names: captured.modifier_names ?? [],
    shortcut: captured.shortcut ?? null,
    action,
  };
  const kept = bindingsOf(bindings, action)
    .filter((binding) => !sameKey(binding, added))
    .slice(0, slotsPerAction);
  if (slot < kept.length) kept[slot] = added;
  else kept.push(added);
  const others = bindings.filter((binding) => binding.action !== action && !sameKey(binding, added));
  return [...others, ...kept];
}

export function withoutBinding(bindings: readonly Binding[], action: string, slot: number): Binding[] | null {
  const removed = bindingsOf(bindings, action)[slot];
  return removed ? bindings.filter((binding) => binding !== removed) : null;
}

export function bindingText(bindings: readonly Binding[], action: string, slot: number, t: Translate): string {
  const binding = bindingsOf(bindings, action)[slot];
  if (!binding) return t("no_binding");
  const names = Array.isArray(binding.modifier_names) ? binding.modifier_names : [];
  return [...names, binding.key_name ?? String(binding.code)].join(" + ");
}

export function bindingDevice(bindings: readonly Binding[], action: string, slot: number): string | null {
  const binding = bindingsOf(bindings, action)[slot];
  return binding ? (binding.device_name ?? binding.device) : null;
}

export function bindingLabel(bindings: readonly Binding[], action: string, slot: number, t: Translate): string {
  const device = bindingDevice(bindings, action, slot);
  if (device === null) return t("no_binding");
  return `${device} · ${bindingText(bindings, action, slot, t)}`;
}
