import { spawnSync } from 'node:child_process'
import { fileURLToPath } from 'node:url'
import { startFakeService } from '../../test-tools/fake-service.mjs'
import { startStaticServer } from '../../test-tools/static-server.mjs'

const uiDir = fileURLToPath(new URL('../../', import.meta.url))

// Builds the UI against the fake service and serves it on loopback.
export default async function globalSetup() {
  const fake = await startFakeService()
  const build = spawnSync(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--logLevel', 'warn'], {
    cwd: uiDir,
    stdio: 'inherit',
    env: { ...process.env, ORVANA_FAKE_SERVICE: fake.url, ORVANA_UI_OUT_DIR: 'dist-e2e' },
  })
  if (build.status !== 0) throw new Error('building the UI for the browser tests failed')
  const site = await startStaticServer(uiDir + 'dist-e2e')
  process.env.ORVANA_APP_URL = site.url
  process.env.ORVANA_FAKE_URL = fake.url
  return async () => {
    await site.close()
    await fake.close()
  }
}
