// Serves a built UI the way the desktop shell does: files by path, any other
// path answered with index.html, so client-side routes load the page.

import http from 'node:http'
import fs from 'node:fs/promises'
import path from 'node:path'

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
}

export function startStaticServer(dir, { port = 0, host = '127.0.0.1' } = {}) {
  const root = path.resolve(dir)
  const server = http.createServer(async (req, res) => {
    let pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname)
    if (pathname === '/__seed.html') {
      res.writeHead(200, { 'content-type': TYPES['.html'] })
      return res.end('<!doctype html><title>seed</title>')
    }
    if (pathname.endsWith('/')) pathname = pathname.slice(0, -1)
    const candidates = pathname ? [pathname, pathname + '.html', '/index.html'] : ['/index.html']
    for (const candidate of candidates) {
      const file = path.join(root, path.posix.normalize(candidate))
      if (!file.startsWith(root)) break
      try {
        const body = await fs.readFile(file)
        res.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream' })
        return res.end(body)
      } catch {
        // try the next candidate
      }
    }
    res.writeHead(404)
    res.end()
  })
  return new Promise((resolve) => {
    server.listen(port, host, () => {
      resolve({
        url: 'http://' + host + ':' + server.address().port,
        close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(() => r()) }),
      })
    })
  })
}
