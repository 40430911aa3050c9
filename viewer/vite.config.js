import { defineConfig } from 'vite';
import { viteSingleFile } from 'vite-plugin-singlefile';

// The page is served from memory by the preview server as one response, so
// everything (scripts, styles, the keep-awake video) is inlined into index.html.
export default defineConfig({
  plugins: [viteSingleFile()],
  oxc: {
    jsx: { runtime: 'automatic', importSource: 'preact' },
  },
  build: {
    target: 'es2019',
    reportCompressedSize: true,
  },
});
