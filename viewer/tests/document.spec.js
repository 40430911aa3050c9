import { expect, openedOnArtboard, test, viewer } from './support/fixtures.js';
import { threeArtboards } from './support/plugin.js';

const [home, cart, pay] = threeArtboards.list;

async function openOn(page, plugin, artboard, doc = threeArtboards) {
  for (const entry of doc.list) plugin.render(entry);
  plugin.setDoc(doc);
  await plugin.upArt(artboard, doc);
  await page.goto('/');
  await openedOnArtboard(page);
  await expect(viewer(page).positionCell).toHaveText(`${doc.list.indexOf(artboard) + 1}/${doc.list.length}`);
}

test('steps through three artboards, wrapping both ways, without asking the server', async ({ page, plugin, sentFrames }) => {
  const v = viewer(page);
  await openOn(page, plugin, pay);
  const sentBefore = sentFrames.length;
  await page.locator('.box').hover();
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, -100);
  await page.keyboard.up('Control');
  await expect(v.zoomCell).toHaveText('110%');

  await v.next.click();
  await expect(v.positionCell).toHaveText('1/3');
  expect(await v.imageId()).toBe(home.guid);
  await v.previous.click();
  await expect(v.positionCell).toHaveText('3/3');
  expect(await v.imageId()).toBe(pay.guid);
  await v.previous.click();
  await expect(v.positionCell).toHaveText('2/3');
  expect(await v.imageId()).toBe(cart.guid);
  await expect.poll(() => v.imageLoaded()).toBe(true);

  // Stepping keeps the view and is local to the page.
  await expect(v.zoomCell).toHaveText('110%');
  expect(sentFrames.length).toBe(sentBefore);
});

test('stepping does nothing while the artboard is not in the list', async ({ page, plugin }) => {
  const v = viewer(page);
  const stray = { guid: 'ab-stray', name: 'Stray', w: 375, h: 600 };
  plugin.setDoc(threeArtboards);
  await plugin.upArt(stray, threeArtboards);
  await page.goto('/');
  await openedOnArtboard(page);
  await expect(v.positionCell).toHaveText('0/3');
  await v.next.click();
  await v.previous.click();
  await expect(v.positionCell).toHaveText('0/3');
  expect(await v.imageId()).toBe(stray.guid);
});

test('the document list shows decoded names as text and picks artboards', async ({ page, plugin }) => {
  const v = viewer(page);
  const doc = {
    guid: 'doc-names',
    name: 'Travel%20%E6%97%85%E8%A1%8C',
    list: [
      { guid: 'n-1', name: 'Sign%20in', w: 375, h: 600 },
      { guid: 'n-2', name: '%3Cimg%20src%3Dx%20onerror%3D%22window.injected%3D1%22%3E', w: 375, h: 600 },
      { guid: 'n-3', name: 'Broken%E0%A4%A and 100%', w: 375, h: 600 },
      { guid: 'n-4', name: 42, w: 375, h: 600 },
    ],
  };
  await openOn(page, plugin, doc.list[0], doc);
  await v.listButton.click();
  const panel = page.locator('.doc-list');
  await expect(panel.locator('header')).toHaveText('Travel 旅行');
  const entries = panel.locator('li');
  await expect(entries).toHaveText(['Sign in', '<img src=x onerror="window.injected=1">', 'Broken%E0%A4%A and 100%', '42']);
  expect(await page.evaluate(() => window.injected)).toBeUndefined();
  await expect(panel.locator('img')).toHaveCount(0);

  // The shown artboard is marked in blue with a blue left border.
  const current = entries.nth(0);
  await expect(current).toHaveCSS('color', 'rgb(57, 126, 245)');
  await expect(current).toHaveCSS('border-left', '2px solid rgb(57, 126, 245)');
  await expect(entries.nth(1)).toHaveCSS('color', 'rgb(107, 114, 128)');

  // Picking an entry shows it and leaves the panel open.
  await entries.nth(2).click();
  await expect(entries.nth(2)).toHaveCSS('color', 'rgb(57, 126, 245)');
  await expect(entries.nth(0)).toHaveCSS('color', 'rgb(107, 114, 128)');
  expect(await v.imageId()).toBe('n-3');
  await expect(panel).toBeVisible();
  await expect(v.positionCell).toHaveText('3/4');

  // The backdrop, right of the column, closes it.
  const box = await page.locator('.doc-list .column').boundingBox();
  expect(box.width).toBeGreaterThanOrEqual(200);
  await page.mouse.click(box.x + box.width + 40, 300);
  await expect(panel).toBeHidden();
});
