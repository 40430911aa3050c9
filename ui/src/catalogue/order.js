/** Catalogue order: more stars first, then higher sortrank, then higher id. */
export function compareRecords(a, b) {
  return (
    (Number(b.star) || 0) - (Number(a.star) || 0) ||
    (Number(b.sortrank) || 0) - (Number(a.sortrank) || 0) ||
    (Number(b.id) || 0) - (Number(a.id) || 0)
  )
}

export function sortRecords(records) {
  return [...records].sort(compareRecords)
}

/** Whether any field value, as text (others in their JSON form), contains `text`, ignoring case. */
export function matchesSearch(record, text) {
  const needle = String(text).toLowerCase()
  return Object.values(record).some((value) => {
    if (value === null || value === undefined) return false
    const asText = typeof value === 'string' ? value : JSON.stringify(value)
    return asText.toLowerCase().includes(needle)
  })
}

/**
 * Whether version `a` is newer than `b`: each dot-separated part padded with
 * zeros to five characters, the parts joined, the texts compared.
 */
export function isNewerVersion(a, b) {
  const key = (v) =>
    String(v ?? '')
      .split('.')
      .map((part) => part.padStart(5, '0'))
      .join('')
  const ka = key(a)
  const kb = key(b)
  return ka !== kb && ka > kb
}

/** The next slice of cards: 40 at first, then 20 more per call while any remain. */
export function nextSlice(total, counter) {
  if (counter === 0) return { start: 0, end: Math.min(40, total), counter: 1 }
  if (20 + 20 * counter < total) {
    return { start: 20 * (counter + 1), end: Math.min(20 * (counter + 2), total), counter: counter + 1 }
  }
  return { start: 0, end: 0, counter }
}
