// The only module that talks to the desktop host (window.__ORVANA__).
// Every function returns a promise; failures reject with the host's text.

function host() {
  const h = window.__ORVANA__
  if (!h) throw new Error('桌面宿主不可用')
  return h
}

export function invoke(command, args) {
  try {
    return Promise.resolve(host().invoke(command, args))
  } catch (e) {
    return Promise.reject(e)
  }
}

export function call(facility, operation, args) {
  try {
    return Promise.resolve(host().call(facility, operation, args))
  } catch (e) {
    return Promise.reject(e)
  }
}

/** Registers a host-event handler; resolves with a function that removes it. */
export async function listen(event, handler) {
  const id = await host().listen(event, handler)
  return () => host().unlisten(id)
}

export function unlisten(id) {
  return host().unlisten(id)
}

// Host commands
export const getLocalIp = () => invoke('get_local_ip')
export const startMergedPdf = (msg) => invoke('start_merged_pdf', { msg })

// Application and system information
export const appVersion = () => call('app', 'getVersion')
export const shellVersion = () => call('app', 'getShellVersion')
export const osType = () => call('os', 'type')
export const osArch = () => call('os', 'arch')

// Opening addresses and files with the system's default handler
export const openExternal = (path) => call('opener', 'open', { path })

// Updater and process
export const checkUpdate = () => call('updater', 'check')
export const downloadAndInstallUpdate = () => call('updater', 'downloadAndInstall')
export const relaunch = () => call('process', 'relaunch')

// Window controls (only used by the Windows title bar; hosts may refuse them)
export const windowControl = (operation) => call('window', operation)

// Per-user folders and paths
export const appDataDir = () => call('path', 'appDataDir')
export const dataDir = () => call('path', 'dataDir')
export const localDataDir = () => call('path', 'localDataDir')
export const joinPath = (...paths) => call('path', 'join', { paths })

// File system
export const fs = {
  exists: (path) => call('fs', 'exists', { path }),
  mkdir: (path) => call('fs', 'mkdir', { path, recursive: true }),
  readDir: (path) => call('fs', 'readDir', { path }),
  readTextFile: (path) => call('fs', 'readTextFile', { path }),
  writeTextFile: (path, contents) => call('fs', 'writeTextFile', { path, contents }),
  writeFile: (path, bytes) => call('fs', 'writeFile', { path, data: bytesToBase64(bytes) }),
  remove: (path, recursive = false) => call('fs', 'remove', { path, recursive }),
}

// Installer-agent commands ("upia-mac" / "upia-win"): an argument list, never a shell string
export const execute = (program, args) => call('shell', 'execute', { program, args })

export function bytesToBase64(bytes) {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes)
  let text = ''
  const step = 0x8000
  for (let i = 0; i < view.length; i += step) {
    text += String.fromCharCode.apply(null, view.subarray(i, i + step))
  }
  return btoa(text)
}
