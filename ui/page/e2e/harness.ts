import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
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

export async function launchBrowser(): Promise<{ context: BrowserContext; close: () => Promise<void> }> {
  const profile = mkdtempSync(join(tmpdir(), "nubrel-page-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    viewport: { width: 1280, height: 850 },
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export interface Call {
  name: string;
  args: Record<string, unknown>;
}

// What the fake native side exposes to the test inside the page.
interface FakeWindow {
  fakeNative: {
    calls: Call[];
    mostActive: Record<string, number>;
    emit: (name: string, payload: unknown) => void;
    setApi: (key: string, reply: unknown) => void;
    setReply: (name: string, reply: unknown) => void;
    stored: () => Record<string, unknown>;
  };
}

export interface FakePage {
  page: Page;
  calls: () => Promise<Call[]>;
  names: () => Promise<string[]>;
  emit: (name: string, payload: unknown) => Promise<void>;
  // The most calls of a command (or "api METHOD path") that were ever unanswered at once.
  mostActive: (key: string) => Promise<number>;
  setApi: (key: string, reply: unknown) => Promise<void>;
  setReply: (name: string, reply: unknown) => Promise<void>;
  // The preferences the fake native side holds now.
  stored: () => Promise<Record<string, unknown>>;
  // Closes the page; console errors (policy violations among them) fail the test.
  close: () => Promise<void>;
}

export async function openPage(context: BrowserContext, url: string, config: FakeConfig): Promise<FakePage> {
  const page = await context.newPage();
  const problems: string[] = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  await page.addInitScript(installFakeNative, config);
  await page.goto(url);
  const calls = () => page.evaluate(() => (window as unknown as FakeWindow).fakeNative.calls);
  return {
    page,
    calls,
    names: async () => (await calls()).map((call) => (call.name === "listen" ? `listen ${call.args.event}` : call.name === "api" ? `api ${call.args.path}` : call.name)),
    emit: (name, payload) => page.evaluate(([event, data]) => (window as unknown as FakeWindow).fakeNative.emit(event, data), [name, payload] as const),
    mostActive: (key) => page.evaluate((name) => (window as unknown as FakeWindow).fakeNative.mostActive[name] ?? 0, key),
    setApi: (key, reply) => page.evaluate(([name, data]) => (window as unknown as FakeWindow).fakeNative.setApi(name, data), [key, reply] as const),
    setReply: (name, reply) => page.evaluate(([command, data]) => (window as unknown as FakeWindow).fakeNative.setReply(command, data), [name, reply] as const),
    stored: () => page.evaluate(() => (window as unknown as FakeWindow).fakeNative.stored()),
    close: async () => {
      await page.close();
      if (problems.length > 0) throw new Error(`console errors: ${problems.join("; ")}`);
    },
  };
}

export const artifacts = process.env.NUBREL_PAGE_ARTIFACTS ?? new URL("../test-results/", import.meta.url).pathname;

// One server of the built page and one browser for the tests of a file.
export function pageSuite(): { open: (config: FakeConfig) => Promise<FakePage> } {
  let server: Awaited<ReturnType<typeof serveDist>> | undefined;
  let browser: Awaited<ReturnType<typeof launchBrowser>> | undefined;
  beforeAll(async () => {
    server = await serveDist();
    browser = await launchBrowser();
    mkdirSync(artifacts, { recursive: true });
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });
  return { open: (config) => openPage(browser!.context, server!.url, config) };
}
