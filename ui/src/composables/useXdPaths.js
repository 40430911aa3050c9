import * as bridge from '@/bridge'
import { usePluginStore } from '@/stores/plugin'
import { useAppStore } from '@/stores/app'
import { toast } from '@/ui/feedback'

// Adobe XD package folders on Windows, in the order tried, with their error codes.
export const WINDOWS_XD_PACKAGES = [
  { name: 'Adobe.CC.XD_adky2gkssdxte', code: 2 },
  { name: 'Adobe.XD_pc75e8sa7ep4e', code: 3 },
]

/** Fills dataPath, uxpPath and pluginPath of the plugin store. */
export async function resolveXdPaths() {
  const app = useAppStore()
  const plugin = usePluginStore()
  if (app.osType === 'Windows_NT') return resolveWindows(plugin)
  return resolveMac(plugin)
}

async function resolveMac(plugin) {
  const [appData, userData] = await Promise.all([bridge.appDataDir(), bridge.dataDir()])
  plugin.dataPath = await bridge.joinPath(appData, 'xdx')
  plugin.uxpPath = await bridge.joinPath(userData, 'Adobe', 'UXP', 'Plugins', 'External')
  plugin.pluginPath = await bridge.joinPath(userData, 'Adobe', 'Adobe XD', 'plugins')
  try {
    if (!(await bridge.fs.exists(plugin.dataPath))) await bridge.fs.mkdir(plugin.dataPath)
  } catch (error) {
    console.error('创建工作目录失败', error)
    toast.error('Adobe XD版本异常-1，建议联系客服')
  }
}

async function resolveWindows(plugin) {
  const [userData, localData] = await Promise.all([bridge.dataDir(), bridge.localDataDir()])
  plugin.uxpPath = await bridge.joinPath(userData, 'Adobe', 'UXP', 'Plugins', 'External')
  let found = null
  for (const candidate of WINDOWS_XD_PACKAGES) {
    const folder = await bridge.joinPath(localData, 'Packages', candidate.name)
    if (await bridge.fs.exists(folder)) {
      found = { folder, code: candidate.code }
      break
    }
  }
  if (!found) {
    toast.error('XD版本异常-4，建议联系客服')
    return
  }
  try {
    const working = await bridge.joinPath(found.folder, 'xdx')
    await bridge.fs.mkdir(working)
    plugin.dataPath = working
    plugin.pluginPath = await bridge.joinPath(found.folder, 'LocalState', 'plugins')
  } catch (error) {
    console.error('创建工作目录失败', error)
    toast.error('XD版本异常-' + found.code + '，建议联系客服')
  }
}
