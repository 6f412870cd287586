export type Patch<S> = Partial<S> | ((state: S) => Partial<S>);

// State held outside React, so that async flows and event handlers always read the newest values;
// components follow it with useSyncExternalStore.
export class Store<S extends object> {
  private state: S;
  private readonly listeners = new Set<() => void>();

  constructor(initial: S) {
    this.state = initial;
  }

  get = (): S => this.state;

  update = (patch: Patch<S>): void => {
    const change = typeof patch === "function" ? patch(this.state) : patch;
    // The same values arrive every few seconds while idle (control state, connection quality):
    // an update that changes nothing re-renders nothing.
    const keys = Object.keys(change) as (keyof S)[];
    if (keys.every((key) => Object.is(this.state[key], change[key]))) return;
    this.state = { ...this.state, ...change };
    this.listeners.forEach((listener) => listener());
  };

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}
