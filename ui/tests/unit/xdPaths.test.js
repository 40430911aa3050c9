import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { installHostDouble } from './hostBridge'

vi.mock('@/ui/feedback', () => ({ toast: { error: vi.fn(), success: vi.fn(), warning: vi.fn(), info: vi.fn() } }))
const { toast } = await import('@/ui/feedback')
const { resolveXdPaths } = await import('@/composables/useXdPaths')
const { usePluginStore } = await import('@/stores/plugin')
const { useAppStore } = await import('@/stores/app')

const LOCAL = 'C:/Users/designer/AppData/Local/Packages/'
const CC = LOCAL + 'Adobe.CC.XD_adky2gkssdxte'
const STORE = LOCAL + 'Adobe.XD_pc75e8sa7ep4e'
const MAC_SUPPORT = '/Users/designer/Library/Application Support'

let host
async function resolveOn(osType) {
  host.osType = osType
  useAppStore().osType = osType
  await resolveXdPaths()
  return usePluginStore()
}

beforeEach(async () => {
  setActivePinia(createPinia())
  vi.mocked(toast.error).mockClear()
  host = await installHostDouble()
})
afterEach(() => host.dispose())

describe('macOS folders', () => {
  it('creates the working folder once and leaves an existing one alone', async () => {
    const plugin = await resolveOn('Darwin')
    expect(plugin.dataPath).toBe(MAC_SUPPORT + '/com.tamsel.orvana/xdx')
    expect(plugin.uxpPath).toBe(MAC_SUPPORT + '/Adobe/UXP/Plugins/External')
    expect(plugin.pluginPath).toBe(MAC_SUPPORT + '/Adobe/Adobe XD/plugins')
    expect(await host.exists(plugin.dataPath)).toBe(true)
    await host.write(plugin.dataPath + '/kept.xdx', 'k')
    await resolveOn('Darwin')
    expect(await host.exists(plugin.dataPath + '/kept.xdx')).toBe(true)
    expect(toast.error).not.toHaveBeenCalled()
  })

  it('a working folder that cannot be created reports code 1 and keeps the path', async () => {
    await host.write(MAC_SUPPORT + '/com.tamsel.orvana', 'a file where the folder belongs')
    const plugin = await resolveOn('Darwin')
    expect(toast.error).toHaveBeenCalledWith('Adobe XD版本异常-1，建议联系客服')
    expect(plugin.dataPath).toBe(MAC_SUPPORT + '/com.tamsel.orvana/xdx')
  })
})

describe('Windows folders', () => {
  it.each([
    ['the Creative Cloud package', [CC], CC, null],
    ['the Store package', [STORE], STORE, null],
    ['both packages: Creative Cloud wins', [CC, STORE], CC, null],
  ])('%s', async (_, present, chosen) => {
    for (const folder of present) await host.write(folder + '/LocalState/.keep', '')
    const plugin = await resolveOn('Windows_NT')
    expect(plugin.dataPath).toBe(chosen + '/xdx')
    expect(plugin.pluginPath).toBe(chosen + '/LocalState/plugins')
    expect(plugin.uxpPath).toBe('C:/Users/designer/AppData/Roaming/Adobe/UXP/Plugins/External')
    expect(await host.exists(chosen + '/xdx')).toBe(true)
    expect(toast.error).not.toHaveBeenCalled()
  })

  it.each([
    [CC, '2'],
    [STORE, '3'],
  ])('a working folder that cannot be created inside %s reports its code', async (folder, code) => {
    await host.write(folder + '/xdx', 'a file where the folder belongs')
    const plugin = await resolveOn('Windows_NT')
    expect(toast.error).toHaveBeenCalledWith('XD版本异常-' + code + '，建议联系客服')
    expect(plugin.dataPath).toBe('')
    expect(plugin.pluginPath).toBe('')
  })

  it('no Adobe XD package reports code 4; only the UXP folder is known', async () => {
    const plugin = await resolveOn('Windows_NT')
    expect(toast.error).toHaveBeenCalledWith('XD版本异常-4，建议联系客服')
    expect([plugin.dataPath, plugin.pluginPath]).toEqual(['', ''])
    expect(plugin.uxpPath).toBe('C:/Users/designer/AppData/Roaming/Adobe/UXP/Plugins/External')
  })
})
