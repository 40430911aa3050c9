import { expect, test, viewer } from './support/fixtures.js';
import { threeArtboards } from './support/plugin.js';

const [home] = threeArtboards.list;

function imageRequests(page) {
  const urls = [];
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/img/') urls.push(request.url());
  });
  return urls;
}

// Waits until a new second has just begun, so two quick updates share it.
async function startOfASecond() {
  while (Date.now() % 1000 > 100) await new Promise((resolve) => setTimeout(resolve, 10));
}

test('image addresses carry whole-second time stamps; updates within one second share one address', async ({ page, plugin }) => {
  const v = viewer(page);
  const requests = imageRequests(page);
  await page.goto('/');
  await expect(v.waiting).toBeVisible();

  await startOfASecond();
  const sent = Date.now();
  plugin.upArt(home, threeArtboards);
  await expect.poll(() => v.imageLoaded()).toBe(true);
  const first = await v.image.getAttribute('src');
  plugin.upArt(home, threeArtboards);
  await page.waitForTimeout(200);
  expect(await v.image.getAttribute('src')).toBe(first);
  expect(requests).toEqual([first]);

  const url = new URL(first);
  expect(`${url.origin}${url.pathname}`).toBe('http://127.0.0.1:31028/img/');
  expect(url.searchParams.get('id')).toBe(home.guid);
  const time = Number(url.searchParams.get('time'));
  expect(time % 1000).toBe(0);
  expect(time).toBe(Math.floor(sent / 1000) * 1000);

  // A later second gives a new address and a fresh picture.
  await page.waitForTimeout(1000);
  plugin.upArt(home, threeArtboards);
  await expect.poll(() => requests.length).toBe(2);
  expect(Number(new URL(requests[1]).searchParams.get('time'))).toBeGreaterThan(time);
});

test('a picture that cannot be loaded shows broken and is not fetched again until the time stamp changes', async ({ page, plugin }) => {
  const v = viewer(page);
  const missing = { guid: 'ab-not-rendered', name: 'Missing', w: 375, h: 600 };
  const requests = imageRequests(page);
  await page.goto('/');
  plugin.upArt(missing, threeArtboards, null);
  await expect.poll(() => requests.length).toBe(1);
  await expect.poll(() => v.image.evaluate((img) => img.complete)).toBe(true);
  expect(await v.imageLoaded()).toBe(false);
  await expect(v.image).toHaveAttribute('alt', 'xd');
  await expect(v.toolbar).toBeVisible();
  await page.waitForTimeout(1500);
  expect(requests).toHaveLength(1);

  // The plugin renders it after all; the next announcement loads it.
  plugin.upArt(missing, threeArtboards);
  await expect.poll(() => requests.length).toBe(2);
  await expect.poll(() => v.imageLoaded()).toBe(true);
});
