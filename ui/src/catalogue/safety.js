// Plugin ids and names come from the online service; ids end up in file paths.

const PLAIN_NAME = /^[A-Za-z0-9_][A-Za-z0-9._-]*$/

/** A plugin id that can safely name a file or be searched for in a folder. */
export function isPlainPluginId(id) {
  if (typeof id !== 'string' && typeof id !== 'number') return false
  const text = String(id)
  return text !== '' && !text.includes('/') && !text.includes('\\') && !text.includes('..') && PLAIN_NAME.test(text)
}

/** A folder entry name that stays inside its folder. */
export function isPlainEntryName(name) {
  return typeof name === 'string' && name !== '' && name !== '.' && name !== '..' && !/[/\\]/.test(name)
}

/** Whether `path` lies strictly inside one of the (non-empty) `folders`. */
export function isInsideFolders(path, folders) {
  const p = String(path)
  if (p.split(/[/\\]/).includes('..')) return false
  return folders.some((folder) => {
    if (!folder) return false
    const base = folder.replace(/[/\\]+$/, '')
    return base !== '' && (p.startsWith(base + '/') || p.startsWith(base + '\\')) && p.length > base.length + 1
  })
}
