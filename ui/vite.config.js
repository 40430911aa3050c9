import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { fileURLToPath } from 'node:url'

const here = (p) => fileURLToPath(new URL(p, import.meta.url))

// ORVANA_FAKE_SERVICE (e.g. http://127.0.0.1:38080) points the online service, the
// download host and the QR-image host at the local fake service; release builds
// leave it unset and use config/settings.json as it stands.
const fakeService = process.env.ORVANA_FAKE_SERVICE || ''

export default defineConfig({
  base: '/',
  plugins: [vue()],
  resolve: {
    alias: {
      '@settings': here('../config/settings.json'),
      '@': here('./src'),
    },
  },
  define: {
    __ORVANA_FAKE_SERVICE__: JSON.stringify(fakeService),
  },
  build: {
    outDir: process.env.ORVANA_UI_OUT_DIR || 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    sourcemap: false,
    chunkSizeWarningLimit: 2000,
  },
  server: { fs: { allow: [here('..')] } },
  test: {
    environment: 'jsdom',
    include: ['tests/unit/**/*.test.js'],
  },
})
