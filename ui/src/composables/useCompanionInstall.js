import { ref } from 'vue'
import settings from '@/settings'
import * as bridge from '@/bridge'
import { downloadBytes } from '@/service/download'
import { useAppStore } from '@/stores/app'
import { usePluginStore } from '@/stores/plugin'
import { toast } from '@/ui/feedback'
import { agentExists, agentSucceeded, runAgent } from './useInstallerAgent'

export const COMPANION_FILE = 'tamsel22.xdx'

// Shared by the availability dialog and the preview panel's link.
const attempted = ref(false)

export function markUsabilityPassed() {
  useAppStore().is_usability = false
  localStorage.setItem('usability', 'true')
}

/** Downloads the companion plugin into the working folder and installs it. */
export async function installCompanion() {
  const plugin = usePluginStore()
  let packagePath
  try {
    if (!plugin.dataPath) throw new Error('工作目录未就绪')
    const bytes = await downloadBytes(settings.downloadHost + '/plugin_img/' + COMPANION_FILE)
    packagePath = await bridge.joinPath(plugin.dataPath, COMPANION_FILE)
    await bridge.fs.writeFile(packagePath, bytes)
  } catch (error) {
    console.error('下载插件失败', error?.message || error)
    return
  }
  attempted.value = true
  if (!(await agentExists())) {
    await openWithDefault(packagePath)
    return
  }
  let result
  try {
    result = await runAgent('install', packagePath)
  } catch (error) {
    console.error('Failed to run cmd:', error)
    await openWithDefault(packagePath)
    return
  }
  if (agentSucceeded(result)) {
    toast.success('已安装完成，您的设备已正常安装XD插件！')
    markUsabilityPassed()
  } else {
    await openWithDefault(packagePath)
  }
}

async function openWithDefault(path) {
  try {
    await bridge.openExternal(path)
  } catch (error) {
    console.error('打开插件文件失败', error)
  }
}

export function useCompanionInstall() {
  return { attempted, installCompanion, markUsabilityPassed }
}
