import { HostDouble } from '../../test-tools/host-double.mjs'

/** Installs the Node host double (real temporary folder tree) as window.__ORVANA__. */
export async function installHostDouble(options) {
  const host = await HostDouble.create(options)
  const unwrap = (answer) => (answer.error !== undefined ? Promise.reject(answer.error) : answer.value)
  window.__ORVANA__ = {
    invoke: (command, args) => host.handle('invoke', command, null, args).then(unwrap),
    call: (facility, operation, args) => host.handle('call', facility, operation, args).then(unwrap),
    listen: async () => 1,
    unlisten: async () => {},
    emit: async () => {},
  }
  return host
}
