import axios from 'axios'

// Package downloads: a plain client without the service's headers, time-out or envelope.
const downloadClient = axios.create({ timeout: 0 })

/** GETs `url` as bytes; `onProgress(loaded, total)` follows the download. */
export async function downloadBytes(url, onProgress) {
  const response = await downloadClient.get(url, {
    responseType: 'arraybuffer',
    onDownloadProgress: onProgress ? (e) => onProgress(e.loaded, e.total || 0) : undefined,
  })
  return new Uint8Array(response.data)
}
