import { newTimeStamp } from './time-stamp.js';

function docList(app) {
  const list = app.doc.value.list;
  return Array.isArray(list) ? list : [];
}

function isEntry(entry) {
  return entry !== null && typeof entry === 'object';
}

// 0-based position of the shown artboard in the document's list, -1 when absent.
export function currentPosition(app) {
  const guid = app.img.value.guid;
  return docList(app).findIndex((entry) => isEntry(entry) && entry.guid === guid);
}

export function listLength(app) {
  return docList(app).length;
}

export function selectArtboard(app, position) {
  const entry = docList(app)[position];
  if (!isEntry(entry)) return;
  app.img.value = { ...entry, time: newTimeStamp() };
}

// Steps through the document's artboards locally, wrapping at both ends; zoom
// and pan stay as they are.
function step(app, by) {
  const position = currentPosition(app);
  if (position < 0) return;
  const length = listLength(app);
  selectArtboard(app, (position + by + length) % length);
}

export const showPrevious = (app) => step(app, -1);
export const showNext = (app) => step(app, 1);
