// Runs in the shell's own script world of the packaged page's top frame: the
// only place that can reach the host's message handler. The page's world talks
// to it through DOM events on the shared document, carrying JSON text.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvana;
  if (!handler) return;
  const answer = (id, reply) =>
    document.dispatchEvent(new CustomEvent('orvana:reply', { detail: JSON.stringify({ ...reply, id }) }));
  document.addEventListener('orvana:request', (event) => {
    if (typeof event.detail !== 'string') return;
    let request;
    try {
      request = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (request.kind !== 'invoke' && request.kind !== 'call') {
      answer(request.id, { ok: false, error: 'malformed bridge message' });
      return;
    }
    handler.postMessage(event.detail).then(
      (text) => answer(request.id, JSON.parse(text)),
      (error) => answer(request.id, { ok: false, error: String((error && error.message) || error) }),
    );
  });
  // A press on one of the page's drag strips moves the window; buttons, fields
  // and links inside a strip, and anything marked "no-drag", stay the page's.
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || event.detail > 1 || !(event.target instanceof Element)) return;
    const strip = event.target.closest('[data-drag-region]');
    if (!strip) return;
    const kept = event.target.closest('button, input, textarea, select, a, .no-drag');
    if (kept && strip.contains(kept)) return;
    handler.postMessage(JSON.stringify({ kind: 'drag' })).catch(() => {});
  });
  // The host calls this to hand an event to the page.
  Object.defineProperty(window, '__orvanaDeliver', {
    value: (text) => document.dispatchEvent(new CustomEvent('orvana:event', { detail: text })),
  });
})();
