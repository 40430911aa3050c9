import { useEffect, useRef, useState } from 'preact/hooks';
import TinyGesture from 'tinygesture';
import { imageAddress } from '../store.js';
import { applyWheel } from '../zoom.js';

const WIDE_SCREEN = '(min-width: 640px)';

function useWideScreen() {
  const query = window.matchMedia(WIDE_SCREEN);
  const [wide, setWide] = useState(query.matches);
  useEffect(() => {
    const follow = () => setWide(query.matches);
    // Safari before 14 knows only the older listener methods.
    if (!query.addEventListener) {
      query.addListener(follow);
      return () => query.removeListener(follow);
    }
    query.addEventListener('change', follow);
    return () => query.removeEventListener('change', follow);
  }, []);
  return wide;
}

function boxTransform(app) {
  const { x, y } = app.translate.value;
  return `translate3d(${x}px, ${y}px, 0) scale(${app.zoom.value})`;
}

function wheelOver(app) {
  return (event) => applyWheel(app, event);
}

// No picture is asked for before the first artboard arrives.
function Artboard({ app }) {
  if (app.img.value.time === undefined) return null;
  return <img src={imageAddress(app)} alt="xd" draggable={false} />;
}

// Phones: as wide as the screen, pinch to zoom and drag to pan.
function NarrowBox({ app }) {
  const box = useRef(null);
  useEffect(() => {
    const element = box.current;
    const gesture = new TinyGesture(element, { mouseSupport: false });
    // A one-finger drag pans a zoomed artboard; while a second finger is down
    // the fingers are pinching and the pan stays where it is.
    gesture.on('panmove', () => {
      if (gesture.touch2 || app.zoom.value === 1) return;
      const dx = gesture.velocityX || 0;
      const dy = gesture.velocityY || 0;
      if (dx === 0 && dy === 0) return;
      const { x, y } = app.translate.value;
      app.translate.value = { x: x + dx, y: y + dy };
    });
    // The zoom is the fingers' distance over their distance when the pinch began.
    gesture.on('pinch', () => {
      if (Number.isFinite(gesture.scale) && gesture.scale > 0) app.zoom.value = gesture.scale;
    });
    // The helper forgets lifted fingers only on touchend; a cancelled touch
    // (system gesture, incoming call) must not leave a stale finger behind.
    const cancel = (event) => gesture.onTouchEnd(event);
    element.addEventListener('touchcancel', cancel);
    return () => {
      element.removeEventListener('touchcancel', cancel);
      gesture.destroy();
    };
  }, []);
  return (
    <div ref={box} class="box narrow" style={{ transform: boxTransform(app) }} onWheel={wheelOver(app)}>
      <Artboard app={app} />
    </div>
  );
}

// Tablets and desktops: the artboard at its own size, centred.
function WideBox({ app }) {
  const { w, h } = app.img.value;
  return (
    <div class="box wide" style={{ width: `${w}px`, height: `${h}px`, transform: boxTransform(app) }}
      onWheel={wheelOver(app)}>
      <Artboard app={app} />
    </div>
  );
}

export function Stage({ app }) {
  const wide = useWideScreen();
  const toggleToolbar = () => { app.isMenu.value = !app.isMenu.value; };
  // The wheel zooms and pans the artboard; it never scrolls the page.
  const keepPageStill = (event) => event.preventDefault();
  return (
    <main class="stage" onClick={toggleToolbar} onWheel={keepPageStill}>
      {wide ? <WideBox app={app} /> : <NarrowBox app={app} />}
    </main>
  );
}
