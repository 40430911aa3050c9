import { describe, expect, it } from 'vitest'
import { isNewerVersion, matchesSearch, nextSlice, sortRecords } from '@/catalogue/order'
import { isInsideFolders, isPlainPluginId } from '@/catalogue/safety'

describe('isNewerVersion', () => {
  it.each([
    ['1.2.10', '1.2.9', true],
    ['1.2.9', '1.2.10', false],
    ['2.0', '2.0', false],
    ['1.2.0', '1.2', true],
    ['1.2', '1.2.0', false],
    ['1.10', '1.9', true],
    [2, '1.9.9', true],
    ['1.0.0', 1, true],
    ['0.9', '1.0', false],
  ])('%s against %s is %s', (a, b, expected) => {
    expect(isNewerVersion(a, b)).toBe(expected)
  })
})

describe('sort order', () => {
  it('stars, then sortrank, then id, all descending', () => {
    const records = [
      { id: 1, star: 3, sortrank: 1 },
      { id: 2, star: 5, sortrank: 0 },
      { id: 3, star: 3, sortrank: 4 },
      { id: 4, star: 3, sortrank: 1 },
      { id: 5, star: 1, sortrank: 9 },
    ]
    expect(sortRecords(records).map((r) => r.id)).toEqual([2, 3, 4, 1, 5])
    expect(records.map((r) => r.id)).toEqual([1, 2, 3, 4, 5])
  })
})

describe('search', () => {
  const withText = { id: 1, plugin_id: 'a', description: '需要 vpn 才能用', vpn: false, tutorial: null }
  const withFlag = { id: 2, plugin_id: 'b', description: '普通插件', vpn: true }
  const plain = { id: 3, plugin_id: 'c', description: '普通插件', vpn: false }

  it('"VPN" matches values in any letter case but never field names', () => {
    expect([withText, withFlag, plain].filter((r) => matchesSearch(r, 'VPN')).map((r) => r.id)).toEqual([1])
  })

  it('"true" matches flags in their JSON form', () => {
    expect([withText, withFlag, plain].filter((r) => matchesSearch(r, 'true')).map((r) => r.id)).toEqual([2])
  })

  it('null values are skipped, numbers are searched as text', () => {
    expect(matchesSearch(withText, 'null')).toBe(false)
    expect(matchesSearch({ id: 301 }, '30')).toBe(true)
  })
})

describe('loadMore slices', () => {
  function shownAfter(total, calls) {
    let counter = 0
    let shown = 0
    const seen = []
    for (let i = 0; i < calls; i++) {
      const s = nextSlice(total, counter)
      counter = s.counter
      shown += s.end - s.start
      seen.push(shown)
    }
    return seen
  }

  it('45 records: 40, then 45, then 45', () => {
    expect(shownAfter(45, 3)).toEqual([40, 45, 45])
  })

  it('100 records: 40, 60, 80, 100, 100', () => {
    expect(shownAfter(100, 5)).toEqual([40, 60, 80, 100, 100])
  })

  it('10 records: 10, then nothing more', () => {
    expect(shownAfter(10, 2)).toEqual([10, 10])
  })
})

describe('plugin ids and folders', () => {
  it.each([
    ['orv0001', true],
    ['5f3a9c1e', true],
    ['com.maker.tool', true],
    ['', false],
    ['..', false],
    ['a/../b', false],
    ['a/b', false],
    ['a\\b', false],
    ['x..y', false],
    ['name with space', false],
    [null, false],
  ])('%j is a plain id: %s', (id, ok) => {
    expect(isPlainPluginId(id)).toBe(ok)
  })

  it.each([
    ['/data/xdx/a.xdx', ['/data/xdx'], true],
    ['/data/xdx', ['/data/xdx'], false],
    ['/data/xdxother/a', ['/data/xdx'], false],
    ['/data/xdx/../etc', ['/data/xdx'], false],
    ['/anything', [''], false],
    ['C:\\XD\\plugins\\p1', ['C:\\XD\\plugins'], true],
  ])('%s inside %j: %s', (path, folders, ok) => {
    expect(isInsideFolders(path, folders)).toBe(ok)
  })
})
