import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createApp, nextTick } from 'vue'
import piniaPluginPersistedstate from 'pinia-plugin-persistedstate'
import { useAppStore } from '@/stores/app'

function freshPinia() {
  const pinia = createPinia()
  pinia.use(piniaPluginPersistedstate)
  createApp({}).use(pinia)
  setActivePinia(pinia)
  return pinia
}

describe('store "app" persistence', () => {
  beforeEach(() => localStorage.clear())

  it('writes only the persisted fields under "app"', async () => {
    freshPinia()
    const app = useAppStore()
    app.openid = 'o-1'
    app.user = { token: 't-1' }
    app.userImg = 'https://img/a.png'
    app.is_usability = true
    app.osType = 'Darwin'
    app.loginVisible = true
    app.aboutVisible = true
    app.updateVisible = true
    app.updateInfo = { version: '5', date: 'd', body: 'b' }
    await nextTick()
    expect(JSON.parse(localStorage.getItem('app'))).toEqual({
      openid: 'o-1',
      user: { token: 't-1' },
      userImg: 'https://img/a.png',
      is_usability: true,
    })
  })

  it('merges the stored text into the initial state on creation', () => {
    localStorage.setItem(
      'app',
      JSON.stringify({ openid: 'o-2', user: { token: 't-2' }, is_usability: true, loginVisible: true, osType: 'X' }),
    )
    freshPinia()
    const app = useAppStore()
    expect(app.openid).toBe('o-2')
    expect(app.user.token).toBe('t-2')
    expect(app.userImg).toBe('')
    expect(app.is_usability).toBe(true)
    // Fields that are not persisted keep their initial values.
    expect(app.loginVisible).toBe(false)
    expect(app.osType).toBe('')
  })

  it('reset signs out, opens the sign-in dialog and leaves other entries alone', async () => {
    localStorage.setItem('collect', '[a][b]')
    localStorage.setItem('usability', 'true')
    freshPinia()
    const app = useAppStore()
    app.openid = 'o-3'
    app.user = { token: 't-3' }
    app.userImg = 'x'
    app.is_usability = true
    app.reset()
    await nextTick()
    expect(app.loginVisible).toBe(true)
    expect(JSON.parse(localStorage.getItem('app'))).toEqual({ openid: '', user: { token: '' }, userImg: '', is_usability: true })
    expect(localStorage.getItem('collect')).toBe('[a][b]')
    expect(localStorage.getItem('usability')).toBe('true')
  })
})
