import { signal } from '@preact/signals';

// The one port the preview server listens on; the page always talks to it,
// whichever port it was loaded from.
export const SERVER_PORT = 31028;

export const emptyImage = () => ({ name: '', guid: '', w: 0, h: 0, doc: '' });

// The page's state. One instance per page; tests and tools create it fresh.
export function createStore(hostname) {
  return {
    host: signal(`${hostname}:${SERVER_PORT}`),
    // The artboard shown; `time` stays absent until the first artboard arrives.
    img: signal(emptyImage()),
    // The current document record: name (percent-encoded), guid, list.
    doc: signal({}),
    isMenu: signal(true),
    zoom: signal(1),
    translate: signal({ x: 0, y: 0 }),
    connected: signal(false),
    listOpen: signal(false),
  };
}

export function resetView(app) {
  app.zoom.value = 1;
  app.translate.value = { x: 0, y: 0 };
}

export function imageAddress(app) {
  const { guid, time } = app.img.value;
  return `http://${app.host.value}/img/?id=${guid}&time=${time}`;
}
