import NoSleep from 'nosleep.js';

// Keeps the phone's screen on from the first click or touch on. NoSleep uses
// the Wake Lock API where the page is a secure context and otherwise plays a
// silent inline video, which a browser only allows from a user gesture.
export function keepAwakeFromFirstTouch(doc = document) {
  const noSleep = new NoSleep();
  const enable = () => {
    doc.removeEventListener('click', enable, true);
    doc.removeEventListener('touchstart', enable, true);
    noSleep.enable().catch((error) => {
      console.warn('the screen may dim: keep-awake was refused:', error && error.message);
    });
  };
  doc.addEventListener('click', enable, true);
  doc.addEventListener('touchstart', enable, true);
  return noSleep;
}
