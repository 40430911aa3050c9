import { beforeEach, describe, expect, it, vi } from 'vitest'

vi.mock('@/service/client', () => ({ getMyCollect: vi.fn() }))
const { getMyCollect } = await import('@/service/client')
const { loadCollect } = await import('@/composables/useCollect')

const record = (plugin_id, extra = {}) => JSON.stringify({ id: 1, plugin_id, name: plugin_id, ...extra })
const starred = (id) => JSON.parse(localStorage.getItem(id)).i_star === true

describe('loadCollect', () => {
  beforeEach(() => {
    localStorage.clear()
    for (const id of ['7', '8', '9']) localStorage.setItem(id, record(id))
    localStorage.setItem('collect', '[old]')
  })

  it.each([
    ['[]', { state: 2, data: '[]' }],
    ['[7]', { state: 2, data: '[7]' }],
    ['a failed state', { state: 1, data: '[7][8]' }],
    ['no text', { state: 2, data: null }],
    ['no result', null],
  ])('ignores %s', async (_, answer) => {
    vi.mocked(getMyCollect).mockResolvedValue(answer)
    await loadCollect()
    expect(localStorage.getItem('collect')).toBe('[old]')
    expect(['7', '8', '9'].map(starred)).toEqual([false, false, false])
  })

  it('[7][8] flags both records and stores the text', async () => {
    vi.mocked(getMyCollect).mockResolvedValue({ state: 2, data: '[7][8]' })
    await loadCollect()
    expect(localStorage.getItem('collect')).toBe('[7][8]')
    expect(['7', '8', '9'].map(starred)).toEqual([true, true, false])
    expect(JSON.parse(localStorage.getItem('7')).name).toBe('7')
  })

  it('skips ids without a stored record and flags the rest', async () => {
    vi.mocked(getMyCollect).mockResolvedValue({ state: 2, data: '[42][9][collect]' })
    await loadCollect()
    expect(localStorage.getItem('42')).toBeNull()
    expect(starred('9')).toBe(true)
    // "collect" itself is not a catalogue record and stays the favourites text.
    expect(localStorage.getItem('collect')).toBe('[42][9][collect]')
  })
})
