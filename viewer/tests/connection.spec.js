import { boxTransform, expect, openedOnArtboard, test, viewer } from './support/fixtures.js';
import { FakePlugin, threeArtboards } from './support/plugin.js';

const [home, cart, pay] = threeArtboards.list;

test('waits for the first artboard, then shows it at 100 % without pan', async ({ page, plugin, sentFrames }) => {
  const v = viewer(page);
  await page.goto('/');
  await expect(v.waiting).toBeVisible();
  await expect(v.positionCell).toHaveText('0/0');
  expect(sentFrames).toEqual([{ action: 'getFirstArt' }]);

  plugin.upArt(cart, threeArtboards);
  await expect(v.waiting).toBeHidden();
  await expect.poll(() => v.imageLoaded()).toBe(true);
  expect(await v.imageId()).toBe(cart.guid);
  await expect(v.zoomCell).toHaveText('100%');
  expect(await boxTransform(page)).toEqual({ x: 0, y: 0, zoom: 1 });
  // The document was never stored, so its list stays unknown.
  expect(sentFrames).toContainEqual({ action: 'getDoc', guid: threeArtboards.guid });
  await expect(v.positionCell).toHaveText('0/0');

  plugin.setDoc(threeArtboards);
  plugin.upArt(cart, threeArtboards);
  await expect(v.positionCell).toHaveText('2/3');
});

test('shows the not-connected notice while the server is down and comes back without a reload', async ({ page, server }) => {
  const v = viewer(page);
  await page.goto('/');
  await expect(v.waiting).toBeVisible();
  await page.evaluate(() => { window.notReloaded = true; });
  await server.stop();
  await expect(v.notConnected).toBeVisible();
  await expect(v.waiting).toBeHidden();
  await server.start();
  await expect(v.waiting).toBeVisible({ timeout: 10_000 });
  expect(await page.evaluate(() => window.notReloaded)).toBe(true);
});

test('a "close" frame shows the notice, then the page reconnects and gets the last artboard again', async ({ page, plugin }) => {
  const v = viewer(page);
  let sockets = 0;
  page.on('websocket', () => { sockets += 1; });
  await plugin.upArt(home, threeArtboards);
  await page.goto('/');
  await expect.poll(() => v.imageLoaded()).toBe(true);
  await page.evaluate(() => {
    window.noticeSeen = false;
    new MutationObserver(() => {
      if (document.body.textContent.includes('请确认Orvana客户端是否开启')) window.noticeSeen = true;
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });

  plugin.send({ action: 'close' });
  await expect.poll(() => page.evaluate(() => window.noticeSeen)).toBe(true);
  await expect.poll(() => sockets).toBe(2);
  await expect.poll(() => v.imageLoaded()).toBe(true);
  expect(await v.imageId()).toBe(home.guid);
});

test('reconnects after the server restarts, keeping zoom and document, and backs off meanwhile', async ({ page, server, plugin }) => {
  const v = viewer(page);
  plugin.setDoc(threeArtboards);
  await plugin.upArt(cart, threeArtboards);
  await page.goto('/');
  await openedOnArtboard(page);
  await expect(v.positionCell).toHaveText('2/3');
  await page.locator('.box').hover();
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, -100);
  await page.mouse.wheel(0, -100);
  await page.keyboard.up('Control');
  await expect(v.zoomCell).toHaveText('121%');
  await page.evaluate(() => { window.notReloaded = true; });

  const before = await page.evaluate(() => window.socketsOpened);
  await server.stop();
  await expect(v.notConnected).toBeVisible();
  await page.waitForTimeout(3000);
  // 250 ms doubling: attempts after 0.25, 0.75 and 1.75 s, and one more if slow.
  const attempts = (await page.evaluate(() => window.socketsOpened)) - before;
  expect(attempts).toBeGreaterThanOrEqual(2);
  expect(attempts).toBeLessThanOrEqual(5);

  await server.start();
  await expect(v.zoomCell).toHaveText('121%', { timeout: 10_000 });
  await expect(v.positionCell).toHaveText('2/3');
  expect(await page.evaluate(() => window.notReloaded)).toBe(true);

  // The next artboard resets the view; the document stays until a new one arrives.
  const again = new FakePlugin();
  try {
    await again.connect();
    again.upArt(pay, threeArtboards);
    await expect(v.zoomCell).toHaveText('100%');
    await expect(v.positionCell).toHaveText('3/3');
    expect(await boxTransform(page)).toEqual({ x: 0, y: 0, zoom: 1 });
  } finally {
    again.close();
  }
});

test('ignores frames it has no use for and answers none of them', async ({ page, plugin, sentFrames }) => {
  const v = viewer(page);
  await page.goto('/');
  await expect(v.waiting).toBeVisible();
  plugin.send({ action: 'getPath' });
  plugin.send({ action: 'UPART', guid: home.guid, doc: threeArtboards.guid, w: 375, h: 812 });
  plugin.send({ action: 'somethingNew', list: [1, 2] });
  await expect.poll(() => plugin.received.filter((f) => f.action === 'somethingNew').length).toBe(1);
  await page.waitForTimeout(300);
  await expect(v.waiting).toBeVisible();
  await expect(v.positionCell).toHaveText('0/0');
  expect(sentFrames).toEqual([{ action: 'getFirstArt' }]);
});
