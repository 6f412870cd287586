import react from "@vitejs/plugin-react";
import { readFileSync } from "node:fs";
import { defineConfig } from "vitest/config";

// The program's version has one home, shared with the native side.
const { version } = JSON.parse(readFileSync(new URL("../../build-info.json", import.meta.url), "utf8")) as {
  version: string;
};

export default defineConfig({
  plugins: [react()],
  define: {
    __NUBREL_VERSION__: JSON.stringify(version),
    __NUBREL_AVATAR_HOST__: JSON.stringify(process.env.NUBREL_AVATAR_HOST ?? "https://cdn.discordapp.com"),
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The shell's policy allows no inline scripts or styles, so nothing is inlined.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
