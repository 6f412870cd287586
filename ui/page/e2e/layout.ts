import type { Locator, Page } from "playwright-core";

// What keeps an element from being seen whole once scrolled to (up or down: sideways scrolling is
// a fault of its own): the window's edges or an ancestor that clips it. Runs in the page.
function faultsOf(element: Element, { wholeText, scroll }: { wholeText: boolean; scroll: boolean }): string[] {
  if (scroll) element.scrollIntoView({ block: "nearest", inline: "nearest" });
  for (let parent = element.parentElement; parent; parent = parent.parentElement) parent.scrollLeft = 0;
  const box = element.getBoundingClientRect();
  const faults: string[] = [];
  const inside = (outer: { left: number; right: number; top: number; bottom: number }) =>
    box.left >= outer.left - 0.5 && box.right <= outer.right + 0.5 && box.top >= outer.top - 0.5 && box.bottom <= outer.bottom + 0.5;
  if (!inside({ left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight })) faults.push("outside the window");
  let scrollers = 0;
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const style = getComputedStyle(parent);
    if (style.overflowX === "visible" && style.overflowY === "visible") continue;
    if (!inside(parent.getBoundingClientRect())) faults.push(`clipped by ${parent.className || parent.tagName}`);
    if (parent.scrollHeight > parent.clientHeight + 1 && /auto|scroll/.test(style.overflowY)) scrollers += 1;
  }
  if (scrollers > 1) faults.push("in a nested scroll");
  if (wholeText && element.scrollWidth > element.clientWidth + 1) faults.push("text cut");
  // A select cuts the text of its choice without showing it in its sizes.
  if (wholeText && element instanceof HTMLSelectElement) {
    const style = getComputedStyle(element);
    const context = document.createElement("canvas").getContext("2d");
    const shown = element.selectedOptions[0]?.textContent ?? "";
    if (context) {
      context.font = style.font;
      const room = element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      if (context.measureText(shown).width > room) faults.push("choice cut");
    }
  }
  return faults;
}

// One line per element of `locator` that cannot be seen whole; without `scroll`, as it is now.
export async function layoutFaults(locator: Locator, { wholeText = false, scroll = true } = {}): Promise<string[]> {
  const found: string[] = [];
  for (const element of await locator.all()) {
    if (!(await element.isVisible())) continue;
    const faults = await element.evaluate(faultsOf, { wholeText, scroll });
    if (faults.length > 0) found.push(`${(await element.getAttribute("aria-label")) ?? (await element.textContent())?.trim()}: ${faults.join(", ")}`);
  }
  return found;
}

// Scrolled sideways, the page would hide part of itself.
export const pageOverflow = (page: Page) =>
  page.evaluate(() => Math.max(0, document.documentElement.scrollWidth - window.innerWidth));
