import type { Binding } from "./preferences";
import type { Translate } from "./texts/lookup";

// The n-th binding of an action, counted in list order among that action's bindings.
export function nthBinding(bindings: readonly Binding[] | undefined, action: string, n: number): Binding | undefined {
  return (bindings ?? []).filter((binding) => binding.action === action)[n];
}

export function bindingText(bindings: readonly Binding[] | undefined, action: string, n: number, t: Translate): string {
  const binding = nthBinding(bindings, action, n);
  if (!binding) return t("no_binding");
  const modifiers = Array.isArray(binding.modifier_names) ? binding.modifier_names.map(String) : [];
  const key = typeof binding.key_name === "string" ? binding.key_name : String(binding.code);
  return [...modifiers, key].join(" + ");
}

export function bindingLabel(bindings: readonly Binding[] | undefined, action: string, n: number, t: Translate): string {
  const binding = nthBinding(bindings, action, n);
  if (!binding) return t("no_binding");
  const device = typeof binding.device_name === "string" ? binding.device_name : String(binding.device);
  return `${device} · ${bindingText(bindings, action, n, t)}`;
}
