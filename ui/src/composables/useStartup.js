import QRCode from 'qrcode'
import * as bridge from '@/bridge'
import { getAllPlugins } from '@/service/client'
import { writeRecord } from '@/catalogue/storage'
import { useAppStore } from '@/stores/app'
import { resolveXdPaths } from './useXdPaths'
import { loadCollect } from './useCollect'

export const PREVIEW_PORT = 31028

/** Host events, registered before the start-up sequence runs. */
export function listenToHost({ connected }) {
  const app = useAppStore()
  const report = (name) => (error) => console.error('监听' + name + '失败', error)
  bridge.listen('pluginConnect', (e) => { connected.value = e.payload === true }).catch(report('pluginConnect'))
  bridge.listen('show_about', () => { app.aboutVisible = true }).catch(report('show_about'))
  bridge
    .listen('pdf_before_check', (e) => {
      bridge.startMergedPdf(e.payload).catch((error) => console.error('PDF导出失败', error))
    })
    .catch(report('pdf_before_check'))
}

function suppressContextMenu(event) {
  event.preventDefault()
}

/** Start-up steps 1 to 7; steps 4, 6 and 7 run on without being awaited. */
export async function runStartup({ qrImages }) {
  const app = useAppStore()
  try {
    app.osType = String(await bridge.osType())
  } catch (error) {
    console.error('读取系统类型失败', error)
  }
  document.addEventListener('contextmenu', suppressContextMenu)
  await checkForUpdate()
  resolveXdPaths().catch((error) => console.error('解析XD目录失败', error))
  await preloadCatalogue()
  restoreSignIn()
  buildPreviewQrCodes(qrImages).catch((error) => console.error('生成预览二维码失败', error))
}

export async function checkForUpdate() {
  const app = useAppStore()
  try {
    const update = await bridge.checkUpdate()
    if (update && update.version && update.date && update.body) {
      app.updateInfo = { version: String(update.version), date: String(update.date), body: String(update.body) }
      app.updateVisible = true
    }
  } catch (error) {
    console.error('检查更新失败', error)
  }
}

export async function preloadCatalogue() {
  const records = await getAllPlugins()
  if (!Array.isArray(records)) return
  for (const record of records) {
    if (record && record.plugin_id !== undefined && record.plugin_id !== null) writeRecord(record)
  }
}

export function restoreSignIn() {
  const app = useAppStore()
  if (!app.openid) {
    app.loginVisible = true
  } else if (localStorage.getItem('usability') === 'true') {
    loadCollect()
  } else {
    app.is_usability = true
  }
}

export function previewAddress(ip) {
  return 'http://' + ip + ':' + PREVIEW_PORT
}

/** One QR code per local address, in the order the host lists them. */
export async function buildPreviewQrCodes(qrImages) {
  const addresses = await bridge.getLocalIp()
  if (!Array.isArray(addresses)) return
  for (const ip of addresses) {
    qrImages.value.push(await QRCode.toDataURL(previewAddress(ip)))
  }
}
