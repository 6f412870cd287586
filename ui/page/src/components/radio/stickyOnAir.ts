import { useLayoutEffect, type RefObject } from "react";

const offsetProperty = "--radio-player-offset";

function padding(element: HTMLElement): { top: number; bottom: number } {
  const style = getComputedStyle(element);
  return { top: parseFloat(style.paddingTop) || 0, bottom: parseFloat(style.paddingBottom) || 0 };
}

// The on-air panel stays at the top of the page's scroll area; once the view has been scrolled
// it turns compact, and focus in the sections below scrolls them clear of it.
export function useStickyOnAir(
  consoleRef: RefObject<HTMLElement | null>,
  panelRef: RefObject<HTMLElement | null>,
  stationId: unknown,
  setCompact: (compact: boolean) => void,
): void {
  useLayoutEffect(() => {
    const view = consoleRef.current;
    const panel = panelRef.current;
    const scroller = view?.closest<HTMLElement>(".page-content");
    if (!view || !panel || !scroller) return;
    const followScroll = () => {
      const { top } = padding(scroller);
      setCompact(view.getBoundingClientRect().top < scroller.getBoundingClientRect().top + top - 1);
    };
    const resize = () => {
      const { top, bottom } = padding(scroller);
      const room = Math.max(160, scroller.clientHeight - top - bottom - 80);
      // A panel taller than its room would hide its own controls in a scroll of its own: in a
      // short window it scrolls with the page instead.
      const sticky = panel.scrollHeight <= room;
      // An attribute: React owns the class list.
      panel.toggleAttribute("data-scrolls-with-page", !sticky);
      panel.style.maxHeight = sticky ? `${room}px` : "";
      // Sticky offsets count from inside the padding; the panel covers the padding too.
      panel.style.top = `${-top}px`;
      scroller.style.setProperty(offsetProperty, sticky ? `${panel.offsetHeight + top + 16}px` : "0px");
      // Always enough to scroll, so that the compact form can be reached.
      view.style.minHeight = `${scroller.clientHeight + 16}px`;
      followScroll();
    };
    const observer = new ResizeObserver(resize);
    observer.observe(scroller);
    observer.observe(panel);
    scroller.addEventListener("scroll", followScroll, { passive: true });
    resize();
    return () => {
      observer.disconnect();
      scroller.removeEventListener("scroll", followScroll);
      scroller.style.removeProperty(offsetProperty);
      panel.style.maxHeight = "";
      panel.style.top = "";
      panel.removeAttribute("data-scrolls-with-page");
      view.style.minHeight = "";
    };
  }, [consoleRef, panelRef, stationId, setCompact]);
}
