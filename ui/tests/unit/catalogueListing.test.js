import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { installHostDouble } from './hostBridge'
import { useCatalogue } from '@/composables/useCatalogue'
import { usePluginStore } from '@/stores/plugin'

const XD = '/xd/plugins'

let host
beforeEach(async () => {
  setActivePinia(createPinia())
  localStorage.clear()
  host = await installHostDouble()
  const plugin = usePluginStore()
  plugin.uxpPath = '/uxp'
  plugin.pluginPath = XD
  localStorage.setItem('a', JSON.stringify({ id: 1, plugin_id: 'a', description: 'needs a VPN', star: 1, category: 0 }))
  localStorage.setItem('b', JSON.stringify({ id: 2, plugin_id: 'b', description: 'plain', star: 2, category: 3 }))
  localStorage.setItem('collect', '[b]')
  await host.write(XD + '/b/manifest.json', JSON.stringify({ id: 'b', version: '0.9' }))
})
afterEach(() => host.dispose())

describe('catalogue listings', () => {
  it('a search typed while the installed tab is still scanning keeps its results', async () => {
    const page = useCatalogue()
    const scanning = page.showInstalled()
    page.search.value = 'vpn'
    page.searchCatalogue()
    await scanning
    expect(page.list.value.map((r) => r.plugin_id)).toEqual(['a'])
    expect(page.tab.value).toBe(9)
  })

  it('the installed tab lists scanned plugins with their versions stored', async () => {
    const page = useCatalogue()
    await page.showInstalled()
    expect(page.list.value.map((r) => [r.plugin_id, r.localV])).toEqual([['b', '0.9']])
    expect(JSON.parse(localStorage.getItem('b')).localV).toBe('0.9')
  })

  it('a single favourite without "][" is one id', () => {
    const page = useCatalogue()
    page.showFavourites()
    expect(page.list.value.map((r) => r.plugin_id)).toEqual(['b'])
    localStorage.removeItem('collect')
    page.showFavourites()
    expect(page.list.value).toEqual([])
  })

  it('clearing the search returns to the recommended tab', async () => {
    const page = useCatalogue()
    await page.showCategory(6)
    expect(page.list.value.map((r) => r.plugin_id)).toEqual(['b', 'a'])
    page.search.value = ''
    await page.searchCatalogue()
    expect(page.tab.value).toBe(0)
    expect(page.list.value.map((r) => r.plugin_id)).toEqual(['a'])
  })
})
