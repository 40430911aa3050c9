import { test, expect, fake, shot, SIGNED_IN } from './fixtures.mjs'
import { USER_DATA } from '../../test-tools/host-double.mjs'

const DATA = USER_DATA + '/com.tamsel.orvana/xdx'
const UXP = USER_DATA + '/Adobe/UXP/Plugins/External'
const XD = USER_DATA + '/Adobe/Adobe XD/plugins'
const AGENT = '/Library/Application Support/Adobe/Adobe Desktop Common/RemoteComponents/UPI/UnifiedPluginInstallerAgent/UnifiedPluginInstallerAgent.app/Contents/MacOS/UnifiedPluginInstallerAgent'

const cards = (page) => page.locator('.card')
const card = (page, id) => page.locator(`.card[data-plugin="${id}"]`)
const tabButton = (page, label) => page.locator('.tab', { hasText: label })

async function installed(host, folder, name, manifest) {
  await host.write(folder + '/' + name + '/manifest.json', JSON.stringify(manifest))
}

async function openCatalogue(app) {
  await app.open({ storage: SIGNED_IN })
  await expect(cards(app.page).first()).toBeVisible()
}

function ordered(records) {
  for (let i = 1; i < records.length; i++) {
    const [a, b] = [records[i - 1], records[i]]
    const key = (r) => [r.star, r.sortrank, r.id]
    const [ka, kb] = [key(a), key(b)]
    const cmp = ka[0] - kb[0] || ka[1] - kb[1] || ka[2] - kb[2]
    if (cmp <= 0) return false
  }
  return true
}

async function shownRecords(page) {
  const ids = await cards(page).evaluateAll((els) => els.map((e) => e.dataset.plugin))
  return page.evaluate((list) => list.map((id) => JSON.parse(localStorage.getItem(id))), ids)
}

test.describe('catalogue page', () => {
  test('tabs list recommended, all, favourites and installed plugins in catalogue order', async ({ app }) => {
    const { page, host } = app
    await installed(host, UXP, 'orv0010_uxp', { id: 'orv0010', version: '1.2.0', name: 'Ten' })
    await installed(host, XD, 'orv0011', { id: 'orv0011', version: '1.2.1', name: 'Eleven' })
    await installed(host, XD, 'notlisted', { id: 'elsewhere', version: '1' })
    await host.write(XD + '/bad/manifest.json', '{oops')
    await fake.configure({ collect: '[orv0003][orv0105][orv0185]' })
    await openCatalogue(app)

    // On a first start the working folder is created inside the application data folder.
    expect(await host.exists(DATA)).toBe(true)
    // Recommended first: category 0 only, in order.
    await expect(tabButton(page, '推荐')).toHaveClass(/current/)
    let records = await shownRecords(page)
    expect(records.length).toBeGreaterThan(10)
    expect(records.every((r) => r.category === 0)).toBe(true)
    expect(ordered(records)).toBe(true)
    // The scan put the installed versions back into the stored records.
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('orv0010')).localV)).toBe('1.2.0')
    // Flags explain themselves below the icon, footer icons above theirs.
    await card(page, 'orv0005').locator('[data-tool="info"]').hover()
    await expect(page.locator('.n-tooltip')).toHaveText('40.0及以上版本XD可用，开发者5开发')
    await page.mouse.move(0, 0)
    await shot(page, 'catalogue-800x600')

    await tabButton(page, '全部').click()
    await expect(tabButton(page, '全部')).toHaveClass(/current/)
    await expect(cards(page)).toHaveCount(40)
    expect(ordered(await shownRecords(page))).toBe(true)
    await page.locator('.plugin-list').hover()
    await page.mouse.wheel(0, 400)
    await expect(cards(page)).toHaveCount(60)

    await tabButton(page, '收藏').click()
    await expect(cards(page)).toHaveCount(3)
    records = await shownRecords(page)
    expect(records.map((r) => r.plugin_id)).toEqual(['orv0003', 'orv0185', 'orv0105'])
    await expect(card(page, 'orv0003').locator('[data-tool="rename"]')).toHaveCount(0)
    await expect(card(page, 'orv0003').locator('img.star')).toHaveCount(4)
    await expect(card(page, 'orv0003').locator('[data-tool="favourite"]')).toBeVisible()
    await expect(card(page, 'orv0003').locator('[data-tool="video"]')).toHaveCount(0)
    await card(page, 'orv0105').locator('[data-flag="vpn"]').hover()
    await expect(page.locator('.n-tooltip')).toHaveText('该插件可能需要VPN才能使用')
    await card(page, 'orv0185').locator('[data-flag="useof"]').hover()
    await expect(page.locator('.n-tooltip')).toHaveText('该插件可能已经无法使用')
    await expect(card(page, 'orv0185').locator('[data-flag]')).toHaveCount(1)
    await shot(page, 'catalogue-favourites')
    await page.mouse.move(0, 0)

    await tabButton(page, '管理').click()
    await expect(cards(page)).toHaveCount(2)
    // orv0010 is listed as 1.2.0 and installed as 1.2.0: uninstall; orv0011 (1.2.1) likewise.
    await expect(card(page, 'orv0010').getByRole('button', { name: '卸载' })).toBeVisible()
    await expect(card(page, 'orv0010').locator('[data-tool="rename"]')).toBeVisible()
  })

  test('the catalogue at 1440×900', async ({ app }) => {
    const { page } = app
    await page.setViewportSize({ width: 1440, height: 900 })
    await openCatalogue(app)
    await tabButton(page, '全部').click()
    await expect(cards(page)).toHaveCount(40)
    const columns = () => page.locator('.grid').evaluate((g) => getComputedStyle(g).gridTemplateColumns.split(' ').length)
    await expect.poll(columns).toBe(4)
    await shot(page, 'catalogue-1440x900')
  })

  test('search matches values in any case; clearing returns to the recommended tab', async ({ app }) => {
    const { page } = app
    await openCatalogue(app)
    await tabButton(page, '管理').click()
    const box = page.getByPlaceholder('从 300+ 插件中搜索')
    await box.fill('VPN')
    await expect(page.locator('.result-line')).toHaveText('“VPN”的搜索结果')
    // The installed-tab scan still running when the search was typed must not replace the results.
    await page.waitForTimeout(500)
    await expect(cards(page).first()).toBeVisible()
    const records = await shownRecords(page)
    expect(records.length).toBeGreaterThan(0)
    expect(records.every((r) => /vpn/i.test(r.description))).toBe(true)
    // The current tab stays as it was while searching.
    await expect(tabButton(page, '管理')).toHaveClass(/current/)
    await expect(card(page, records[0].plugin_id).locator('[data-tool="rename"]')).toBeVisible()
    await shot(page, 'catalogue-search')

    await box.fill('')
    await expect(page.locator('.result-line')).toHaveCount(0)
    await expect(tabButton(page, '推荐')).toHaveClass(/current/)
    expect((await shownRecords(page)).every((r) => r.category === 0)).toBe(true)
  })
})

test.describe('plugin actions', () => {
  const target = 'orv0005' // recommended, v 1.2.5

  test('install with the agent reporting success', async ({ app }) => {
    const { page, host } = app
    await host.write(AGENT, '')
    host.agent = (args) => ({ code: 0, signal: null, stdout: 'UPIA: Installation Successful', stderr: '' })
    await openCatalogue(app)
    await card(page, target).getByRole('button', { name: '安装' }).click()
    await expect(page.locator('.n-message')).toContainText('已通过极速模式完成安装！')
    await expect(card(page, target).getByRole('button', { name: '卸载' })).toBeVisible()
    const run = host.calls.find((c) => c.operation === 'execute')
    expect(run.args).toEqual({ program: 'upia-mac', args: ['--install', DATA + '/orv0005.xdx'] })
    expect(await page.evaluate((id) => JSON.parse(localStorage.getItem(id)).localV, target)).toBe('1.2.5')
    expect(host.opened).toEqual([])
    const [download] = await fake.requests('/packages/orv0005.xdx')
    expect(download.headers).toEqual({})
  })

  const fallbacks = [
    { name: 'without the agent', agent: false, run: null },
    { name: 'with agent output lacking "Successful"', agent: true, run: () => ({ code: 0, signal: null, stdout: 'done', stderr: '' }) },
    { name: 'with an agent that cannot run', agent: true, run: () => { throw new Error('spawn failed') } },
  ]
  for (const { name, agent, run } of fallbacks) {
    test(`install ${name} opens the package and waits for confirmation`, async ({ app }) => {
      const { page, host } = app
      if (agent) await host.write(AGENT, '')
      host.agent = run
      await openCatalogue(app)
      await card(page, target).getByRole('button', { name: '安装' }).click()
      await expect(card(page, target).getByRole('button', { name: '请确认' })).toBeVisible()
      await expect.poll(() => host.opened).toEqual([DATA + '/orv0005.xdx'])
      expect((await import('node:fs')).readFileSync(host.real(DATA + '/orv0005.xdx'), 'utf8')).toBe('PK-fake-package:/packages/orv0005.xdx')
      expect(await page.evaluate((id) => JSON.parse(localStorage.getItem(id)).localV, target)).toBeUndefined()
    })
  }

  test('uninstall without the agent removes the folder and asks for an XD restart', async ({ app }) => {
    const { page, host } = app
    await installed(host, XD, 'orv0005_main', { id: target, version: '1.2.5', name: 'Five' })
    await host.write(XD + '/orv0006/manifest.json', JSON.stringify({ id: 'orv0006', version: '1' }))
    await openCatalogue(app)
    await card(page, target).getByRole('button', { name: '卸载' }).click()
    await expect(card(page, target).getByRole('button', { name: '需要重启XD' })).toBeVisible()
    expect(await host.exists(XD + '/orv0005_main')).toBe(false)
    expect(await host.exists(XD + '/orv0006/manifest.json')).toBe(true)
    expect(await page.evaluate((id) => JSON.parse(localStorage.getItem(id)).localV, target)).toBeUndefined()
  })

  test('update removes through the agent and installs the new version', async ({ app }) => {
    const { page, host } = app
    await installed(host, XD, 'orv0005', { id: target, version: '1.2.4', name: 'Five' })
    await host.write(AGENT, '')
    host.agent = (args) => ({ code: 0, signal: null, stdout: '', stderr: args[0] + ' Successful' })
    await openCatalogue(app)
    await card(page, target).getByRole('button', { name: '更新' }).click()
    await expect(card(page, target).getByRole('button', { name: '卸载' })).toBeVisible()
    const runs = host.calls.filter((c) => c.operation === 'execute').map((c) => c.args.args)
    expect(runs).toEqual([['--remove', JSON.parse(await page.evaluate((id) => localStorage.getItem(id), target)).name], ['--install', DATA + '/orv0005.xdx']])
    // The removal was silent; only the installation is announced.
    await expect(page.locator('.n-message')).toHaveText(['已通过极速模式完成安装！'])
  })

  test('an id with ".." or "/" touches no file', async ({ app }) => {
    const { page, host } = app
    const evil = { id: 999, plugin_id: '../../evil', name: 'evil', description: 'x', star: 5, sortrank: 9, category: 0, v: '1', add_time: '2024-01-01' }
    const slash = { ...evil, id: 998, plugin_id: 'a/b', name: 'slash' }
    await fake.configure({ extraRecords: [evil, slash] })
    await openCatalogue(app)
    for (const id of [evil.plugin_id, slash.plugin_id]) {
      const before = host.calls.length
      await card(page, id).getByRole('button', { name: '安装' }).click()
      await expect(page.locator('.n-message').last()).toContainText('插件标识无效，已停止操作')
      const touched = host.calls
        .slice(before)
        .filter((c) => ['writeFile', 'writeTextFile', 'remove', 'open', 'execute'].includes(c.operation) || /evil|a\/b/.test(JSON.stringify(c.args)))
      expect(touched).toEqual([])
    }
    expect(await fake.requests('/plugin/dow_url')).toEqual([])
    await expect(card(page, evil.plugin_id).locator('img.picture')).toHaveAttribute('src', '/img/logo.png')
  })

  test('rename asks for the name and writes it into the manifest, keeping every other field', async ({ app }) => {
    const { page, host } = app
    const manifest = { id: target, name: 'Five', version: '1.2.5', host: { app: 'XD', minVersion: '40.0' }, uiEntryPoints: [{ type: 'menu', label: 'Five' }] }
    await host.write(UXP + '/orv0005_x/manifest.json', JSON.stringify(manifest, null, 2))
    await openCatalogue(app)
    await tabButton(page, '管理').click()
    await card(page, target).locator('[data-tool="rename"]').click()
    const prompt = page.locator('.rename-dialog')
    await expect(prompt).toContainText('自定义插件显示名称')
    await expect(prompt).toContainText('当前显示名称：Five')
    await prompt.getByPlaceholder('请输入新的插件显示名称').fill('五号工具')
    await prompt.getByRole('button', { name: '修改' }).click()
    await expect(page.locator('.n-message')).toContainText('插件在XD中显示的名称修改为【五号工具】，重启XD可见')
    const text = (await import('node:fs')).readFileSync(host.real(UXP + '/orv0005_x/manifest.json'), 'utf8')
    expect(text).toBe(JSON.stringify({ ...manifest, name: '五号工具' }))

    await card(page, target).locator('[data-tool="rename"]').click()
    await page.locator('.rename-dialog').getByRole('button', { name: '取消' }).click()
    await expect(page.locator('.n-message').last()).toContainText('未修改')
  })

  test('rename of a plugin whose folder is not found warns', async ({ app }) => {
    const { page, host } = app
    await installed(host, XD, 'renamed-folder', { id: target, version: '1.2.5', name: 'Five' })
    await openCatalogue(app)
    await tabButton(page, '管理').click()
    await card(page, target).locator('[data-tool="rename"]').click()
    await expect(page.locator('.n-message')).toContainText('该插件可能没有安装')
  })

  test('favourite on and off', async ({ app }) => {
    const { page } = app
    await openCatalogue(app)
    const star = card(page, target).locator('[data-tool="favourite"]')
    await star.click()
    await expect.poll(() => page.evaluate(() => localStorage.getItem('collect'))).toBe('[orv0005]')
    await star.click()
    await expect.poll(() => page.evaluate(() => localStorage.getItem('collect'))).toBe('')
    expect((await fake.log()).collectCalls).toEqual([
      { action: 'collect', plugin_id: target },
      { action: 'cancel', plugin_id: target },
    ])
  })

  test('the video dialog plays the tutorial and is dropped when closed', async ({ app }) => {
    const { page } = app
    await openCatalogue(app)
    const withVideo = 'orv0020' // id % 4 == 0 and category 0
    await card(page, withVideo).locator('[data-tool="video"]').click()
    const dialog = page.locator('.video-dialog')
    await expect(dialog).toBeVisible()
    await expect(dialog.locator('#video_mse.xgplayer')).toBeVisible()
    await expect(dialog.locator('video')).toHaveAttribute('src', /\/media\/sample\.mp4$/)
    await expect(dialog.locator('xg-fullscreen, .xgplayer-fullscreen')).toHaveCount(0)
    await shot(page, 'plugin-video')
    await dialog.locator('.n-base-close').click()
    await expect(dialog).toBeHidden()
    await expect(page.locator('#video_mse')).toHaveCount(0)
  })

  test('a new listing empties the working folder', async ({ app }) => {
    const { page, host } = app
    await host.write(DATA + '/old.xdx', 'x')
    await host.write(DATA + '/nested/file', 'y')
    await openCatalogue(app)
    await tabButton(page, '全部').click()
    await expect.poll(() => host.exists(DATA + '/old.xdx')).toBe(false)
    await expect.poll(() => host.exists(DATA + '/nested')).toBe(false)
    expect(await host.exists(DATA)).toBe(true)
  })
})

test.describe('Windows without Adobe XD', () => {
  test.use({ hostOptions: { osType: 'Windows_NT' } })

  test('reports code 4, keeps showing no data and never deletes from an empty working folder', async ({ app }) => {
    const { page, host, open } = app
    await host.write('/Users/designer/stray.txt', 'k')
    await open({ storage: SIGNED_IN })
    await expect(page.locator('.n-message')).toContainText('XD版本异常-4，建议联系客服')
    await expect(page.locator('.titlebar')).toBeVisible()
    // The title bar's buttons stay reachable above the page header pulled up under it.
    const close = page.locator('.titlebar .close')
    const box = await close.boundingBox()
    expect(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest('.titlebar') !== null, { x: box.x + box.width / 2, y: box.y + box.height - 2 })).toBe(true)
    await close.click()
    await expect.poll(() => host.calls.filter((c) => c.name === 'window').map((c) => c.operation)).toEqual(['close'])
    await expect(page.getByText('暂无数据')).toBeVisible()
    await page.getByText('视频教程', { exact: true }).click()
    await page.getByText('插件工具', { exact: true }).click()
    await page.getByText('视频教程', { exact: true }).click()
    await expect(page).toHaveURL(/\/video$/)
    const fileWork = host.calls.filter((c) => c.name === 'fs' && ['readDir', 'remove'].includes(c.operation))
    expect(fileWork).toEqual([])
    expect(await host.exists('/Users/designer/stray.txt')).toBe(true)
    await shot(page, 'windows-no-xd')
  })

  test('both Adobe XD packages present: the Creative Cloud one is used', async ({ app }) => {
    const { page, host, open } = app
    const local = 'C:/Users/designer/AppData/Local/Packages/'
    await host.write(local + 'Adobe.CC.XD_adky2gkssdxte/LocalState/plugins/orv0005/manifest.json', JSON.stringify({ id: 'orv0005', version: '1.2.5' }))
    await host.write(local + 'Adobe.XD_pc75e8sa7ep4e/LocalState/plugins/.keep', '')
    await open({ storage: SIGNED_IN })
    await expect(cards(page).first()).toBeVisible()
    expect(await host.exists(local + 'Adobe.CC.XD_adky2gkssdxte/xdx')).toBe(true)
    expect(await host.exists(local + 'Adobe.XD_pc75e8sa7ep4e/xdx')).toBe(false)
    await expect(card(page, 'orv0005').getByRole('button', { name: '卸载' })).toBeVisible()
  })
})
