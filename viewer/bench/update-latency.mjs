// Measures the viewer page as served by orvana-preview:
//   - the page's size, raw and gzipped;
//   - the time from the plugin sending "upArt" to the new picture being shown in
//     the browser (loaded and a frame later), median over 50 updates on loopback.
// Run from viewer/: ORVANA_BUILD_DIR=<build dir> npm run bench
import { performance } from 'node:perf_hooks';
import zlib from 'node:zlib';
import { chromium } from '@playwright/test';
import config from '../playwright.config.js';
import { FakePlugin } from '../tests/support/plugin.js';
import { PORT, PreviewServer } from '../tests/support/preview-server.js';

const UPDATES = 50;
const WARM_UP = 3;
const doc = { guid: 'bench-doc', name: 'Bench', list: [] };
const artboards = Array.from({ length: UPDATES + WARM_UP }, (_, i) => ({ guid: `bench-${i}`, name: `Board ${i}`, w: 750, h: 1624 }));

// Runs in the page: notes when each picture has loaded and the next frame is out.
function recordShownPictures() {
  window.shownAt = {};
  document.addEventListener('load', (event) => {
    if (event.target.tagName !== 'IMG') return;
    const id = new URL(event.target.src).searchParams.get('id');
    requestAnimationFrame(() => setTimeout(() => { window.shownAt[id] = performance.timeOrigin + performance.now(); }));
  }, true);
}

const server = new PreviewServer();
const plugin = new FakePlugin();
const browser = await chromium.launch(config.use.launchOptions);
try {
  await server.start();
  const page = await fetch(`http://127.0.0.1:${PORT}/`).then((response) => response.arrayBuffer());
  const raw = Buffer.from(page);
  console.log(`page: ${raw.length} bytes raw, ${zlib.gzipSync(raw, { level: 9 }).length} bytes gzipped (level 9)`);

  await plugin.connect();
  plugin.setDoc(doc);
  for (const [i, artboard] of artboards.entries()) plugin.render(artboard, [40 + i * 4, 126, 245]);
  const context = await browser.newContext({ viewport: { width: 375, height: 812 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const tab = await context.newPage();
  await tab.addInitScript(recordShownPictures);
  await tab.goto(`http://127.0.0.1:${PORT}/`);
  await tab.getByText('请在XD中选择要预览的画板').waitFor();

  const latencies = [];
  for (const [i, artboard] of artboards.entries()) {
    const sentAt = performance.timeOrigin + performance.now();
    plugin.upArt(artboard, doc, null);
    const shownAt = await tab.waitForFunction((id) => window.shownAt[id], artboard.guid, { polling: 5 }).then((handle) => handle.jsonValue());
    if (i >= WARM_UP) latencies.push(shownAt - sentAt);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  const median = (latencies[UPDATES / 2 - 1] + latencies[UPDATES / 2]) / 2;
  console.log(`upArt to picture shown (${UPDATES} updates, 750x1624 PNG): median ${median.toFixed(1)} ms, ` +
    `p90 ${at(0.9).toFixed(1)} ms, min ${latencies[0].toFixed(1)} ms, max ${latencies.at(-1).toFixed(1)} ms`);
} finally {
  await browser.close();
  plugin.close();
  await server.stop();
}
