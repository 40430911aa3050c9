// Installs window.__ORVANA__ in the packaged page before its own scripts run.
// Calls go to the shell's script world as DOM events; see bridge-protocol.md.
(() => {
  if (window.__ORVANA__) return;
  let nextCall = 1;
  let nextListener = 1;
  const pending = new Map();
  const listeners = new Map();

  document.addEventListener('orvana:reply', (event) => {
    let reply;
    try {
      reply = JSON.parse(event.detail);
    } catch {
      return;
    }
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.value);
    else call.reject(reply.error);
  });

  const deliver = (event, windowLabel, payload) => {
    for (const [id, listener] of [...listeners]) {
      if (listener.event !== event) continue;
      try {
        listener.handler({ event, windowLabel, payload, id });
      } catch (error) {
        setTimeout(() => {
          throw error;
        });
      }
    }
  };
  document.addEventListener('orvana:event', (event) => {
    let message;
    try {
      message = JSON.parse(event.detail);
    } catch {
      return;
    }
    deliver(message.event, message.windowLabel, message.payload);
  });

  const request = (message) =>
    new Promise((resolve, reject) => {
      const id = nextCall++;
      const detail = JSON.stringify({ ...message, id });
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent('orvana:request', { detail }));
    });

  const api = {
    invoke: (command, args = {}) => request({ kind: 'invoke', command: String(command), args }),
    call: (facility, operation, args = {}) =>
      request({ kind: 'call', facility: String(facility), operation: String(operation), args }),
    listen: (event, handler) => {
      if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
      const id = nextListener++;
      listeners.set(id, { event: String(event), handler });
      return Promise.resolve(id);
    },
    unlisten: (id) => {
      listeners.delete(id);
      return Promise.resolve();
    },
    emit: (event, payload = null) => {
      deliver(String(event), 'main', payload);
      return Promise.resolve();
    },
  };
  Object.defineProperty(window, '__ORVANA__', { value: Object.freeze(api) });
})();
