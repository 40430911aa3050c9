import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'

vi.mock('@/service/client', () => ({ getLoginTicket: vi.fn(), checkLoginTicket: vi.fn(), getMyCollect: vi.fn() }))
const client = await import('@/service/client')
const { useQrLogin, POLL_INTERVAL_MS } = await import('@/composables/useQrLogin')
const { useAppStore } = await import('@/stores/app')

// An answer that arrives only when the test says so.
function deferred() {
  let resolve
  const promise = new Promise((r) => { resolve = r })
  return { promise, resolve }
}

const flush = () => vi.advanceTimersByTimeAsync(0)

describe('QR sign-in polling', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    setActivePinia(createPinia())
    localStorage.clear()
    vi.mocked(client.getMyCollect).mockResolvedValue(null)
    vi.mocked(client.checkLoginTicket).mockReset()
    vi.mocked(client.getLoginTicket).mockReset()
  })
  afterEach(() => vi.useRealTimers())

  it('waits 3 s after each answer, not after each request', async () => {
    vi.mocked(client.getLoginTicket).mockResolvedValue('T1')
    const answers = []
    vi.mocked(client.checkLoginTicket).mockImplementation(() => {
      const d = deferred()
      answers.push(d)
      return d.promise
    })
    const login = useQrLogin()
    await login.startQrLogin()
    expect(answers).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(5000) // the answer is slow: no second poll yet
    expect(answers).toHaveLength(1)
    answers[0].resolve({ state: 0 })
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS - 1)
    expect(answers).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(answers).toHaveLength(2)
  })

  it('stops after 39 polls of one ticket and shows the time-out face', async () => {
    vi.mocked(client.getLoginTicket).mockResolvedValue('T1')
    vi.mocked(client.checkLoginTicket).mockResolvedValue({ state: 0 })
    const login = useQrLogin()
    await login.startQrLogin()
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 45)
    expect(client.checkLoginTicket).toHaveBeenCalledTimes(39)
    expect(login.timedOut.value).toBe(true)
  })

  it('a failed poll ends polling without the time-out face', async () => {
    vi.mocked(client.getLoginTicket).mockResolvedValue('T1')
    vi.mocked(client.checkLoginTicket).mockResolvedValueOnce({ state: 0 }).mockResolvedValueOnce(null)
    const login = useQrLogin()
    await login.startQrLogin()
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 10)
    expect(client.checkLoginTicket).toHaveBeenCalledTimes(2)
    expect(login.timedOut.value).toBe(false)
  })

  it('starting over drops the previous ticket: its late answer neither signs in nor polls again', async () => {
    vi.mocked(client.getLoginTicket).mockResolvedValueOnce('OLD').mockResolvedValueOnce('NEW')
    const pending = deferred()
    vi.mocked(client.checkLoginTicket).mockImplementation((ticket) => (ticket === 'OLD' ? pending.promise : Promise.resolve({ state: 0 })))
    const app = useAppStore()
    app.loginVisible = true
    const login = useQrLogin()
    await login.startQrLogin()
    await login.startQrLogin()
    expect(login.qrSrc.value).toMatch(/showqrcode\?ticket=NEW$/)
    pending.resolve({ state: 1, data: { openid: 'o-old', token: 't-old', user_img: '' } })
    await flush()
    expect(app.openid).toBe('')
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 3)
    const tickets = vi.mocked(client.checkLoginTicket).mock.calls.map(([t]) => t)
    expect(tickets.filter((t) => t === 'OLD')).toHaveLength(1)
    expect(tickets.filter((t) => t === 'NEW').length).toBeGreaterThan(1)
  })

  it('a confirmed ticket signs in, closes the dialog and opens the availability check once', async () => {
    vi.mocked(client.getLoginTicket).mockResolvedValue('T1')
    vi.mocked(client.checkLoginTicket)
      .mockResolvedValueOnce({ state: 0 })
      .mockResolvedValueOnce({ state: 1, data: { openid: 'o-1', token: 't-1', user_img: 'https://a/b.png' } })
    const app = useAppStore()
    app.loginVisible = true
    const login = useQrLogin()
    await login.startQrLogin()
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 5)
    expect(client.checkLoginTicket).toHaveBeenCalledTimes(2)
    expect([app.openid, app.user.token, app.userImg, app.loginVisible, app.is_usability]).toEqual(['o-1', 't-1', 'https://a/b.png', false, true])
    expect(client.getMyCollect).toHaveBeenCalledTimes(1)
  })

  it('no ticket keeps what the dialog shows', async () => {
    vi.mocked(client.getLoginTicket).mockResolvedValueOnce('T1').mockResolvedValueOnce(null)
    vi.mocked(client.checkLoginTicket).mockResolvedValue({ state: 0 })
    const login = useQrLogin()
    await login.startQrLogin()
    await login.startQrLogin()
    expect(login.qrSrc.value).toMatch(/ticket=T1$/)
  })
})
