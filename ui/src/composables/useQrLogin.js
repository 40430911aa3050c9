import { ref } from 'vue'
import settings from '@/settings'
import { checkLoginTicket, getLoginTicket } from '@/service/client'
import { useAppStore } from '@/stores/app'
import { loadCollect } from './useCollect'

export const POLL_INTERVAL_MS = 3000
export const POLL_LIMIT = 39

/** WeChat QR sign-in: fetch a ticket, show its code, poll until confirmed. */
export function useQrLogin() {
  const app = useAppStore()
  const qrSrc = ref('')
  const timedOut = ref(false)
  let pollCount = 0
  let timer = null
  // Each new ticket starts a new generation; answers for older tickets are dropped.
  let generation = 0

  function stop() {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  async function startQrLogin() {
    timedOut.value = false
    const ticket = await getLoginTicket()
    if (!ticket || ticket === true) return
    stop()
    generation += 1
    qrSrc.value = settings.wechatQrHost + '/cgi-bin/showqrcode?ticket=' + ticket
    pollCount = 0
    pollQrLogin(ticket, generation)
  }

  async function pollQrLogin(ticket, ofGeneration = generation) {
    timer = null
    if (ofGeneration !== generation) return
    pollCount += 1
    if (pollCount >= POLL_LIMIT + 1) {
      timedOut.value = true
      return
    }
    const answer = await checkLoginTicket(ticket)
    if (ofGeneration !== generation) return
    if (!answer || typeof answer !== 'object') return
    if (answer.state === 1) {
      signedIn(answer.data || {})
      return
    }
    timer = setTimeout(() => pollQrLogin(ticket, ofGeneration), POLL_INTERVAL_MS)
  }

  function signedIn(data) {
    stop()
    generation += 1
    app.openid = data.openid || ''
    app.user = { ...app.user, token: data.token || '' }
    app.userImg = data.user_img || ''
    app.loginVisible = false
    if (localStorage.getItem('usability') !== 'true') app.is_usability = true
    loadCollect()
  }

  return { qrSrc, timedOut, startQrLogin, pollQrLogin, stop }
}
