import { test as base, expect } from '@playwright/test';
import { FakePlugin } from './plugin.js';
import { PreviewServer } from './preview-server.js';

// The box's transform as the page wrote it: translate3d(x, y, 0) scale(zoom).
export async function boxTransform(page) {
  const transform = await page.locator('.box').evaluate((box) => box.style.transform);
  const match = /translate3d\((-?[\d.]+)px, (-?[\d.]+)px, 0(?:px)?\) scale\((-?[\d.e-]+)\)/.exec(transform);
  if (!match) throw new Error(`unexpected transform: ${transform}`);
  return { x: Number(match[1]), y: Number(match[2]), zoom: Number(match[3]) };
}

export const test = base.extend({
  // A fresh preview server per test, so no test sees another's artboards.
  server: async ({}, use) => {
    const server = new PreviewServer();
    await server.start();
    await use(server);
    await server.stop();
  },
  plugin: async ({ server }, use) => {
    const plugin = new FakePlugin();
    await plugin.connect();
    await use(plugin);
    plugin.close();
  },
  // Frames the page sent over its WebSocket(s), parsed, in order.
  sentFrames: async ({ page }, use) => {
    const frames = [];
    page.on('websocket', (socket) => {
      socket.on('framesent', ({ payload }) => frames.push(JSON.parse(String(payload))));
    });
    await use(frames);
  },
  // Counts, inside the page, the sockets it opened and the "upArt" frames they
  // delivered. The listener is added before the page's own handler, so once the
  // count shows a frame the page has acted on it.
  socketCounters: [async ({ page }, use) => {
    await page.addInitScript(() => {
      window.socketsOpened = 0;
      window.upArtsReceived = 0;
      const Native = window.WebSocket;
      window.WebSocket = class extends Native {
        constructor(...args) {
          super(...args);
          window.socketsOpened += 1;
          this.addEventListener('message', (event) => {
            try {
              if (JSON.parse(event.data).action === 'upArt') window.upArtsReceived += 1;
            } catch { /* not JSON: the page ignores it too */ }
          });
        }
      };
    });
    await use();
  }, { auto: true }],
  // No test may leave an error thrown in the page behind.
  pageErrors: [async ({ page }, use) => {
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await use(errors);
    expect(errors, 'errors thrown in the page').toEqual([]);
  }, { auto: true }],
});

export { expect };

// A page that connects while the server holds an artboard receives it twice,
// as its connection's first frame and as the answer to "getFirstArt", and each
// resets the view. Waits for both and for the picture, so neither lands after a
// test has started zooming or stepping.
export async function openedOnArtboard(page) {
  await expect.poll(() => page.evaluate(() => window.upArtsReceived)).toBe(2);
  await expect.poll(() => viewer(page).imageLoaded()).toBe(true);
}

export const viewer = (page) => ({
  notConnected: page.getByText('请确认Orvana客户端是否开启'),
  waiting: page.getByText('请在XD中选择要预览的画板'),
  image: page.locator('.box img'),
  toolbar: page.locator('.toolbar'),
  zoomCell: page.locator('.toolbar .cell').nth(1),
  positionCell: page.locator('.toolbar .cell').nth(2),
  previous: page.locator('.toolbar .cell').nth(0),
  listButton: page.locator('.toolbar .cell').nth(3),
  next: page.locator('.toolbar .cell').nth(4),
  async imageId() {
    const src = await this.image.getAttribute('src');
    return new URL(src).searchParams.get('id');
  },
  async imageLoaded() {
    return this.image.evaluate((img) => img.complete && img.naturalWidth > 0);
  },
});
