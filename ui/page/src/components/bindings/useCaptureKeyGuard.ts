import { useEffect } from "react";
import { usePage } from "../../pageContext";

const keyEvents = ["keydown", "keypress", "keyup"] as const;

// While a capture runs, every key is for the binding: none may click the focused button (Enter
// does on its press, Space on its release) or do anything else on the page. The pointer still works.
export function useCaptureKeyGuard(): void {
  const { state } = usePage();
  const capturing = state.bindingCapture !== null;
  useEffect(() => {
    if (!capturing) return;
    const swallow = (event: KeyboardEvent) => event.preventDefault();
    keyEvents.forEach((name) => window.addEventListener(name, swallow, true));
    return () => keyEvents.forEach((name) => window.removeEventListener(name, swallow, true));
  }, [capturing]);
}
