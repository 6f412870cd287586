// Runs one task at a time. A value submitted while a task runs waits; a newer one replaces it, so
// an older value never runs after a newer one. A replaced value's caller shares the outcome of
// the value that replaced it.
export function latestOnly<T>(run: (value: T) => Promise<unknown>): (value: T) => Promise<void> {
  interface Waiter {
    resolve: () => void;
    reject: (failure: unknown) => void;
  }
  let running = false;
  let pending: { value: T; waiters: Waiter[] } | null = null;

  const drain = async () => {
    running = true;
    while (pending) {
      const { value, waiters } = pending;
      pending = null;
      try {
        await run(value);
        waiters.forEach((waiter) => waiter.resolve());
      } catch (failure) {
        waiters.forEach((waiter) => waiter.reject(failure));
      }
    }
    running = false;
  };

  return (value) =>
    new Promise<void>((resolve, reject) => {
      pending = { value, waiters: [...(pending?.waiters ?? []), { resolve, reject }] };
      if (!running) void drain();
    });
}

// One instance of a helper per page context, made on first use.
export function perContext<C extends object, V>(make: (ctx: C) => V): (ctx: C) => V {
  const made = new WeakMap<C, V>();
  return (ctx) => {
    let value = made.get(ctx);
    if (value === undefined) {
      value = make(ctx);
      made.set(ctx, value);
    }
    return value;
  };
}
