import { test, expect, fake, shot, SIGNED_IN } from './fixtures.mjs'

test.describe('video tutorials', () => {
  test("the service's tabs replace the initial three; a tab loads its list; a card opens its page", async ({ app }) => {
    const { page, open } = app
    await open({ storage: SIGNED_IN, path: '/video' })
    const tabs = page.getByTestId('video-tab')
    await expect(tabs).toHaveText(['推荐', '入门教程', '插件实战', '设计规范'])
    await expect(page.locator('.header-tab.current')).toHaveText('推荐')
    await expect(page.getByTestId('video-card')).toHaveCount(7)
    await shot(page, 'video-list')
    await tabs.filter({ hasText: '插件实战' }).click()
    await expect(page.locator('.header-tab.current')).toHaveText('插件实战')
    await expect(page.getByTestId('video-card').first()).toContainText('插件实战 第1课')
    const bodies = (await fake.requests('/index/videoList')).map((r) => r.body)
    expect(bodies).toEqual([{ catalog_id: 0 }, { catalog_id: 6 }])

    await page.getByTestId('video-card').nth(1).click()
    await expect(page).toHaveURL(/\/videodetail\?id=602$/)
    await expect(page.locator('.title')).toHaveText('视频教程 602')
  })

  test('a failed first load keeps the three initial tabs and an empty grid', async ({ app }) => {
    const { page, open } = app
    await fake.script({ path: '/index/videoList', state: 5, des: '暂不可用' })
    await open({ storage: SIGNED_IN, path: '/video' })
    await expect(page.locator('.n-message')).toContainText('暂不可用')
    await expect(page.getByTestId('video-tab')).toHaveText(['推荐', 'Orvana', '基础入门'])
    await expect(page.getByTestId('video-card')).toHaveCount(0)
  })

  for (const query of ['', '?id=0', '?id=abc']) {
    test(`"/videodetail${query}" lands on the list`, async ({ app }) => {
      const { page, open } = app
      await open({ storage: SIGNED_IN, path: '/videodetail' + query })
      await expect(page).toHaveURL(/\/video$/)
      await expect(page.locator('[data-page="Video"]')).toBeVisible()
      expect(await fake.requests('/index/videoDetail')).toEqual([])
    })
  }

  test('a tutorial with version and links: player settings, sanitized content, outside links', async ({ app }) => {
    const { page, open, host } = app
    await open({ storage: SIGNED_IN, path: '/videodetail?id=7' })
    const box = page.getByTestId('video-box')
    await expect(box).toContainText('需使用45.0及以上版本Adobe XD，')
    await expect(box).toContainText('相关链接:')
    const player = page.locator('#video_mse.xgplayer')
    await expect(player).toBeVisible()
    const video = player.locator('video')
    await expect(video).toHaveAttribute('src', /\/media\/sample\.mp4$/)
    expect(await video.evaluate((v) => v.paused && !v.autoplay)).toBe(true)
    await expect(player.locator('xg-poster, .xgplayer-poster')).toHaveAttribute('style', /video\.png/)
    await expect(player.locator('.xgplayer-fullscreen, .xgplayer-cssfullscreen')).toHaveCount(0)
    const rates = await player.locator('.xgplayer-playbackrate li, .xgplayer-playbackrate [data-index]').evaluateAll((els) => els.map((e) => e.textContent.trim()))
    expect(rates.map((r) => parseFloat(r)).sort((a, b) => a - b)).toEqual([0.5, 0.75, 1, 1.5, 2, 3])
    await shot(page, 'video-detail')

    // The rich text's script never ran and its handlers are gone.
    const content = page.getByTestId('video-content')
    await expect(content).toContainText('第一步：打开插件面板。')
    expect(await page.evaluate(() => window.__xss)).toBeUndefined()
    expect(await content.innerHTML()).not.toMatch(/onerror|<script/i)

    await content.getByText('查看文档').click()
    await box.getByText('素材下载').click()
    await expect.poll(() => host.opened).toEqual(['https://www.orvana.example/docs', 'https://plugins.orvana.example/files'])
    expect(page.url()).toMatch(/\/videodetail\?id=7$/)
  })

  test('a tutorial without version or links shows neither line; back returns to the list', async ({ app }) => {
    const { page, open } = app
    await open({ storage: SIGNED_IN, path: '/video' })
    await page.getByTestId('video-card').first().click()
    await expect(page).toHaveURL(/id=1$/)
    await open({ storage: SIGNED_IN, path: '/video' })
    await page.getByTestId('video-tab').filter({ hasText: '入门教程' }).click()
    await page.getByTestId('video-card').nth(1).click()
    await expect(page).toHaveURL(/id=502$/)
    const box = page.getByTestId('video-box')
    await expect(box).toContainText('一段关于插件使用方法的完整介绍')
    await expect(box).not.toContainText('需使用')
    await expect(box).not.toContainText('相关链接:')
    await page.getByText('返回').click()
    await expect(page).toHaveURL(/\/video$/)
    await expect(page.locator('#video_mse')).toHaveCount(0)
  })
})

test.describe('resources', () => {
  test('sections with their entries; entries open outside the window', async ({ app }) => {
    const { page, open, host } = app
    await open({ storage: SIGNED_IN, path: '/resources' })
    await expect(page.locator('section#inspiration h2')).toHaveText('设计灵感')
    await expect(page.locator('section#assets')).toBeVisible()
    const entries = page.getByTestId('resource-entry')
    await expect(entries).toHaveCount(4)
    await expect(entries.nth(1).locator('img')).toHaveCount(0)
    await expect(entries.nth(0).locator('img')).toHaveAttribute('alt', '灵感站')
    await shot(page, 'resources')
    await entries.nth(1).click()
    await entries.nth(3).click()
    await expect.poll(() => host.opened).toEqual(['https://colors.example/', 'https://photos.example/'])
    expect(page.url()).toMatch(/\/resources$/)
  })
})

test.describe('About', () => {
  test('opens from the menu event and from the user menu, reading the versions each time', async ({ app }) => {
    const { page, open, host, emit } = app
    await open({ storage: SIGNED_IN })
    await expect(page.locator('[data-nav="plugin"]')).toBeVisible()
    await emit('show_about', '')
    const about = page.getByTestId('about')
    await expect(about).toContainText('客户端版本：4.0.0')
    await expect(about).toContainText('内核：Darwin')
    await expect(about).toContainText('架构：x86_64')
    await expect(about).toContainText('版本：605.1.15')
    await expect(about).toContainText('官网：https://www.orvana.example')
    await shot(page, 'about')
    await about.locator('.close').click()
    await expect(about).toHaveCount(0)

    host.versions.app = '4.0.1'
    await page.locator('img[alt="头像"]').hover()
    await page.getByText('关于', { exact: true }).click()
    await expect(about).toContainText('客户端版本：4.0.1')
    expect(host.calls.filter((c) => c.operation === 'getVersion')).toHaveLength(2)
    await about.getByText('Tamsel').click()
    await expect.poll(() => host.opened).toEqual(['https://www.tamsel.example'])
  })
})

test.describe('Update', () => {
  const offer = { version: '4.1.0', currentVersion: '4.0.0', date: '2026-12-01 10:20:30', body: '修复预览断开的问题__zj__新增批量导出__zj__界面优化' }

  test('the offer face, then downloading with progress, then relaunch', async ({ app }) => {
    const { page, open, host } = app
    host.update = offer
    let finish
    host.updateInstall = async (emit) => {
      for (const chunk of [40, 30]) await emit('updater://progress', { chunkLength: chunk, contentLength: 100 })
      await new Promise((resolve) => { finish = resolve })
      await emit('updater://progress', { chunkLength: 30, contentLength: 100 })
    }
    await open({ storage: SIGNED_IN })
    const update = page.getByTestId('update')
    await expect(update).toContainText('有新版本 4.1.0 可用，当前版本 4.0.0')
    await expect(update).toContainText('2026-12-01 更新：')
    await expect(update.getByTestId('note')).toHaveText(['1.修复预览断开的问题', '2.新增批量导出', '3.界面优化'])
    await shot(page, 'update-offer')
    await update.getByRole('button', { name: '官网下载' }).click()
    await expect.poll(() => host.opened).toEqual(['https://www.orvana.example'])

    await update.getByRole('button', { name: '一键更新' }).click()
    await expect(update).toContainText('正在下载新版本，下载完成后将重启完成更新')
    await expect(update.getByRole('button')).toHaveCount(1) // only the close control
    const bar = update.getByTestId('update-progress')
    await expect(bar.locator('[role="progressbar"], .n-progress-graph-line-fill').first()).toBeVisible()
    await expect.poll(() => bar.evaluate((el) => el.querySelector('.n-progress-graph-line-fill').style.maxWidth || el.querySelector('.n-progress-graph-line-fill').style.width)).toBe('70%')
    await shot(page, 'update-downloading')
    expect(host.relaunched).toBeUndefined()
    finish()
    await expect.poll(() => host.relaunched).toBe(true)
  })

  test('a failed installation shows the failed face and no relaunch', async ({ app }) => {
    const { page, open, host } = app
    host.update = offer
    host.updateInstall = async () => { throw new Error('signature verification failed') }
    await open({ storage: SIGNED_IN })
    const update = page.getByTestId('update')
    await update.getByRole('button', { name: '一键更新' }).click()
    await expect(update).toContainText('更新失败，请稍后重试')
    await shot(page, 'update-failed')
    expect(host.relaunched).toBeUndefined()
    await update.locator('.close').click()
    await expect(update).toHaveCount(0)
  })

  test('an error status notification switches to the failed face', async ({ app }) => {
    const { page, open, host } = app
    host.update = offer
    host.updateInstall = async (emit) => {
      await emit('updater://status', { status: 'ERROR', error: 'download interrupted' })
      await new Promise(() => {})
    }
    await open({ storage: SIGNED_IN })
    await page.getByTestId('update').getByRole('button', { name: '一键更新' }).click()
    await expect(page.getByTestId('update')).toContainText('更新失败，请稍后重试')
  })

  test('an offer with an empty body shows nothing; Update lies above the sign-in dialog', async ({ app }) => {
    const { page, open, host } = app
    host.update = { ...offer, body: '' }
    await open({ storage: SIGNED_IN })
    await expect(page.locator('[data-nav="plugin"]')).toBeVisible()
    await page.waitForTimeout(300)
    await expect(page.getByTestId('update')).toHaveCount(0)

    host.update = offer
    await open()
    await expect(page.locator('.login-dialog')).toBeVisible()
    const update = page.getByTestId('update')
    await expect(update).toBeVisible()
    const onTop = await page.evaluate(() => {
      const button = [...document.querySelectorAll('[data-testid="update"] button')].find((b) => b.textContent.includes('一键更新'))
      const box = button.getBoundingClientRect()
      return document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2)?.closest('[data-testid="update"]') !== null
    })
    expect(onTop).toBe(true)
  })
})
