// Browser test double of window.__ORVANA__, installed with page.addInitScript
// before the page's scripts run. Commands and facility calls go to the test
// process through the exposed function window.__orvanaHost(kind, name, op, args);
// events are delivered to the page's own listeners, as the real host does.
;(() => {
  const listeners = new Map()
  let nextId = 1

  function forward(kind, name, operation, args) {
    return window.__orvanaHost(kind, name, operation ?? null, args ?? null).then((answer) => {
      if (answer && answer.error !== undefined) throw answer.error
      return answer ? answer.value : null
    })
  }

  function deliver(event, payload) {
    for (const [id, entry] of [...listeners]) {
      if (entry.event === event) entry.handler({ event, windowLabel: 'main', payload, id })
    }
  }

  window.__ORVANA__ = {
    invoke: (command, args) => forward('invoke', command, null, args),
    call: (facility, operation, args) => forward('call', facility, operation, args),
    listen(event, handler) {
      const id = nextId++
      listeners.set(id, { event, handler })
      return Promise.resolve(id)
    },
    unlisten(id) {
      listeners.delete(id)
      return Promise.resolve()
    },
    emit(event, payload) {
      deliver(event, payload)
      return Promise.resolve()
    },
  }

  // For tests: push a host event into the page; count listeners of an event.
  window.__bridgeDouble = {
    emit: deliver,
    listenerCount: (event) => [...listeners.values()].filter((l) => l.event === event).length,
  }
})()
