import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.test.ts"],
    // A wait is a condition on what the page shows; these limits only end a page that never gets
    // there, however slow the machine.
    testTimeout: 90000,
    hookTimeout: 90000,
    expect: { poll: { timeout: 60000 } },
    fileParallelism: false,
  },
});
