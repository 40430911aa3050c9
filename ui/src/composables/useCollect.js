import { getMyCollect } from '@/service/client'
import { parseCollect, readRecord, writeRecord } from '@/catalogue/storage'

/** Loads the user's favourites and flags their stored catalogue records. */
export async function loadCollect() {
  const result = await getMyCollect()
  if (!result || typeof result !== 'object') return
  const { state, data } = result
  if (state !== 2 || typeof data !== 'string' || data.length <= 3) return
  localStorage.setItem('collect', data)
  for (const id of parseCollect(data)) {
    const record = readRecord(id)
    if (!record) continue
    record.i_star = true
    writeRecord(record)
  }
}
