// Catalogue records live in local storage, one JSON text per plugin id.

const RECORD_PREFIX = '{"id"'

export function readRecord(pluginId) {
  const text = localStorage.getItem(String(pluginId))
  if (text === null || !text.startsWith(RECORD_PREFIX)) return null
  try {
    return JSON.parse(text)
  } catch {
    return null
  }
}

export function writeRecord(record) {
  localStorage.setItem(String(record.plugin_id), JSON.stringify(record))
}

/** Every stored catalogue record, in local-storage order. */
export function allRecords() {
  const records = []
  for (let i = 0; i < localStorage.length; i++) {
    const text = localStorage.getItem(localStorage.key(i))
    if (text === null || !text.startsWith(RECORD_PREFIX)) continue
    try {
      records.push(JSON.parse(text))
    } catch {
      // a damaged entry is skipped; the next start replaces it
    }
  }
  return records
}

/** Plugin ids of a favourites text such as "[12][57][301]". */
export function parseCollect(text) {
  if (typeof text !== 'string' || text.length < 2) return []
  const inner = text.slice(1, -1)
  if (inner === '') return []
  return inner.split('][')
}
