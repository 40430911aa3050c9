import { ref } from 'vue'
import { usePluginStore } from '@/stores/plugin'
import { allRecords, parseCollect, readRecord, writeRecord } from '@/catalogue/storage'
import { matchesSearch, sortRecords } from '@/catalogue/order'
import { scanInstalled } from '@/catalogue/scan'

export const TAB_ALL = 6
export const TAB_RECOMMENDED = 0
export const TAB_FAVOURITES = 8
export const TAB_INSTALLED = 9
export const READY_RECORDS = 200
export const READY_RETRY_MS = 500

/** The catalogue page: tabs, search and the list handed to the card list. */
export function useCatalogue() {
  const plugin = usePluginStore()
  const tab = ref(-1)
  const search = ref('')
  const list = ref([])
  const listKey = ref(0)
  let retryTimer = null
  // Listings that wait for a folder scan must not replace a listing asked for later.
  let latest = 0

  function hand(records) {
    list.value = records
    listKey.value = Math.random()
  }

  /** Records the installed versions found in Adobe XD's folders; returns the stored records. */
  async function refreshInstalled() {
    // A plugin present in both folders is listed once, with the version found last.
    const installed = new Map()
    for (const { id, version } of await scanInstalled(plugin.uxpPath, plugin.pluginPath)) {
      const record = readRecord(id)
      if (!record) continue
      record.localV = version
      writeRecord(record)
      installed.set(String(record.plugin_id), record)
    }
    return [...installed.values()]
  }

  async function showCategory(n) {
    const asked = ++latest
    await refreshInstalled()
    if (asked !== latest) return
    tab.value = n
    const chosen = allRecords().filter((r) => n === TAB_ALL || r.category === n)
    hand(sortRecords(chosen))
  }

  function showFavourites() {
    latest++
    tab.value = TAB_FAVOURITES
    const text = localStorage.getItem('collect')
    if (text === null) return hand([])
    const inner = text.slice(1, -1)
    const ids = inner.includes(']') ? parseCollect(text) : [inner]
    hand(sortRecords(ids.map(readRecord).filter(Boolean)))
  }

  async function showInstalled() {
    const asked = ++latest
    tab.value = TAB_INSTALLED
    const installed = await refreshInstalled()
    if (asked !== latest) return
    hand(sortRecords(installed))
  }

  function searchCatalogue() {
    const text = search.value ?? ''
    if (text === '') return showCategory(TAB_RECOMMENDED)
    latest++
    hand(allRecords().filter((r) => matchesSearch(r, text)))
  }

  function isReady() {
    return localStorage.length > READY_RECORDS && Boolean(plugin.uxpPath) && Boolean(plugin.pluginPath)
  }

  function start() {
    stop()
    if (isReady()) {
      showCategory(TAB_RECOMMENDED)
      return
    }
    retryTimer = setTimeout(start, READY_RETRY_MS)
  }

  function stop() {
    if (retryTimer !== null) clearTimeout(retryTimer)
    retryTimer = null
  }

  return { tab, search, list, listKey, start, stop, showCategory, showFavourites, showInstalled, searchCatalogue }
}
