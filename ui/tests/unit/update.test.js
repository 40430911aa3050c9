import { describe, expect, it } from 'vitest'
import { addChunk, releaseDate, splitNotes } from '@/composables/useUpdate'
import { sanitizeHtml } from '@/ui/sanitize'

describe('release notes', () => {
  it.each([
    ['修复问题__zj__新增功能__zj__优化速度', ['修复问题', '新增功能', '优化速度']],
    ['只有一条说明', ['只有一条说明']],
    ['a__zj__', ['a', '']],
  ])('%j', (body, items) => {
    expect(splitNotes(body)).toEqual(items)
  })

  it.each([
    ['2026-12-01 10:20:30', '2026-12-01'],
    ['2026-12-01', '2026-12-01'],
    ['2026-12-01T10:20:30Z extra', '2026-12-01T10:20:30Z'],
  ])('date %j shows %j', (date, shown) => {
    expect(releaseDate(date)).toBe(shown)
  })
})

describe('download progress', () => {
  it('chunks of 40, 30 and 30 of 100 give 40, 70 and 100 %', () => {
    let bytes = 0
    const seen = []
    for (const chunk of [40, 30, 30]) {
      const next = addChunk(bytes, chunk, 100)
      bytes = next.bytes
      seen.push(next.percent)
    }
    expect(seen).toEqual([40, 70, 100])
  })

  it('keeps two decimals', () => {
    expect(addChunk(0, 1, 3).percent).toBe(33.33)
    expect(addChunk(0, 2, 3).percent).toBe(66.67)
  })

  it('an unknown total gives 0 %', () => {
    expect(addChunk(0, 10, 0)).toEqual({ bytes: 10, percent: 0 })
  })
})

describe('rich text', () => {
  it('drops scripts and event handlers and keeps links and text', () => {
    const html = sanitizeHtml('<p onclick="x()">步骤</p><script>alert(1)</script><img src="a.png" onerror="alert(2)"><a href="https://a.example/">链接</a><a href="javascript:alert(3)">坏</a>')
    expect(html).not.toMatch(/script|onerror|onclick|javascript:/i)
    expect(html).toContain('<p>步骤</p>')
    expect(html).toContain('<a href="https://a.example/">链接</a>')
  })
})
