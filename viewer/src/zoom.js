// Mouse-wheel rules over the artboard. A Control+wheel is also what desktop
// browsers report for a track-pad pinch.
const PAN_STEP = 10;
const ZOOM_STEP = 1.1;
const MIN_ZOOM = 0.1;
const MAX_ZOOM = 4;

export function wheelZoom(zoom, deltaY) {
  const factor = deltaY > 0 ? 1 / ZOOM_STEP : ZOOM_STEP;
  const limited = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom * factor));
  return Math.round(limited * 100) / 100;
}

export function applyWheel(app, { deltaX, deltaY, ctrlKey }) {
  let { x, y } = app.translate.value;
  const zoomed = app.zoom.value !== 1;
  if (zoomed && deltaX < 0) x += PAN_STEP;
  else if (zoomed && deltaX > 0) x -= PAN_STEP;
  if (ctrlKey) {
    app.zoom.value = wheelZoom(app.zoom.value, deltaY);
  } else if (deltaY > 0) {
    y += PAN_STEP;
  } else if (deltaY < 0) {
    y -= PAN_STEP;
  }
  if (x !== app.translate.value.x || y !== app.translate.value.y) app.translate.value = { x, y };
}

// Zoom as the toolbar shows it: rounded to two decimals, in per cent.
export function zoomPercent(zoom) {
  return `${Math.round(zoom * 100)}%`;
}
