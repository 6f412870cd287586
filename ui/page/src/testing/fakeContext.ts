import type { PageContext } from "../context";
import { PageStore, initialPageState, type PageState } from "../store";

export type Reply = unknown | ((args: Record<string, unknown>) => unknown);

export interface FakeCall {
  name: string;
  args: Record<string, unknown>;
}

// Answers commands from a table; a reply that is an Error fails the call.
export function fakeContext(replies: Record<string, Reply>, state: Partial<PageState> = {}) {
  const calls: FakeCall[] = [];
  const store = new PageStore({ ...initialPageState, ...state });
  const answer = async (key: string, args: Record<string, unknown>) => {
    if (!(key in replies)) throw new Error(`no reply for ${key}`);
    const reply = replies[key];
    const value = typeof reply === "function" ? (reply as (a: Record<string, unknown>) => unknown)(args) : reply;
    if (value instanceof Error) throw value;
    return value;
  };
  const invoke = async <T,>(name: string, args: Record<string, unknown> = {}) => {
    calls.push({ name, args });
    return (await answer(name, args)) as T;
  };
  const request = async <T,>(path: string, method = "GET", body: unknown = null) => {
    calls.push({ name: "api", args: { path: `/api/v1${path}`, method, body } });
    return (await answer(`${method} ${path}`, { body })) as T;
  };
  const ctx: PageContext = { store, invoke, request };
  return { ctx, store, calls, names: () => calls.map((call) => (call.name === "api" ? `api ${call.args.path}` : call.name)) };
}
