import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { NETWORK_ERROR_TEXT, serviceClient, serviceHeaders, settleAnswer, settleFailure } from '@/service/client'
import * as client from '@/service/client'
import { useAppStore } from '@/stores/app'
import settings from '@/settings'

vi.mock('@/ui/feedback', () => ({ toast: { error: vi.fn(), success: vi.fn(), warning: vi.fn(), info: vi.fn() } }))
const { toast } = await import('@/ui/feedback')

describe('result handling', () => {
  const cases = [
    { name: '200 / 94 with a value', status: 200, body: { state: 94, des: ['a'] }, result: ['a'] },
    { name: '200 / 94 with text', status: 200, body: { state: 94, des: 'ticket-1' }, result: 'ticket-1' },
    { name: '200 / 94 with null', status: 200, body: { state: 94, des: null }, result: true },
    { name: '200 / 94 with zero', status: 200, body: { state: 94, des: 0 }, result: 0 },
    { name: '200 / 110', status: 200, body: { state: 110, des: 'x' }, result: null, signedOut: true },
    { name: '200 / other state', status: 200, body: { state: 3, des: '操作失败' }, result: null, shown: '操作失败' },
    { name: '200 / no envelope', status: 200, body: '<html>', result: null, shown: '<html>' },
    { name: '204', status: 204, body: '', result: null, shown: NETWORK_ERROR_TEXT },
    { name: '201 with an envelope', status: 201, body: { state: 94, des: 'x' }, result: null, shown: NETWORK_ERROR_TEXT },
  ]
  for (const c of cases) {
    it(c.name, () => {
      const onSignedOut = vi.fn()
      const showError = vi.fn()
      expect(settleAnswer(c.status, c.body, { onSignedOut, showError })).toEqual(c.result)
      expect(onSignedOut).toHaveBeenCalledTimes(c.signedOut ? 1 : 0)
      if (c.shown) expect(showError).toHaveBeenCalledWith(c.shown)
      else expect(showError).not.toHaveBeenCalled()
    })
  }

  it('failures before an answer show the client error text', () => {
    const showError = vi.fn()
    expect(settleFailure(new Error('timeout of 10000ms exceeded'), { showError })).toBeNull()
    expect(showError).toHaveBeenCalledWith('timeout of 10000ms exceeded')
  })
})

describe('headers', () => {
  it.each([
    ['', '', { v: 4 }],
    ['o-1', '', { ua: 'o-1', v: 4 }],
    ['', 't-1', { token: 't-1', v: 4 }],
    ['o-1', 't-1', { ua: 'o-1', token: 't-1', v: 4 }],
  ])('openid %j and token %j', (openid, token, expected) => {
    expect(serviceHeaders(openid, token)).toEqual(expected)
  })
})

describe('requests', () => {
  let sent
  beforeEach(() => {
    setActivePinia(createPinia())
    localStorage.clear()
    sent = []
    vi.mocked(toast.error).mockClear()
    serviceClient.defaults.adapter = async (config) => {
      sent.push(config)
      if (config.url.endsWith('/index/resources')) throw Object.assign(new Error('Network Error'), { config })
      return { status: 200, statusText: 'OK', headers: {}, config, data: { state: 94, des: null } }
    }
  })

  it('signed out: only v; GET parameters in the query, POST parameters as JSON, no body without parameters', async () => {
    await client.checkLoginTicket('tk 1')
    await client.getLoginTicket()
    await client.getMyCollect()
    const [get, post, bare] = sent
    expect(get.method).toBe('get')
    expect(get.url).toBe(settings.serviceHost + '/index/ser')
    expect(get.params).toEqual({ ticket: 'tk 1' })
    expect(get.data).toBeUndefined()
    expect(post.method).toBe('post')
    expect(JSON.parse(post.data)).toEqual({ scene_id: 12 })
    expect(String(post.headers['Content-Type'])).toMatch(/application\/json/)
    expect(bare.data).toBeUndefined()
    for (const config of sent) {
      expect(config.headers.get('v')).toBe('4')
      expect(config.headers.has('ua')).toBe(false)
      expect(config.headers.has('token')).toBe(false)
      expect(config.timeout).toBe(10000)
    }
  })

  it('signed in: ua, token and v', async () => {
    const app = useAppStore()
    app.openid = 'o-9'
    app.user = { token: 'secret-9' }
    await client.setCollect('collect', 'p1')
    expect(sent[0].headers.get('ua')).toBe('o-9')
    expect(sent[0].headers.get('token')).toBe('secret-9')
    expect(sent[0].headers.get('v')).toBe('4')
    expect(JSON.parse(sent[0].data)).toEqual({ action: 'collect', plugin_id: 'p1' })
  })

  it('a transport failure yields null and never throws', async () => {
    await expect(client.getResources()).resolves.toBeNull()
    expect(toast.error).toHaveBeenCalledWith('Network Error')
  })

  it('state 110 runs reset and opens the sign-in dialog', async () => {
    const app = useAppStore()
    app.openid = 'o-1'
    app.user = { token: 't' }
    serviceClient.defaults.adapter = async (config) => ({ status: 200, headers: {}, config, data: { state: 110, des: null } })
    await expect(client.getAllPlugins()).resolves.toBeNull()
    expect(app.openid).toBe('')
    expect(app.user.token).toBe('')
    expect(app.loginVisible).toBe(true)
    expect(toast.error).not.toHaveBeenCalled()
  })
})
