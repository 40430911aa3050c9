import { expect, test } from './support/fixtures.js';

// Counts what the keep-awake helper asks of the browser.
function spyOnKeepAwake() {
  window.wakeLockRequests = [];
  window.videosPlayed = 0;
  if (navigator.wakeLock) {
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = (type) => {
      window.wakeLockRequests.push(type);
      return request(type);
    };
  }
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    window.videosPlayed += 1;
    return play.call(this);
  };
}

const spied = (page) => page.evaluate(() => ({ wakeLock: window.wakeLockRequests, videos: window.videosPlayed }));

test('in a secure context the first click takes a screen wake lock, once', async ({ page, server }) => {
  await page.addInitScript(spyOnKeepAwake);
  await page.goto('/');
  await expect(page.getByText('请在XD中选择要预览的画板')).toBeVisible();
  expect(await page.evaluate(() => window.isSecureContext)).toBe(true);
  expect(await spied(page)).toEqual({ wakeLock: [], videos: 0 });
  await page.mouse.click(100, 100);
  await expect.poll(() => spied(page)).toEqual({ wakeLock: ['screen'], videos: 0 });
  await page.mouse.click(120, 120);
  await page.waitForTimeout(200);
  expect(await spied(page)).toEqual({ wakeLock: ['screen'], videos: 0 });
});

test.describe('on a phone that opened the page by its LAN name', () => {
  test.use({ viewport: { width: 375, height: 812 }, hasTouch: true, isMobile: true });

  test('the first touch starts the silent video instead, once', async ({ page, server }) => {
    await page.addInitScript(spyOnKeepAwake);
    await page.goto('http://phone.test:31028/');
    await expect(page.getByText('请在XD中选择要预览的画板')).toBeVisible();
    expect(await page.evaluate(() => [window.isSecureContext, 'wakeLock' in navigator])).toEqual([false, false]);
    expect(await spied(page)).toEqual({ wakeLock: [], videos: 0 });
    await page.touchscreen.tap(100, 100);
    await expect.poll(() => spied(page)).toEqual({ wakeLock: [], videos: 1 });
    await page.touchscreen.tap(120, 120);
    await page.mouse.click(120, 120);
    await page.waitForTimeout(200);
    expect(await spied(page)).toEqual({ wakeLock: [], videos: 1 });
  });
});
