import { batch } from '@preact/signals';
import { newTimeStamp } from './time-stamp.js';
import { resetView, SERVER_PORT } from './store.js';

// Reconnecting waits a little after each failed attempt so a phone left open
// while the desktop app is stopped neither spins nor floods the network.
export const FIRST_RETRY_MS = 250;
export const LAST_RETRY_MS = 2000;

function parseFrame(text) {
  try {
    const value = JSON.parse(text);
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

// Keeps one WebSocket to the preview server open for as long as the page lives.
export function createConnection(app, { hostname, WebSocketClass = WebSocket, setTimer = setTimeout } = {}) {
  const address = `ws://${hostname}:${SERVER_PORT}/`;
  let socket = null;
  let retryTimer = null;
  let retryDelay = FIRST_RETRY_MS;

  const send = (message) => {
    if (socket && socket.readyState === WebSocketClass.OPEN) socket.send(JSON.stringify(message));
  };

  const forget = (which) => {
    if (socket !== which) return false;
    socket = null;
    app.connected.value = false;
    return true;
  };

  const scheduleRetry = () => {
    if (retryTimer !== null) return;
    const delay = retryDelay;
    retryDelay = Math.min(retryDelay * 2, LAST_RETRY_MS);
    retryTimer = setTimer(() => {
      retryTimer = null;
      connect();
    }, delay);
  };

  const actions = {
    upArt(frame) {
      // The artboard's own guid is compared with the document's, so nearly every
      // announcement also refreshes the document's artboard list.
      if (frame.guid !== app.doc.value.guid) send({ action: 'getDoc', guid: frame.doc });
      const { name, w, h, guid, doc } = frame;
      batch(() => {
        app.img.value = { name, w, h, guid, doc, time: newTimeStamp() };
        resetView(app);
      });
    },
    upDoc(frame) {
      const { name, guid, list } = frame;
      app.doc.value = { name, guid, list };
    },
    close() {
      const closing = socket;
      forget(closing);
      closing.close();
    },
  };

  function connect() {
    if (socket) return;
    let opened;
    try {
      opened = new WebSocketClass(address);
    } catch (error) {
      console.error('preview connection failed:', error);
      scheduleRetry();
      return;
    }
    socket = opened;
    opened.onopen = () => {
      if (socket !== opened) return;
      retryDelay = FIRST_RETRY_MS;
      app.connected.value = true;
      send({ action: 'getFirstArt' });
    };
    opened.onmessage = (event) => {
      if (socket !== opened) return;
      const frame = parseFrame(event.data);
      if (frame && Object.prototype.hasOwnProperty.call(actions, frame.action)) actions[frame.action](frame);
    };
    opened.onerror = () => forget(opened);
    opened.onclose = () => {
      forget(opened);
      scheduleRetry();
    };
  }

  return { connect, send };
}
