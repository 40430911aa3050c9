import { openExternal } from '@/bridge'

export function isOutsideAddress(href) {
  return /^(https?:|mailto:)/i.test(href || '')
}

/** Opens an outside address in the default browser, never inside the window. */
export function openOutside(address) {
  if (!address) return
  openExternal(String(address)).catch((error) => console.error('打开链接失败', error))
}

/** Any outside link clicked anywhere in the page goes to the default browser. */
export function openOutsideLinks() {
  document.addEventListener(
    'click',
    (event) => {
      const anchor = event.target instanceof Element ? event.target.closest('a[href]') : null
      if (!anchor) return
      const href = anchor.getAttribute('href')
      if (!isOutsideAddress(href)) return
      event.preventDefault()
      openOutside(anchor.href)
    },
    true,
  )
}
