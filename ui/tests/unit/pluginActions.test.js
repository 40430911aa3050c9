import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { installHostDouble } from './hostBridge'

vi.mock('@/ui/feedback', () => ({ toast: { error: vi.fn(), success: vi.fn(), warning: vi.fn(), info: vi.fn() }, dialog: vi.fn() }))
vi.mock('@/service/client', () => ({ setCollect: vi.fn(), getPluginDownloadUrl: vi.fn(), getPluginVideoUrl: vi.fn() }))

const { setCollect } = await import('@/service/client')
const { usePluginList, cleanDataFolder } = await import('@/composables/usePluginActions')
const { scanInstalled } = await import('@/catalogue/scan')
const { usePluginStore } = await import('@/stores/plugin')

const UXP = '/Users/designer/Library/Application Support/Adobe/UXP/Plugins/External'
const XD = '/Users/designer/Library/Application Support/Adobe/Adobe XD/plugins'

let host
beforeEach(async () => {
  setActivePinia(createPinia())
  localStorage.clear()
  host = await installHostDouble()
})
afterEach(() => host.dispose())

describe('scanInstalled', () => {
  it('reads manifests of sub-folders, UXP first, skipping bad manifests and files', async () => {
    await host.write(UXP + '/p1_1/manifest.json', JSON.stringify({ id: 'p1', version: '1.0.0' }))
    await host.write(UXP + '/broken/manifest.json', '{ not json')
    await host.write(UXP + '/array/manifest.json', '[1, 2]')
    await host.write(UXP + '/nomanifest/readme.txt', 'x')
    await host.write(UXP + '/loose-file.json', JSON.stringify({ id: 'zz', version: '9' }))
    await host.write(XD + '/p2/manifest.json', JSON.stringify({ name: 'Two', id: 'p2', version: '2.1' }))
    const found = await scanInstalled(UXP, XD)
    expect(found).toEqual([
      { id: 'p1', version: '1.0.0' },
      { id: 'p2', version: '2.1' },
    ])
  })

  it('a missing or empty folder text finds nothing and fails nothing', async () => {
    await host.write(XD + '/p2/manifest.json', JSON.stringify({ id: 'p2', version: '2.1' }))
    expect(await scanInstalled('', XD)).toEqual([{ id: 'p2', version: '2.1' }])
    expect(await scanInstalled(UXP, '/nowhere')).toEqual([])
  })
})

describe('toggleFavourite', () => {
  const store = (id, extra = {}) => localStorage.setItem(id, JSON.stringify({ id: 1, plugin_id: id, ...extra }))

  it.each([
    { name: 'on, with no "collect" yet', before: null, starred: false, action: 'collect', after: '[p7]' },
    { name: 'on, appended', before: '[p1]', starred: false, action: 'collect', after: '[p1][p7]' },
    { name: 'off, removes exactly its mark', before: '[p1][p7][p70]', starred: true, action: 'cancel', after: '[p1][p70]' },
  ])('$name', async ({ before, starred, action, after }) => {
    if (before !== null) localStorage.setItem('collect', before)
    store('p7', { i_star: starred })
    vi.mocked(setCollect).mockResolvedValue({ state: 2 })
    const list = usePluginList([JSON.parse(localStorage.getItem('p7'))])
    list.loadMore()
    await list.toggleFavourite(list.shown.value[0])
    expect(setCollect).toHaveBeenLastCalledWith(action, 'p7')
    expect(localStorage.getItem('collect')).toBe(after)
    expect(JSON.parse(localStorage.getItem('p7')).i_star).toBe(!starred)
    expect(list.shown.value[0].i_star).toBe(!starred)
  })

  it('a refusal changes nothing', async () => {
    localStorage.setItem('collect', '[p1]')
    store('p7')
    vi.mocked(setCollect).mockResolvedValue({ state: 1, des: '稍后再试' })
    const list = usePluginList([JSON.parse(localStorage.getItem('p7'))])
    list.loadMore()
    await list.toggleFavourite(list.shown.value[0])
    expect(localStorage.getItem('collect')).toBe('[p1]')
    expect(JSON.parse(localStorage.getItem('p7')).i_star).toBeUndefined()
  })
})

describe('cleanDataFolder', () => {
  it('empties the working folder and nothing else', async () => {
    const data = '/Users/designer/Library/Application Support/com.tamsel.orvana/xdx'
    usePluginStore().dataPath = data
    await host.write(data + '/a.xdx', 'a')
    await host.write(data + '/sub/b.xdx', 'b')
    await host.write('/Users/designer/Library/Application Support/com.tamsel.orvana/keep.txt', 'k')
    await cleanDataFolder()
    await vi.waitFor(async () => expect(await host.exists(data + '/sub')).toBe(false))
    expect(await host.exists(data + '/a.xdx')).toBe(false)
    expect(await host.exists(data)).toBe(true)
    expect(await host.exists('/Users/designer/Library/Application Support/com.tamsel.orvana/keep.txt')).toBe(true)
  })

  it('with no working folder it lists and deletes nothing', async () => {
    usePluginStore().dataPath = ''
    await host.write('/keep.txt', 'k')
    await cleanDataFolder()
    expect(host.calls.filter((c) => c.name === 'fs')).toEqual([])
    expect(await host.exists('/keep.txt')).toBe(true)
  })
})

describe('card list loadMore', () => {
  it('45 records show 40, then 45, then 45', () => {
    const records = Array.from({ length: 45 }, (_, i) => ({ id: i, plugin_id: 'p' + i }))
    const list = usePluginList(records)
    const counts = []
    for (let i = 0; i < 3; i++) {
      list.loadMore()
      counts.push(list.shown.value.length)
    }
    expect(counts).toEqual([40, 45, 45])
    expect(list.shown.value.map((r) => r.plugin_id)).toEqual(records.map((r) => r.plugin_id))
    // Cards carry copies: changing one leaves the page's records alone.
    list.shown.value[0].i_star = true
    expect(records[0].i_star).toBeUndefined()
  })
})
