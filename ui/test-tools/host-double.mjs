// The test process's side of the bridge double: a host whose file system is a
// real temporary folder tree. Every absolute path the page uses ("/Users/...",
// "/Library/...") maps into that tree, so tests can lay out Adobe XD's folders
// and check what the page wrote or removed.

import fs from 'node:fs/promises'
import os from 'node:os'
import path from 'node:path'

export const HOME = '/Users/designer'
export const USER_DATA = HOME + '/Library/Application Support'
export const IDENTIFIER = 'com.tamsel.orvana'

export class HostDouble {
  constructor(root, options = {}) {
    this.root = root
    this.osType = options.osType ?? 'Darwin'
    this.localIps = options.localIps ?? ['192.168.1.20']
    this.update = options.update ?? null
    this.versions = { app: '4.0.0', shell: '605.1.15', arch: 'x86_64' }
    this.calls = [] // every command and facility call, in order
    this.opened = [] // addresses and files handed to the default handler
    this.agent = options.agent ?? null // (args) => result | throws
    this.updateInstall = null // async (emit) => void | throws
    this.emitToPage = null
    this.disposed = false
    this.inFlight = new Set() // calls that may still touch the folder, waited for before it goes
  }

  static async create(options) {
    const root = await fs.mkdtemp(path.join(os.tmpdir(), 'orvana-host-'))
    return new HostDouble(root, options)
  }

  async dispose() {
    this.disposed = true
    await Promise.allSettled([...this.inFlight])
    await fs.rm(this.root, { recursive: true, force: true })
  }

  /** Real location of a path as the page sees it. */
  real(virtualPath) {
    const normal = path.posix.normalize('/' + String(virtualPath).replace(/\\/g, '/').replace(/^[A-Za-z]:/, ''))
    return path.join(this.root, normal)
  }

  async write(virtualPath, contents) {
    const target = this.real(virtualPath)
    await fs.mkdir(path.dirname(target), { recursive: true })
    await fs.writeFile(target, contents)
  }

  async exists(virtualPath) {
    return fs.access(this.real(virtualPath)).then(() => true, () => false)
  }

  async handle(kind, name, operation, args) {
    // A call that comes in after the test ended must not recreate the folder.
    if (this.disposed) return { error: 'the host double is gone' }
    const call = this.answer(kind, name, operation, args)
    // An installation a test keeps pending never touches the folder.
    if (name === 'updater') return call
    this.inFlight.add(call)
    try {
      return await call
    } finally {
      this.inFlight.delete(call)
    }
  }

  async answer(kind, name, operation, args) {
    this.calls.push({ kind, name, operation, args })
    try {
      const value = kind === 'invoke' ? await this.invoke(name, args) : await this.call(name, operation, args ?? {})
      return { value: value === undefined ? null : value }
    } catch (error) {
      return { error: String(error?.message ?? error) }
    }
  }

  async invoke(command) {
    if (command === 'get_local_ip') return this.localIps
    if (command === 'start_merged_pdf') return null
    throw new Error('command ' + command + ' not found')
  }

  async call(facility, operation, args) {
    const key = facility + '.' + operation
    switch (key) {
      case 'app.getVersion': return this.versions.app
      case 'app.getShellVersion': return this.versions.shell
      case 'app.getName': return 'Orvana'
      case 'os.type': return this.osType
      case 'os.arch': return this.versions.arch
      case 'path.appDataDir': return USER_DATA + '/' + IDENTIFIER
      case 'path.dataDir': return this.osType === 'Windows_NT' ? 'C:/Users/designer/AppData/Roaming' : USER_DATA
      case 'path.localDataDir': return this.osType === 'Windows_NT' ? 'C:/Users/designer/AppData/Local' : USER_DATA
      case 'path.homeDir': return HOME
      case 'path.join': return path.posix.join(...args.paths)
      case 'fs.exists': return this.exists(args.path)
      case 'fs.mkdir': return void (await fs.mkdir(this.real(args.path), { recursive: Boolean(args.recursive) }))
      case 'fs.readTextFile': return fs.readFile(this.real(args.path), 'utf8')
      case 'fs.readFile': return (await fs.readFile(this.real(args.path))).toString('base64')
      case 'fs.writeTextFile': return void (await fs.writeFile(this.real(args.path), args.contents))
      case 'fs.writeFile': return void (await fs.writeFile(this.real(args.path), Buffer.from(args.data, 'base64')))
      case 'fs.readDir': {
        const entries = await fs.readdir(this.real(args.path), { withFileTypes: true })
        return entries.map((e) => ({ name: e.name, isDirectory: e.isDirectory(), isFile: e.isFile(), isSymlink: e.isSymbolicLink() }))
      }
      case 'fs.remove': {
        const target = this.real(args.path)
        const stat = await fs.lstat(target)
        if (stat.isDirectory()) return void (await (args.recursive ? fs.rm(target, { recursive: true }) : fs.rmdir(target)))
        return void (await fs.unlink(target))
      }
      case 'opener.open': this.opened.push(args.path); return null
      case 'shell.execute': {
        if (args.program !== 'upia-mac' && args.program !== 'upia-win') throw new Error('program not allowed: ' + args.program)
        if (!this.agent) throw new Error('No such file or directory (os error 2)')
        return this.agent(args.args, args.program)
      }
      case 'updater.check': return this.update
      case 'updater.downloadAndInstall': {
        if (!this.updateInstall) return null
        await this.updateInstall((event, payload) => this.emitToPage?.(event, payload))
        return null
      }
      case 'process.relaunch': this.relaunched = true; return null
      default:
        throw new Error('facility "' + facility + '" does not allow "' + operation + '"')
    }
  }
}
