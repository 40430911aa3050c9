import { reactive, ref } from 'vue'
import * as bridge from '@/bridge'
import settings from '@/settings'
import { getPluginDownloadUrl, getPluginVideoUrl, setCollect } from '@/service/client'
import { downloadBytes } from '@/service/download'
import { readRecord, writeRecord } from '@/catalogue/storage'
import { isInsideFolders, isPlainEntryName, isPlainPluginId } from '@/catalogue/safety'
import { nextSlice } from '@/catalogue/order'
import { usePluginStore } from '@/stores/plugin'
import { toast } from '@/ui/feedback'
import { agentExists, agentSucceeded, runAgent } from './useInstallerAgent'

export const BAD_ID_TEXT = '插件标识无效，已停止操作'

export function pluginPicture(pluginId) {
  return isPlainPluginId(pluginId) ? settings.downloadHost + '/plugin_img/' + pluginId + '.png' : '/img/logo.png'
}

/** Refuses, with an error toast, an id that must not reach a file path. */
export function checkPluginId(pluginId) {
  if (isPlainPluginId(pluginId)) return true
  toast.error(BAD_ID_TEXT)
  return false
}

/** Percentage of a download, two decimals of the ratio. */
export function downloadPercent(loaded, total) {
  if (!total) return 0
  return Math.round(Number((loaded / total).toFixed(2)) * 100)
}

/**
 * The folder of an installed plugin: the last entry whose name contains the id,
 * looked for in Adobe XD's folder, then in the UXP folder. Null when none.
 */
export async function findPluginFolder(pluginId) {
  const plugin = usePluginStore()
  let found = null
  for (const [folder, label] of [[plugin.pluginPath, 'plugin'], [plugin.uxpPath, 'uxp']]) {
    try {
      if (!folder || !(await bridge.fs.exists(folder))) continue
      for (const entry of await bridge.fs.readDir(folder)) {
        if (isPlainEntryName(entry.name) && entry.name.includes(pluginId)) {
          found = { path: await bridge.joinPath(folder, entry.name), isDirectory: entry.isDirectory }
        }
      }
    } catch (error) {
      console.error('无权访问' + label, error)
    }
  }
  return found
}

async function removeInside(target, folders) {
  if (!isInsideFolders(target.path, folders)) {
    console.error('拒绝删除目录之外的路径', target.path)
    return
  }
  await bridge.fs.remove(target.path, Boolean(target.isDirectory))
}

/** Deletes everything inside the working folder; nothing at all while it is unknown. */
export async function cleanDataFolder() {
  const { dataPath } = usePluginStore()
  if (!dataPath) return
  let entries
  try {
    entries = await bridge.fs.readDir(dataPath)
  } catch (error) {
    console.error('读取工作目录失败', error)
    return
  }
  for (const entry of entries) {
    if (!isPlainEntryName(entry.name)) continue
    bridge
      .joinPath(dataPath, entry.name)
      .then((path) => removeInside({ path, isDirectory: entry.isDirectory }, [dataPath]))
      .catch((error) => console.error('清理工作目录失败', error))
  }
}

/** State and actions of one card list. */
export function usePluginList(records) {
  const plugin = usePluginStore()
  const shown = ref([])
  const rows = reactive({})
  const busy = ref(false)
  const percent = ref(0)
  let counter = 0

  function loadMore() {
    const slice = nextSlice(records.length, counter)
    counter = slice.counter
    if (slice.end > slice.start) {
      shown.value.push(...records.slice(slice.start, slice.end).map((r) => ({ ...r })))
    }
  }

  const setRow = (record, state) => { rows[record.plugin_id] = state }

  function markInstalled(record) {
    const stored = readRecord(record.plugin_id)
    if (stored) {
      stored.localV = stored.v
      writeRecord(stored)
    }
    record.localV = record.v
    setRow(record, null)
  }

  async function packagePath(pluginId) {
    return bridge.joinPath(plugin.dataPath, pluginId + '.xdx')
  }

  async function openWithDefault(path) {
    await bridge.openExternal(path).catch((error) => console.error('打开插件文件失败', error))
  }

  async function installPlugin(record) {
    if (!checkPluginId(record.plugin_id)) return
    busy.value = true
    percent.value = 0
    setRow(record, 'install')
    const url = await getPluginDownloadUrl(record.plugin_id)
    if (!url || typeof url !== 'string') {
      busy.value = false
      setRow(record, null)
      return
    }
    try {
      if (!plugin.dataPath) throw new Error('工作目录未就绪')
      let total = 0
      const bytes = await downloadBytes(url, (loaded, reported) => {
        if (reported) total = reported
        percent.value = downloadPercent(loaded, total)
      })
      const path = await packagePath(record.plugin_id)
      await bridge.fs.writeFile(path, bytes)
      setRow(record, 'confirm')
      if (!(await agentExists())) {
        await openWithDefault(path)
      } else {
        let result = null
        let ran = true
        try {
          result = await runAgent('install', path)
        } catch (error) {
          ran = false
          console.error('Failed to run cmd:', error)
        }
        if (ran && agentSucceeded(result)) {
          toast.success('已通过极速模式完成安装！')
          markInstalled(record)
        } else {
          await openWithDefault(path)
        }
      }
    } catch (error) {
      console.error('安装插件失败', error?.message || error)
      setRow(record, null)
    }
    busy.value = false
  }

  async function removeFolder(record) {
    const folder = await findPluginFolder(record.plugin_id)
    if (folder) await removeInside(folder, [plugin.pluginPath, plugin.uxpPath])
    // A later action on the same card (an update's installation) keeps its own state.
    const row = rows[record.plugin_id]
    if (!row || row === 'uninstall') setRow(record, 'restart')
  }

  async function uninstallPlugin(record, announce = true) {
    if (!checkPluginId(record.plugin_id)) return
    busy.value = true
    setRow(record, 'uninstall')
    const stored = readRecord(record.plugin_id)
    const name = stored?.name ?? record.name
    const fallBack = () => removeFolder(record).catch((error) => console.error('删除插件目录失败', error))
    if (await agentExists()) {
      try {
        const result = await runAgent('remove', name)
        if (agentSucceeded(result)) {
          if (announce) toast.success('已通过极速模式卸载！')
        } else {
          fallBack()
        }
      } catch (error) {
        console.error('Failed to run cmd:', error)
        fallBack()
      }
    } else {
      fallBack()
    }
    const again = readRecord(record.plugin_id)
    if (again) {
      delete again.localV
      writeRecord(again)
    }
    busy.value = false
    delete record.localV
    if (rows[record.plugin_id] === 'uninstall') setRow(record, null)
  }

  async function updatePlugin(record) {
    await uninstallPlugin(record, false)
    await installPlugin(record)
  }

  async function toggleFavourite(record) {
    const stored = readRecord(record.plugin_id)
    const wasFavourite = Boolean(stored?.i_star)
    const result = await setCollect(wasFavourite ? 'cancel' : 'collect', record.plugin_id)
    if (!result) return
    if (result.state !== 2) {
      toast.error(result.des ?? '操作失败')
      return
    }
    record.i_star = !record.i_star
    if (stored) {
      stored.i_star = !wasFavourite
      writeRecord(stored)
    }
    const mark = '[' + record.plugin_id + ']'
    const collect = localStorage.getItem('collect')
    if (wasFavourite) {
      if (collect !== null) localStorage.setItem('collect', collect.replace(mark, ''))
    } else {
      localStorage.setItem('collect', (collect ?? '') + mark)
    }
  }

  return {
    shown, rows, busy, percent, loadMore,
    installPlugin, uninstallPlugin, updatePlugin, toggleFavourite,
  }
}

/** Opens the video dialog and resolves with the video's address, or null (dialog closed). */
export async function fetchPluginVideo(pluginId) {
  const plugin = usePluginStore()
  plugin.video.visible = true
  const url = await getPluginVideoUrl(pluginId)
  if (!url || typeof url !== 'string') {
    plugin.video.visible = false
    return null
  }
  return url
}
