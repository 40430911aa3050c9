import { boxTransform, expect, openedOnArtboard, test, viewer } from './support/fixtures.js';
import { threeArtboards } from './support/plugin.js';

const [home] = threeArtboards.list;
const tall = { guid: 'ab-tall', name: 'Long%20page', w: 375, h: 2400 };

async function openOn(page, plugin, artboard) {
  await plugin.upArt(artboard, threeArtboards);
  await page.goto('/');
  await openedOnArtboard(page);
}

async function wheel(page, deltaX, deltaY, { control = false } = {}) {
  if (control) await page.keyboard.down('Control');
  await page.mouse.wheel(deltaX, deltaY);
  if (control) await page.keyboard.up('Control');
}

test.describe('on a desktop', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('Control+wheel zooms by 1.1 per notch, rounded, between 0.1 and 4', async ({ page, plugin }) => {
    const v = viewer(page);
    await openOn(page, plugin, { guid: 'ab-wide', name: 'Wide', w: 800, h: 600 });
    await page.locator('.box').hover();
    const upward = ['110%', '121%', '133%', '146%', '161%', '177%', '195%', '215%', '237%', '261%', '287%', '316%',
      '348%', '383%', '400%', '400%'];
    for (const expected of upward) {
      await wheel(page, 0, -100, { control: true });
      await expect(v.zoomCell).toHaveText(expected);
    }
    expect((await boxTransform(page)).zoom).toBe(4);
    await expect(v.zoomCell.locator('svg')).toBeVisible();

    await wheel(page, 0, 100, { control: true });
    await expect(v.zoomCell).toHaveText('364%');
    for (let notch = 0; notch < 40; notch++) await wheel(page, 0, 100, { control: true });
    await expect(v.zoomCell).toHaveText('10%');
    expect((await boxTransform(page)).zoom).toBe(0.1);
    // Zooming moves nothing and the page never scrolls.
    expect(await boxTransform(page)).toMatchObject({ x: 0, y: 0 });

    await v.zoomCell.click();
    await expect(v.zoomCell).toHaveText('100%');
    await expect(v.zoomCell.locator('svg')).toHaveCount(0);
  });

  test('the wheel pans vertically at any zoom and horizontally only when zoomed', async ({ page, plugin }) => {
    const v = viewer(page);
    await openOn(page, plugin, tall);
    await page.locator('.box').hover({ position: { x: 100, y: 100 } });
    await wheel(page, 120, 0);
    await wheel(page, -120, 0);
    expect(await boxTransform(page)).toEqual({ x: 0, y: 0, zoom: 1 });
    await wheel(page, 0, 120);
    await wheel(page, 0, 120);
    expect(await boxTransform(page)).toEqual({ x: 0, y: 20, zoom: 1 });
    await wheel(page, 0, -120);
    expect(await boxTransform(page)).toEqual({ x: 0, y: 10, zoom: 1 });
    expect(await page.evaluate(() => window.scrollY)).toBe(0);

    await wheel(page, 0, -100, { control: true });
    await wheel(page, -120, 0);
    expect(await boxTransform(page)).toEqual({ x: 10, y: 10, zoom: 1.1 });
    await wheel(page, 120, 0);
    await wheel(page, 120, 0);
    expect(await boxTransform(page)).toEqual({ x: -10, y: 10, zoom: 1.1 });

    // The reset cell brings back 100 % and no pan; so would the next artboard.
    await v.zoomCell.click();
    expect(await boxTransform(page)).toEqual({ x: 0, y: 0, zoom: 1 });
  });

  test('a click on the stage hides and shows the toolbar', async ({ page, plugin }) => {
    const v = viewer(page);
    await openOn(page, plugin, home);
    await page.locator('.box img').click();
    await expect(v.toolbar).toBeHidden();
    await page.mouse.click(40, 700);
    await expect(v.toolbar).toBeVisible();
  });
});

test.describe('on a phone', () => {
  test.use({ viewport: { width: 375, height: 812 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });

  // Touches go through the DevTools protocol; a finger's id is its place in the list.
  async function touches(page) {
    const cdp = await page.context().newCDPSession(page);
    const send = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y, id = 0], place) => ({ x, y, id: id || place })),
    });
    return {
      start: (points) => send('touchStart', points),
      move: (points) => send('touchMove', points),
      // Lifts the fingers given as [x, y, id], or all of them.
      end: (points = []) => send('touchEnd', points),
    };
  }

  async function pinch(page, finger, from, to) {
    const centre = [187, 300];
    const at = (distance) => [[centre[0] - distance / 2, centre[1]], [centre[0] + distance / 2, centre[1]]];
    await finger.start(at(from));
    for (let step = 1; step <= 5; step++) await finger.move(at(from + ((to - from) * step) / 5));
    return at(to);
  }

  test('a pinch zooms by the fingers\' distance ratio and never pans; one finger pans only when zoomed', async ({ page, plugin }) => {
    const v = viewer(page);
    await openOn(page, plugin, { guid: 'ab-phone', name: 'Phone', w: 750, h: 1624 });
    const finger = await touches(page);

    // At 100 % a one-finger drag does nothing.
    await finger.start([[100, 400]]);
    await finger.move([[130, 440]]);
    await finger.move([[160, 480]]);
    await finger.end();
    expect(await boxTransform(page)).toEqual({ x: 0, y: 0, zoom: 1 });

    await pinch(page, finger, 100, 200);
    await finger.end();
    await expect(v.zoomCell).toHaveText('200%');
    expect(await boxTransform(page)).toEqual({ x: 0, y: 0, zoom: 2 });

    // A new pinch starts from its own fingers, not from the zoom before it.
    await pinch(page, finger, 100, 150);
    await finger.end();
    await expect(v.zoomCell).toHaveText('150%');

    await finger.start([[100, 400]]);
    await finger.move([[110, 420]]);
    await finger.move([[130, 440]]);
    await finger.end();
    expect(await boxTransform(page)).toEqual({ x: 30, y: 40, zoom: 1.5 });

    // Lifting one finger of a pinch and dragging on pans from there, without a jump.
    const [left, right] = await pinch(page, finger, 100, 300);
    // The browser hands moves to the page at its next frame, so the last one may
    // still be on its way while the fingers stay down.
    await expect.poll(() => boxTransform(page)).toEqual({ x: 30, y: 40, zoom: 3 });
    await finger.end([[...right, 1]]);
    await finger.move([[left[0] + 10, left[1] - 5]]);
    await finger.end();
    expect(await boxTransform(page)).toEqual({ x: 40, y: 35, zoom: 3 });
  });

  test('a tap toggles the toolbar and the page does not scroll under the fingers', async ({ page, plugin }) => {
    const v = viewer(page);
    await openOn(page, plugin, tall);
    await page.locator('.box img').tap();
    await expect(v.toolbar).toBeHidden();
    await page.locator('.box img').tap();
    await expect(v.toolbar).toBeVisible();
    const finger = await touches(page);
    await finger.start([[200, 600]]);
    for (let y = 560; y >= 200; y -= 40) await finger.move([[200, y]]);
    await finger.end();
    expect(await page.evaluate(() => window.scrollY)).toBe(0);
    expect(await boxTransform(page)).toEqual({ x: 0, y: 0, zoom: 1 });
  });
});
