import { h, ref } from 'vue'
import { NInput } from 'naive-ui'
import * as bridge from '@/bridge'
import { dialog, toast } from '@/ui/feedback'
import { checkPluginId, findPluginFolder } from './usePluginActions'

const NOT_XD_MANIFEST = '该插件不符合XD规范，请联系该插件的原开发者'

async function readManifest(path) {
  try {
    const value = JSON.parse(await bridge.fs.readTextFile(path))
    return value && typeof value === 'object' && !Array.isArray(value) ? value : null
  } catch {
    return null
  }
}

/** Changes the name under which Adobe XD shows an installed plugin. */
export async function renamePlugin(pluginId) {
  if (!checkPluginId(pluginId)) return
  const folder = await findPluginFolder(pluginId)
  if (!folder) {
    toast.warning('该插件可能没有安装')
    return
  }
  const manifestPath = await bridge.joinPath(folder.path, 'manifest.json')
  const manifest = await readManifest(manifestPath)
  if (!manifest) {
    toast.warning(NOT_XD_MANIFEST)
    return
  }
  const entered = ref('')
  let settled = false
  const unchanged = () => {
    if (settled) return
    settled = true
    toast.info('未修改')
  }
  dialog().create({
    title: '自定义插件显示名称',
    class: 'rename-dialog',
    content: () =>
      h('div', [
        h('p', { style: 'margin: 0 0 0.5rem' }, '当前显示名称：' + (manifest.name ?? '')),
        h(NInput, {
          value: entered.value,
          placeholder: '请输入新的插件显示名称',
          'onUpdate:value': (v) => { entered.value = v },
        }),
      ]),
    positiveText: '修改',
    negativeText: '取消',
    maskClosable: true,
    onPositiveClick: async () => {
      const name = entered.value
      // A blank name would leave Adobe XD a plugin without a name.
      if (name.trim() === '') return unchanged()
      settled = true
      const current = await readManifest(manifestPath)
      if (!current) {
        toast.error(NOT_XD_MANIFEST)
        return
      }
      current.name = name
      try {
        await bridge.fs.writeTextFile(manifestPath, JSON.stringify(current))
        toast.success('插件在XD中显示的名称修改为【' + name + '】，重启XD可见')
      } catch (error) {
        console.error('写入插件清单失败', error)
        toast.error('修改失败：' + (error?.message ?? error))
      }
    },
    onNegativeClick: unchanged,
    onClose: unchanged,
    onMaskClick: unchanged,
    onEsc: unchanged,
  })
}
