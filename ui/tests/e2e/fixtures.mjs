import { test as base, expect } from '@playwright/test'
import { readFileSync } from 'node:fs'
import { HostDouble } from '../../test-tools/host-double.mjs'
import { startFakeService } from '../../test-tools/fake-service.mjs'

const bridgeDouble = readFileSync(new URL('../../test-tools/bridge-double.js', import.meta.url), 'utf8')

export const APP = () => process.env.ORVANA_APP_URL
// The build points at the fake service started by the global set-up; each
// worker answers those requests from a fake service of its own, so tests in
// different workers never share scripted answers.
const BUILT_FAKE = () => process.env.ORVANA_FAKE_URL
let workerFake = null
export const FAKE = () => workerFake

/** Client of the fake service's scripting endpoints. */
export const fake = {
  async post(path, body = {}) {
    const res = await fetch(FAKE() + '/__control/' + path, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(body),
    })
    if (!res.ok) throw new Error('fake service: ' + path + ' answered ' + res.status)
    return res.json()
  },
  reset: () => fake.post('reset'),
  configure: (settings) => fake.post('configure', settings),
  script: (answer) => fake.post('script', answer),
  async log() {
    return (await fetch(FAKE() + '/__control/log')).json()
  },
  async requests(path) {
    return (await fake.log()).log.filter((r) => r.path === path)
  },
}

export const SIGNED_IN = {
  app: JSON.stringify({ openid: 'o-stored-openid', user: { token: 'tok-stored-secret' }, userImg: '', is_usability: false }),
  usability: 'true',
}

export const test = base.extend({
  workerFakeService: [
    async ({}, use) => {
      const service = await startFakeService()
      workerFake = service.url
      await use(service)
      await service.close()
    },
    { scope: 'worker' },
  ],
  hostOptions: [{}, { option: true }],
  host: async ({ hostOptions }, use) => {
    const host = await HostDouble.create(hostOptions)
    await use(host)
    await host.dispose()
  },
  // A page with the bridge double installed, and a function that opens the app
  // with chosen local-storage entries.
  app: async ({ page, host, workerFakeService }, use) => {
    await fake.reset()
    const built = BUILT_FAKE()
    await page.route(built + '/**', (route) => route.continue({ url: workerFakeService.url + route.request().url().slice(built.length) }))
    await page.exposeFunction('__orvanaHost', (kind, name, operation, args) => host.handle(kind, name, operation, args))
    await page.addInitScript(bridgeDouble)
    host.emitToPage = (event, payload) => page.evaluate(([e, p]) => window.__bridgeDouble.emit(e, p), [event, payload])
    const consoleErrors = []
    page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()) })
    const open = async ({ storage = {}, path = '/' } = {}) => {
      await page.goto(APP() + '/__seed.html')
      await page.evaluate((entries) => {
        localStorage.clear()
        for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v)
      }, storage)
      await page.goto(APP() + path)
    }
    await use({ page, host, open, consoleErrors, emit: host.emitToPage })
    // Closed here, before the host's folder goes: a page left running would go
    // on calling the host (its start-up creates folders) while the folder is removed.
    await page.close()
  },
})

export { expect }

/** Saves a screenshot under ui/screenshots/ for people to look at. */
export function shot(page, name, options = {}) {
  return page.screenshot({ path: new URL('../../screenshots/' + name + '.png', import.meta.url).pathname, ...options })
}
