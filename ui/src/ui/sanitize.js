import DOMPurify from 'dompurify'

/** Rich text from the online service, cleaned so that it can never run script. */
export function sanitizeHtml(html) {
  if (typeof html !== 'string' || html === '') return ''
  return DOMPurify.sanitize(html, { USE_PROFILES: { html: true } })
}
