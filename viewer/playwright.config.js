import { defineConfig } from '@playwright/test';

// The page always talks to port 31028, so the tests share one preview server
// port and run one at a time. Debian's Chromium is used; no browser is downloaded.
export default defineConfig({
  testDir: 'tests',
  testMatch: '**/*.spec.js',
  workers: 1,
  fullyParallel: false,
  timeout: 30_000,
  expect: { timeout: 5_000 },
  reporter: [['list']],
  outputDir: 'test-results',
  use: {
    baseURL: 'http://127.0.0.1:31028',
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        // A name that is not loopback makes the page a non-secure context, as on a
        // phone that opens http://<LAN address>; it still resolves to this machine.
        '--host-resolver-rules=MAP phone.test 127.0.0.1',
      ],
    },
  },
});
