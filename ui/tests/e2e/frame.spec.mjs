import QRCode from 'qrcode'
import { test, expect, fake, shot, SIGNED_IN } from './fixtures.mjs'

const loginDialog = (page) => page.locator('.login-dialog')
const usabilityDialog = (page) => page.locator('.usability-dialog')

async function untilPolls(ticketCount, n) {
  await expect.poll(async () => (await fake.log()).tickets[ticketCount] ?? 0).toBe(n)
}

test.describe('start-up and sign-in', () => {
  test('first start signs in by QR code, then asks for the availability check', async ({ app }) => {
    const { page, open, consoleErrors } = app
    await page.clock.install()
    await open()
    await expect(loginDialog(page)).toBeVisible()
    await expect(loginDialog(page)).toContainText('微信扫码关注自动登录')
    const img = loginDialog(page).locator('img.qr')
    await expect(img).toHaveAttribute('src', /\/cgi-bin\/showqrcode\?ticket=gQH1ticket==$/)
    await expect(img).toBeVisible()

    // Nobody signed in yet: only the v header travels.
    const [ticketRequest] = await fake.requests('/index/ticket')
    expect(ticketRequest.headers).toEqual({ v: '4' })
    expect(ticketRequest.body).toEqual({ scene_id: 12 })
    expect(ticketRequest.contentType).toMatch(/application\/json/)

    await shot(page, 'sign-in')

    await untilPolls('gQH1ticket==', 1)
    await page.clock.fastForward(3000)
    await untilPolls('gQH1ticket==', 2)
    await page.clock.fastForward(3000)
    await untilPolls('gQH1ticket==', 3)

    await expect(loginDialog(page)).toBeHidden()
    await expect(usabilityDialog(page)).toBeVisible()
    await expect(usabilityDialog(page)).toContainText('可用性检测（仅首次使用时）')
    await shot(page, 'availability')

    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('app')))
    expect(stored).toEqual({ openid: 'o-fake-openid-1', user: { token: 'tok-secret-7f3a' }, userImg: 'https://thirdwx.example/avatar.png', is_usability: true })

    // Polls carry the ticket as a query parameter and no body.
    const polls = await fake.requests('/index/ser')
    expect(polls.every((p) => p.query.ticket === 'gQH1ticket==' && p.bodyLength === 0)).toBe(true)
    // After sign-in the favourites load carries all three headers.
    await expect.poll(async () => (await fake.requests('/user/mycollect')).length).toBe(1)
    const [collect] = await fake.requests('/user/mycollect')
    expect(collect.headers).toEqual({ ua: 'o-fake-openid-1', token: 'tok-secret-7f3a', v: '4' })
    expect(collect.bodyLength).toBe(0)
    expect(consoleErrors.join('\n')).not.toContain('tok-secret-7f3a')
  })

  test('a ticket is polled 39 times, then only the time-out button shows; it starts over', async ({ app }) => {
    const { page, open } = app
    await fake.configure({ confirmAfter: 0 })
    await page.clock.install()
    await open()
    await expect(loginDialog(page).locator('img.qr')).toBeVisible()
    for (let n = 1; n <= 39; n++) {
      await untilPolls('gQH1ticket==', n)
      await page.clock.fastForward(3000)
    }
    const timeout = page.getByRole('button', { name: '登录超时，点击重新登录' })
    await expect(timeout).toBeVisible()
    await expect(loginDialog(page).locator('img.qr')).toHaveCount(0)
    await page.clock.fastForward(10_000)
    expect((await fake.log()).tickets['gQH1ticket==']).toBe(39)
    await shot(page, 'sign-in-timed-out')

    await timeout.click()
    await expect(loginDialog(page).locator('img.qr')).toHaveAttribute('src', /ticket=gQH2ticket==$/)
    await untilPolls('gQH2ticket==', 1)
  })

  test('an answer with state 110 signs out and reopens the sign-in dialog', async ({ app }) => {
    const { page, open } = app
    await fake.script({ path: '/user/mycollect', state: 110, des: '登录失效' })
    await open({ storage: SIGNED_IN })
    await expect(loginDialog(page)).toBeVisible()
    await expect(loginDialog(page).locator('img.qr')).toHaveAttribute('src', /ticket=gQH1ticket==$/)
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('app')))
    expect(stored.openid).toBe('')
    expect(stored.user.token).toBe('')
    // The signed-in start sent its headers before being turned away.
    const [collect] = await fake.requests('/user/mycollect')
    expect(collect.headers).toEqual({ ua: 'o-stored-openid', token: 'tok-stored-secret', v: '4' })
    await expect(page.locator('.n-message')).toHaveCount(0)
  })

  test('signed in with the check passed: no dialog, favourites flagged on the stored records', async ({ app }) => {
    const { page, open } = app
    await fake.configure({ collect: '[orv0007][orv0008][nosuch]' })
    await open({ storage: SIGNED_IN })
    await expect.poll(() => page.evaluate(() => localStorage.getItem('collect'))).toBe('[orv0007][orv0008][nosuch]')
    const flags = await page.evaluate(() => ['orv0007', 'orv0008', 'orv0009'].map((id) => JSON.parse(localStorage.getItem(id)).i_star ?? false))
    expect(flags).toEqual([true, true, false])
    expect(await page.evaluate(() => localStorage.getItem('nosuch'))).toBeNull()
    await expect(loginDialog(page)).toBeHidden()
    await expect(usabilityDialog(page)).toBeHidden()
  })

  test('signed in but never checked: the availability dialog opens and favourites are not loaded', async ({ app }) => {
    const { page, open } = app
    await open({ storage: { app: SIGNED_IN.app } })
    await expect(usabilityDialog(page)).toBeVisible()
    await page.keyboard.press('Escape')
    await expect(usabilityDialog(page)).toBeVisible()
    expect(await fake.requests('/user/mycollect')).toHaveLength(0)
  })

  test('sign-out asks first: cancel keeps the user, exit opens a new sign-in', async ({ app }) => {
    const { page, open } = app
    await open({ storage: SIGNED_IN })
    await page.locator('img[alt="头像"]').hover()
    await expect(page.getByText('退出登录')).toBeVisible()
    await shot(page, 'user-menu')
    await page.getByText('退出登录').click()
    const confirm = page.locator('.n-dialog')
    await expect(confirm).toContainText('要退出登录？')
    await confirm.getByRole('button', { name: '取消' }).click()
    await expect(confirm).toBeHidden()
    expect(JSON.parse(await page.evaluate(() => localStorage.getItem('app'))).openid).toBe('o-stored-openid')

    await page.mouse.move(400, 300)
    await expect(page.locator('.n-dropdown-menu')).toHaveCount(0)
    await page.locator('img[alt="头像"]').hover()
    await page.getByText('退出登录').click()
    await page.locator('.n-dialog').getByRole('button', { name: '退出' }).click()
    await expect(loginDialog(page)).toBeVisible()
    await expect(loginDialog(page).locator('img.qr')).toHaveAttribute('src', /ticket=gQH1ticket==$/)
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('app')))
    expect(stored).toMatchObject({ openid: '', user: { token: '' }, userImg: '' })
    // The next ticket request goes out without the old user's headers.
    const [ticketRequest] = await fake.requests('/index/ticket')
    expect(ticketRequest.headers).toEqual({ v: '4' })
  })
})

test.describe('service answers', () => {
  const cases = [
    { name: 'HTTP 204', answer: { status: 204 }, toast: '网络错误了' },
    { name: 'a failed state', answer: { state: 3, des: '服务维护中' }, toast: '服务维护中' },
    { name: 'HTTP 500', answer: { status: 500 }, toast: 'Request failed with status code 500' },
  ]
  for (const { name, answer, toast } of cases) {
    test(`${name} shows "${toast}" and the start-up goes on`, async ({ app }) => {
      const { page, open } = app
      await fake.script({ path: '/index/all_plugin', ...answer })
      await open()
      await expect(page.locator('.n-message')).toContainText(toast)
      await expect(loginDialog(page)).toBeVisible()
      expect(await page.evaluate(() => localStorage.getItem('orv0001'))).toBeNull()
    })
  }

  test('a request slower than 10 s is abandoned with the client time-out text', async ({ app }) => {
    test.setTimeout(40_000)
    const { page, open } = app
    await fake.script({ path: '/index/all_plugin', delayMs: 11_500, times: 1 })
    await open()
    await expect(page.locator('.n-message')).toContainText('timeout of 10000ms exceeded', { timeout: 14_000 })
  })
})

test.describe('frame', () => {
  test('the preview drawer follows pluginConnect and lists one QR code per address in order', async ({ app }) => {
    const { page, open, host, emit } = app
    host.localIps = ['192.168.1.20', '10.0.0.7']
    await open({ storage: SIGNED_IN })
    await page.getByText('实时预览', { exact: true }).click()
    const body = page.getByTestId('preview-body')
    await expect(body).toContainText('Adobe XD 插件未连接')
    await expect(body).toContainText('安装并开启插件选择任意画板')
    await shot(page, 'preview-disconnected')

    await emit('pluginConnect', true)
    const items = body.getByTestId('qr-item')
    await expect(body).not.toContainText('Adobe XD 插件未连接')
    const images = body.locator('[data-testid="qr-item"] img')
    await expect(images).toHaveCount(2)
    // Read each picture back module by module and compare it with the code of its address.
    const matrices = await images.evaluateAll((imgs) =>
      imgs.map((img) => {
        const canvas = document.createElement('canvas')
        canvas.width = img.naturalWidth
        canvas.height = img.naturalHeight
        const ctx = canvas.getContext('2d')
        ctx.drawImage(img, 0, 0)
        const size = img.naturalWidth / 4 - 8
        const bits = []
        for (let y = 0; y < size; y++) {
          for (let x = 0; x < size; x++) bits.push(ctx.getImageData(4 * (x + 4) + 2, 4 * (y + 4) + 2, 1, 1).data[0] < 128 ? 1 : 0)
        }
        return { width: img.naturalWidth, bits: bits.join('') }
      }),
    )
    const expected = ['http://192.168.1.20:31028', 'http://10.0.0.7:31028'].map((text) => {
      const { modules } = QRCode.create(text, { errorCorrectionLevel: 'M' })
      return { width: (modules.size + 8) * 4, bits: Array.from(modules.data).join('') }
    })
    expect(matrices).toEqual(expected)
    await expect(items.first()).toBeVisible()
    await expect(body.getByTestId('qr-dot')).toHaveCount(2)
    await shot(page, 'preview-connected')

    await body.getByText('浏览器打开').click()
    await expect.poll(() => host.opened).toContain('http://127.0.0.1:31028')

    await emit('pluginConnect', false)
    await expect(body).toContainText('Adobe XD 插件未连接')
  })

  test('connected without any address the drawer stays empty', async ({ app }) => {
    const { page, open, host, emit } = app
    host.localIps = []
    await open({ storage: SIGNED_IN })
    await emit('pluginConnect', true)
    await page.getByText('实时预览', { exact: true }).click()
    const body = page.getByTestId('preview-body')
    await expect(body).toBeVisible()
    await expect(body).not.toContainText('Adobe XD 插件未连接')
    await expect(body.getByTestId('qr-item')).toHaveCount(0)
  })

  test('every pdf_before_check invokes start_merged_pdf once with the payload unchanged', async ({ app }) => {
    const { page, open, host, emit } = app
    await open({ storage: SIGNED_IN })
    await expect(page.locator('[data-nav="plugin"]')).toBeVisible()
    const first = { name: '设计稿', expath: '/Users/designer/Desktop', path: '/tmp/pages', list: ['a-1', 'b-2'] }
    const second = { name: 'x', expath: '/e', path: '/p', list: [], extra: { keep: [1, null] } }
    await emit('pdf_before_check', first)
    await emit('pdf_before_check', second)
    await expect.poll(() => host.calls.filter((c) => c.name === 'start_merged_pdf').map((c) => c.args)).toEqual([{ msg: first }, { msg: second }])
  })

  test('a right click is kept from opening the context menu', async ({ app }) => {
    const { page, open } = app
    await open({ storage: SIGNED_IN })
    await expect(page.locator('[data-nav="plugin"]')).toBeVisible()
    const prevented = await page.evaluate(() => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 })
      document.querySelector('[data-nav="video"]').dispatchEvent(event)
      return event.defaultPrevented
    })
    expect(prevented).toBe(true)
  })

  test('navigation replaces the route; "实时预览" opens the drawer without moving the highlight', async ({ app }) => {
    const { page, open } = app
    await open({ storage: SIGNED_IN })
    const active = page.locator('.nav.active')
    await expect(active).toHaveText('插件工具')
    const length = await page.evaluate(() => history.length)

    await page.getByText('视频教程', { exact: true }).click()
    await expect(page).toHaveURL(/\/video$/)
    await expect(active).toHaveText('视频教程')
    await page.getByText('实时预览', { exact: true }).click()
    await expect(page.locator('.n-drawer')).toBeVisible()
    await expect(active).toHaveText('视频教程')
    await page.keyboard.press('Escape')
    await expect(page.locator('.n-drawer')).toBeHidden()
    await expect(page).toHaveURL(/\/video$/)
    await page.getByText('资源导航', { exact: true }).click()
    await expect(page).toHaveURL(/\/resources$/)
    await page.getByText('插件工具', { exact: true }).click()
    await expect(page).toHaveURL(/\/$/)
    expect(await page.evaluate(() => history.length)).toBe(length)

    // The navigation progress bar: 1 px high, accent colour at 25 %.
    const bar = await page.evaluate(() => {
      const holder = document.createElement('div')
      holder.id = 'nprogress'
      holder.innerHTML = '<div class="bar"></div>'
      document.body.append(holder)
      const style = getComputedStyle(holder.firstChild)
      const result = { height: style.height, background: style.backgroundColor }
      holder.remove()
      return result
    })
    expect(bar).toEqual({ height: '1px', background: 'rgba(24, 160, 88, 0.25)' })
  })

  test('paths match whatever their letter case', async ({ app }) => {
    const { page, open } = app
    await open({ storage: SIGNED_IN, path: '/VIDEO' })
    await expect(page.locator('[data-page="Video"]')).toBeVisible()
  })

  test('menu links open in the default browser through the host', async ({ app }) => {
    const { page, open, host } = app
    await open({ storage: SIGNED_IN })
    for (const label of ['官方网站', '反馈社区']) {
      await page.locator('img[alt="头像"]').hover()
      await page.getByText(label, { exact: true }).click()
      // Let the menu close before pointing at the avatar again.
      await page.mouse.move(400, 300)
      await expect(page.locator('.n-dropdown-menu')).toHaveCount(0)
    }
    await expect.poll(() => host.opened).toEqual(['https://www.orvana.example', 'https://support.orvana.example/community/orvana'])
    expect(page.url()).toMatch(/\/$/)
  })
})
