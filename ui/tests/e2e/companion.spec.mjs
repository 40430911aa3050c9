import { readFileSync } from 'node:fs'
import { test, expect, fake, shot, SIGNED_IN } from './fixtures.mjs'
import { USER_DATA } from '../../test-tools/host-double.mjs'

const PACKAGE = USER_DATA + '/com.tamsel.orvana/xdx/tamsel22.xdx'
const AGENT = '/Library/Application Support/Adobe/Adobe Desktop Common/RemoteComponents/UPI/UnifiedPluginInstallerAgent/UnifiedPluginInstallerAgent.app/Contents/MacOS/UnifiedPluginInstallerAgent'
const NOT_CHECKED = { app: SIGNED_IN.app }
const dialog = (page) => page.locator('.usability-dialog')

test.describe('availability check', () => {
  test('the agent reporting success passes the check', async ({ app }) => {
    const { page, host, open } = app
    await host.write(AGENT, '')
    let saved = null
    host.agent = (args) => {
      saved = readFileSync(host.real(args[1]), 'utf8')
      return { code: 1, signal: null, stdout: 'line one\nInstallSuccessfully', stderr: '' }
    }
    await open({ storage: NOT_CHECKED })
    await dialog(page).getByRole('button', { name: '测试' }).click()
    await expect(page.locator('.n-message')).toContainText('已安装完成，您的设备已正常安装XD插件！')
    await expect(dialog(page)).toBeHidden()
    expect(await page.evaluate(() => localStorage.getItem('usability'))).toBe('true')
    expect(JSON.parse(await page.evaluate(() => localStorage.getItem('app'))).is_usability).toBe(false)
    expect(host.calls.find((c) => c.operation === 'execute').args).toEqual({ program: 'upia-mac', args: ['--install', PACKAGE] })
    // The agent got the downloaded package (a later listing may have emptied the working folder since).
    expect(saved).toBe('PK-fake-package:/plugin_img/tamsel22.xdx')
    const [download] = await fake.requests('/plugin_img/tamsel22.xdx')
    expect(download.headers).toEqual({})
  })

  test('without the agent the package opens and "已安装" passes the check', async ({ app }) => {
    const { page, host, open } = app
    await open({ storage: NOT_CHECKED })
    await expect(dialog(page)).not.toContainText('已安装')
    await dialog(page).getByRole('button', { name: '测试' }).click()
    await expect(dialog(page)).toContainText('2.若自动打开Adobe Creative Cloud，请按点击“安装”“确定”完成安装；')
    await expect(dialog(page)).toContainText('或联系QQ800000000并先关闭Orvana')
    await expect.poll(() => host.opened).toEqual([PACKAGE])
    await shot(page, 'availability-attempted')
    await dialog(page).getByText('详细流程和解决办法').click()
    await expect.poll(() => host.opened).toEqual([PACKAGE, 'https://www.orvana.example/help/install'])
    await page.keyboard.press('Escape')
    await expect(dialog(page)).toBeVisible()
    await dialog(page).getByRole('button', { name: '已安装' }).click()
    await expect(dialog(page)).toBeHidden()
    expect(await page.evaluate(() => localStorage.getItem('usability'))).toBe('true')
  })

  test('an agent run without "Successful" (exit code 0) is no success', async ({ app }) => {
    const { page, host, open } = app
    await host.write(AGENT, '')
    host.agent = () => ({ code: 0, signal: null, stdout: 'installed', stderr: '' })
    await open({ storage: NOT_CHECKED })
    await dialog(page).getByRole('button', { name: '测试' }).click()
    await expect.poll(() => host.opened).toEqual([PACKAGE])
    await expect(dialog(page)).toBeVisible()
    expect(await page.evaluate(() => localStorage.getItem('usability'))).toBeNull()
  })

  test('the preview panel link installs the companion plugin', async ({ app }) => {
    const { page, host, open } = app
    await open({ storage: SIGNED_IN })
    await page.getByText('实时预览', { exact: true }).click()
    await page.getByTestId('install-companion').click()
    await expect.poll(() => host.opened).toEqual([PACKAGE])
  })
})
