// Settings shared by the video players of the catalogue and the tutorial page.
export const PLAYBACK_RATES = [0.5, 0.75, 1, 1.5, 2, 3]
