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
    this.state = { ...this.state, ...change };
    this.listeners.forEach((listener) => listener());
  };

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}
