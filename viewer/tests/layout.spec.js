import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, openedOnArtboard, test, viewer } from './support/fixtures.js';
import { threeArtboards } from './support/plugin.js';

const screenshots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../screenshots');
const board = { guid: 'ab-board', name: 'Board', w: 800, h: 600 };
const phoneBoard = { guid: 'ab-phone', name: 'Phone', w: 750, h: 1624 };

test('the page is one self-contained document with its head as required', async ({ page, plugin }) => {
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await plugin.upArt(board, threeArtboards);
  const response = await page.goto('/');
  expect(response.headers()['content-type']).toBe('text/html');
  const html = await response.text();
  expect(html).not.toMatch(/<script[^>]+src=|<link[^>]+stylesheet/);
  await openedOnArtboard(page);

  expect(await page.title()).toBe('Orvana实时预览');
  expect(await page.locator('html').getAttribute('lang')).toBe('zh-cn');
  expect(await page.locator('meta[charset]').getAttribute('charset')).toMatch(/^utf-8$/i);
  const viewport = await page.locator('meta[name=viewport]').getAttribute('content');
  for (const part of ['width=device-width', 'initial-scale=1', 'minimum-scale=1', 'maximum-scale=1', 'user-scalable=no']) {
    expect(viewport).toContain(part);
  }
  await expect(page.locator('body')).toHaveCSS('margin', '0px');
  await expect(page.locator('#app')).toHaveCSS('background-color', 'rgb(229, 231, 235)');
  const { innerHeight, appHeight } = await page.evaluate(() => ({
    innerHeight: window.innerHeight, appHeight: document.getElementById('app').offsetHeight,
  }));
  expect(appHeight).toBeGreaterThanOrEqual(innerHeight);

  // Besides the page itself only the picture is fetched (the socket is no request
  // here), once per address: the two announcements a connecting page gets share
  // one address unless a second ends between them.
  const image = `http://127.0.0.1:31028/img/?id=${board.guid}&time=`;
  expect(requests.filter((url) => !url.startsWith(image))).toEqual(['http://127.0.0.1:31028/']);
  const pictures = requests.filter((url) => url.startsWith(image));
  expect(pictures.length).toBeGreaterThanOrEqual(1);
  expect(new Set(pictures).size).toBe(pictures.length);
});

test('wide screens show the artboard at its own size, centred, with a 1 px border', async ({ page, plugin }) => {
  await page.setViewportSize({ width: 1440, height: 900 });
  await plugin.upArt(board, threeArtboards);
  await page.goto('/');
  await openedOnArtboard(page);
  const box = page.locator('.box');
  await expect(box).toHaveCSS('border', '1px solid rgb(209, 213, 219)');
  const outer = await box.boundingBox();
  expect(outer.width).toBe(board.w + 2);
  expect(outer.height).toBe(board.h + 2);
  expect(Math.abs(outer.x + outer.width / 2 - 720)).toBeLessThanOrEqual(1);
  const image = await page.locator('.box img').boundingBox();
  expect([image.width, image.height]).toEqual([board.w, board.h]);

  // Below 640 px the narrow form takes over: as wide as the screen, height in proportion.
  await page.setViewportSize({ width: 639, height: 900 });
  await expect(page.locator('.box.narrow')).toBeVisible();
  await expect(page.locator('.box.wide')).toHaveCount(0);
  const narrow = await page.locator('.box img').boundingBox();
  expect(narrow.width).toBe(639);
  expect(narrow.height).toBeCloseTo((639 * board.h) / board.w, 0);
  await page.setViewportSize({ width: 640, height: 900 });
  await expect(page.locator('.box.wide')).toBeVisible();
});

test('the toolbar is a bar of five cells at the bottom edge', async ({ page, plugin }) => {
  await page.setViewportSize({ width: 375, height: 812 });
  await plugin.upArt(phoneBoard, threeArtboards);
  await page.goto('/');
  const toolbar = viewer(page).toolbar;
  await expect(toolbar).toHaveCSS('opacity', '0.6');
  await expect(toolbar).toHaveCSS('background-color', 'rgb(0, 0, 0)');
  await expect(toolbar).toHaveCSS('color', 'rgb(255, 255, 255)');
  const bar = await toolbar.boundingBox();
  expect(bar).toEqual({ x: 0, y: 812 - 80, width: 375, height: 80 });
  const cells = await toolbar.locator('.cell').evaluateAll((all) => all.map((cell) => cell.getBoundingClientRect().width));
  expect(cells).toHaveLength(5);
  for (const width of cells) expect(width).toBeCloseTo(cells[0], 0);
});

const sizes = [
  { name: 'phone', viewport: { width: 375, height: 812 }, artboard: phoneBoard },
  { name: 'desktop', viewport: { width: 1440, height: 900 }, artboard: board },
];

for (const { name, viewport, artboard } of sizes) {
  test(`every face of the page on a ${name} (screenshots)`, async ({ page, plugin, server }) => {
    const v = viewer(page);
    const shot = (face) => page.screenshot({ path: path.join(screenshots, `${face}-${name}.png`) });
    await page.setViewportSize(viewport);
    const doc = { ...threeArtboards, list: [artboard, ...threeArtboards.list] };
    plugin.setDoc(doc);
    await page.goto('/');
    await expect(v.waiting).toBeVisible();
    await expect(v.waiting).toHaveCSS('background-color', 'rgb(243, 244, 246)');
    await expect(v.waiting).toHaveCSS('z-index', '50');
    await shot('waiting');

    plugin.upArt(artboard, doc);
    await expect.poll(() => v.imageLoaded()).toBe(true);
    await expect(v.positionCell).toHaveText('1/4');
    await shot('artboard');

    await page.locator('.box').hover();
    await page.keyboard.down('Control');
    for (let notch = 0; notch < 4; notch++) await page.mouse.wheel(0, -100);
    await page.keyboard.up('Control');
    await page.mouse.wheel(0, 100);
    await expect(v.zoomCell).toHaveText('146%');
    await shot('zoomed');

    await v.listButton.click();
    await expect(page.locator('.doc-list .backdrop')).toHaveCSS('background-color', 'rgba(17, 24, 39, 0.6)');
    await shot('document-list');
    await page.locator('.doc-list .backdrop').click({ position: { x: viewport.width - 20, y: 100 } });

    await page.mouse.click(viewport.width / 2, viewport.height / 3);
    await expect(v.toolbar).toBeHidden();
    await shot('toolbar-hidden');

    await server.stop();
    await expect(v.notConnected).toBeVisible();
    await expect(v.notConnected).toHaveCSS('color', 'rgb(156, 163, 175)');
    await shot('not-connected');
  });
}
