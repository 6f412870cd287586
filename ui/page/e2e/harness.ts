import { readFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import type { EventName } from "../src/bridge";
import { installFakeNative, type FakeConfig } from "./fakeNative";

const dist = new URL("../dist/", import.meta.url).pathname;
const types: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
};

// Serves the built page on loopback, with the shell's content security policy.
export async function serveDist(): Promise<{ url: string; close: () => Promise<void> }> {
  const server: Server = createServer((request, response) => {
    const path = normalize(new URL(request.url ?? "/", "http://x").pathname).replace(/^(\.\.[/\\])+/, "");
    const file = join(dist, path === "/" ? "index.html" : path);
    try {
      const body = readFileSync(file);
      response.writeHead(200, {
        "content-type": types[extname(file)] ?? "application/octet-stream",
        "content-security-policy": "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'",
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((resolve) => server.close(() => resolve())) };
}

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

export interface Call {
  name: string;
  args: Record<string, unknown>;
}

export interface FakePage {
  page: Page;
  calls: () => Promise<Call[]>;
  names: () => Promise<string[]>;
  // How often the page read the microphone meter.
  meterReads: () => Promise<number>;
  emit: (name: EventName, payload: unknown) => Promise<void>;
  reply: (name: string, value: unknown) => Promise<void>;
  // The answer of the service to "METHOD path" from now on.
  replyApi: (key: string, value: unknown) => Promise<void>;
  // The most calls of a command (or "api METHOD path") that were ever unanswered at once.
  mostActive: (key: string) => Promise<number>;
  // The preferences the native side holds now.
  stored: () => Promise<Record<string, unknown>>;
  hold: (name: string) => Promise<void>;
  release: (name: string) => Promise<void>;
  // Closes the page; console errors (policy violations among them) fail the test.
  close: () => Promise<void>;
}

type Fake = {
  calls: Call[];
  meterReads: () => number;
  mostActive: Record<string, number>;
  stored: () => Record<string, unknown>;
  emit: (name: string, payload: unknown) => void;
  reply: (name: string, value: unknown) => void;
  replyApi: (key: string, value: unknown) => void;
  hold: (name: string) => void;
  release: (name: string) => void;
};

// Each page has a context of its own, so a fake clock or stored state never reaches another
// test. `prepare` runs before the page loads, for instance to install a fake clock.
export async function openPage(
  browser: Browser,
  url: string,
  config: FakeConfig,
  prepare: (page: Page) => Promise<void> = async () => {},
): Promise<FakePage> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 850 } });
  // Playwright's own waits end at the polls' limit: a loaded two-core machine passed its 30 s.
  context.setDefaultTimeout(60000);
  const page = await context.newPage();
  await prepare(page);
  const problems: string[] = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  await page.addInitScript(installFakeNative, config);
  await page.goto(url);
  const calls = () => page.evaluate(() => (window as unknown as { fakeNative: Fake }).fakeNative.calls);
  return {
    page,
    calls,
    names: async () => (await calls()).map((call) => (call.name === "listen" ? `listen ${call.args.event}` : call.name === "api" ? `api ${call.args.path}` : call.name)),
    meterReads: () => page.evaluate(() => (window as unknown as { fakeNative: Fake }).fakeNative.meterReads()),
    emit: (name, payload) =>
      page.evaluate(([event, data]) => (window as unknown as { fakeNative: Fake }).fakeNative.emit(event, data), [name, payload] as const),
    reply: (name, value) =>
      page.evaluate(([command, data]) => (window as unknown as { fakeNative: Fake }).fakeNative.reply(command, data), [name, value] as const),
    replyApi: (key, value) =>
      page.evaluate(([path, data]) => (window as unknown as { fakeNative: Fake }).fakeNative.replyApi(path, data), [key, value] as const),
    mostActive: (key) => page.evaluate((name) => (window as unknown as { fakeNative: Fake }).fakeNative.mostActive[name] ?? 0, key),
    stored: () => page.evaluate(() => (window as unknown as { fakeNative: Fake }).fakeNative.stored()),
    hold: (name) => page.evaluate((command) => (window as unknown as { fakeNative: Fake }).fakeNative.hold(command), name),
    release: (name) => page.evaluate((command) => (window as unknown as { fakeNative: Fake }).fakeNative.release(command), name),
    close: async () => {
      await context.close();
      if (problems.length > 0) throw new Error(`console errors: ${problems.join("; ")}`);
    },
  };
}

export const artifacts = process.env.NUBREL_PAGE_ARTIFACTS ?? new URL("../test-results/", import.meta.url).pathname;
