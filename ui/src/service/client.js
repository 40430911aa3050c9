import axios from 'axios'
import settings from '@/settings'
import { useAppStore } from '@/stores/app'
import { toast } from '@/ui/feedback'

export const SERVICE_TIMEOUT_MS = 10000
export const NETWORK_ERROR_TEXT = '网络错误了'

/** The one HTTP client of the online service. */
export const serviceClient = axios.create({ baseURL: '', timeout: SERVICE_TIMEOUT_MS })

/** Sign-in headers: `ua` and `token` only when known, `v` always. */
export function serviceHeaders(openid, token) {
  const headers = {}
  if (openid) headers.ua = openid
  if (token) headers.token = token
  headers.v = 4
  return headers
}

serviceClient.interceptors.request.use((config) => {
  const app = useAppStore()
  const headers = serviceHeaders(app.openid, app.user?.token)
  for (const [name, value] of Object.entries(headers)) config.headers.set(name, value)
  return config
})

/**
 * Turns an answer into what the caller receives. `null` means the call yielded
 * nothing; `onSignedOut` and `showError` report what the user must see.
 */
export function settleAnswer(status, body, { onSignedOut, showError }) {
  if (status === 200) {
    const state = body && typeof body === 'object' ? body.state : undefined
    if (state === 94) return body.des === null || body.des === undefined ? true : body.des
    if (state === 110) {
      onSignedOut()
      return null
    }
    showError(describe(body && typeof body === 'object' ? body.des : body))
    return null
  }
  showError(NETWORK_ERROR_TEXT)
  return null
}

/** Failures before an answer (transport, time-out, non-2xx): the client's own text. */
export function settleFailure(error, { showError }) {
  showError(error?.message || NETWORK_ERROR_TEXT)
  return null
}

function describe(des) {
  if (typeof des === 'string') return des
  if (des === null || des === undefined) return NETWORK_ERROR_TEXT
  return JSON.stringify(des)
}

function reporters() {
  return {
    onSignedOut: () => useAppStore().reset(),
    showError: (text) => toast.error(text),
  }
}

async function request(method, path, params) {
  const url = settings.serviceHost + path
  let response
  try {
    response =
      method === 'GET'
        ? await serviceClient.get(url, { params })
        : await serviceClient.post(url, params)
  } catch (error) {
    return settleFailure(error, reporters())
  }
  return settleAnswer(response.status, response.data, reporters())
}

export const getAllPlugins = () => request('GET', '/index/all_plugin')
export const getLoginTicket = () => request('POST', '/index/ticket', { scene_id: 12 })
export const checkLoginTicket = (ticket) => request('GET', '/index/ser', { ticket })
export const getMyCollect = () => request('POST', '/user/mycollect')
export const setCollect = (action, plugin_id) => request('POST', '/user/collect', { action, plugin_id })
export const getPluginDownloadUrl = (plugin_id) => request('POST', '/plugin/dow_url', { plugin_id })
export const getPluginVideoUrl = (plugin_id) => request('POST', '/plugin/video_url', { plugin_id })
export const getVideoList = (catalog_id) => request('POST', '/index/videoList', { catalog_id })
export const getVideoDetail = (id) => request('POST', '/index/videoDetail', { id })
export const getResources = () => request('POST', '/index/resources')
