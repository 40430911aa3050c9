import * as bridge from '@/bridge'
import { isPlainEntryName } from './safety'

async function scanFolder(folder, label, found) {
  try {
    if (!folder || !(await bridge.fs.exists(folder))) return
    for (const entry of await bridge.fs.readDir(folder)) {
      if (!entry.isDirectory || !isPlainEntryName(entry.name)) continue
      const manifestPath = await bridge.joinPath(folder, entry.name, 'manifest.json')
      if (!(await bridge.fs.exists(manifestPath))) continue
      let manifest
      try {
        manifest = JSON.parse(await bridge.fs.readTextFile(manifestPath))
      } catch {
        continue
      }
      if (manifest && typeof manifest === 'object' && !Array.isArray(manifest)) {
        found.push({ id: manifest.id, version: manifest.version })
      }
    }
  } catch (error) {
    console.error('访问' + label + '失败', error)
  }
}

/** Installed plugins as (id, version) pairs: the UXP folder first, then Adobe XD's own. */
export async function scanInstalled(uxpPath, pluginPath) {
  const found = []
  await scanFolder(uxpPath, 'uxp', found)
  await scanFolder(pluginPath, 'plugin', found)
  return found
}
