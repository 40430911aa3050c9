import { onBeforeUnmount, ref } from 'vue'
import * as bridge from '@/bridge'
import { useAppStore } from '@/stores/app'

export const NOTES_SEPARATOR = '__zj__'

/** Release notes, one item per "__zj__"-separated part. */
export function splitNotes(body) {
  return String(body ?? '').split(NOTES_SEPARATOR)
}

/** The calendar date of a "date time" text. */
export function releaseDate(date) {
  return String(date ?? '').split(' ')[0]
}

/** Bytes and percentage (two decimals) after one more chunk. */
export function addChunk(downloaded, chunkLength, contentLength) {
  const bytes = downloaded + (Number(chunkLength) || 0)
  const percent = contentLength ? Math.round((bytes / contentLength) * 10000) / 100 : 0
  return { bytes, percent: Math.min(percent, 100) }
}

/** State and actions of the update dialog; subscriptions end with the dialog. */
export function useUpdate() {
  const app = useAppStore()
  const currentVersion = ref('')
  const face = ref('offer')
  const downloaded = ref(0)
  const percent = ref(0)
  const stops = []

  function keep(promise) {
    promise.then((stop) => stops.push(stop)).catch((error) => console.error('订阅更新事件失败', error))
  }

  bridge.appVersion().then((v) => { currentVersion.value = String(v ?? '') }, (error) => console.error('读取版本失败', error))
  keep(
    bridge.listen('updater://progress', (event) => {
      const data = event.payload
      if (!data || !data.chunkLength) return
      const next = addChunk(downloaded.value, data.chunkLength, data.contentLength)
      downloaded.value = next.bytes
      percent.value = next.percent
    }),
  )

  async function install() {
    downloaded.value = 0
    percent.value = 0
    keep(
      bridge.listen('updater://status', (event) => {
        if (event.payload && event.payload.error) face.value = 'failed'
      }),
    )
    face.value = 'downloading'
    try {
      await bridge.downloadAndInstallUpdate()
    } catch (error) {
      console.error('更新失败', error)
      face.value = 'failed'
      return
    }
    if (face.value === 'failed') return
    await bridge.relaunch().catch((error) => console.error('重启失败', error))
  }

  function close() {
    app.updateVisible = false
  }

  onBeforeUnmount(() => {
    for (const stop of stops) Promise.resolve(stop()).catch(() => {})
  })

  return { currentVersion, face, percent, install, close }
}
