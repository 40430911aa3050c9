// A local stand-in for the Orvana online service, the download host and the
// WeChat QR-image host. Every answer uses the service's envelope
// { state, des }, with permissive CORS headers.
//
// Scripting, for tests (JSON bodies):
//   POST /__control/reset                       back to the defaults below
//   POST /__control/configure {confirmAfter, collect, catalogueSize, extraRecords, user}
//   POST /__control/script {path, status?, state?, des?, delayMs?, times?}
//        answers `path` that way (`times` answers, default every time)
//   GET  /__control/log                          the requests received so far
//
// Run alone (for trying the app): node test-tools/fake-service.mjs [port]

import http from 'node:http'
import { fileURLToPath } from 'node:url'
import QRCode from 'qrcode'
import { makeCatalogue } from './catalogue.mjs'

const TINY_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkaPhfDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
)

function defaults() {
  return {
    confirmAfter: 3,
    collect: '',
    catalogueSize: 320,
    user: { openid: 'o-fake-openid-1', token: 'tok-secret-7f3a', user_img: 'https://thirdwx.example/avatar.png' },
    scripts: new Map(),
    tickets: new Map(),
    nextTicket: 1,
    log: [],
    collectCalls: [],
  }
}

export function videoCatalogue() {
  const navs = [
    { id: 0, name: '推荐' },
    { id: 5, name: '入门教程' },
    { id: 6, name: '插件实战' },
    { id: 7, name: '设计规范' },
  ]
  const data = (catalog) =>
    Array.from({ length: 7 }, (_, i) => ({
      id: catalog * 100 + i + 1,
      images: '/img/video.png',
      title: navs.find((n) => n.id === catalog)?.name + ' 第' + (i + 1) + '课',
      description: '本课讲解 Adobe XD 中的常用技巧，'.repeat(i === 0 ? 6 : 1) + '适合所有设计师。',
    }))
  return { navs, data }
}

export function videoDetail(id) {
  const plain = id % 2 === 0
  return {
    id,
    title: '视频教程 ' + id,
    description: '一段关于插件使用方法的完整介绍，包含常见问题与解决方法。',
    version: plain ? '' : '45.0',
    links: plain ? [] : [{ name: '插件主页', link: 'https://plugins.orvana.example/home' }, { name: '素材下载', link: 'https://plugins.orvana.example/files' }],
    content:
      '<p>第一步：打开插件面板。</p><p><a href="https://www.orvana.example/docs">查看文档</a></p>' +
      '<img src="x" onerror="window.__xss=1"><script>window.__xss=2<\/script>',
    images: '/img/video.png',
    video: '/media/sample.mp4',
  }
}

export function resources() {
  return {
    data: [
      {
        category: '设计灵感',
        name: 'inspiration',
        data: [
          { name: '灵感站', des: '每日精选界面设计', img: '/img/logo.png', link: 'https://inspire.example/' },
          { name: '配色集', des: '流行配色方案', img: '', link: 'https://colors.example/' },
          { name: '图标站', des: '免费矢量图标', img: '/img/star.png', link: 'https://icons.example/' },
        ],
      },
      {
        category: '素材资源',
        name: 'assets',
        data: [{ name: '图库', des: '免费商用图片', img: '', link: 'https://photos.example/' }],
      },
    ],
  }
}

export function startFakeService({ port = 0, host = '127.0.0.1' } = {}) {
  let state = defaults()
  let catalogue = makeCatalogue(state.catalogueSize)

  function envelope(res, des, st = 94) {
    send(res, 200, { state: st, des })
  }

  function send(res, status, body, type = 'application/json; charset=utf-8') {
    const payload = Buffer.isBuffer(body) ? body : Buffer.from(typeof body === 'string' ? body : JSON.stringify(body))
    res.writeHead(status, { 'content-type': type, 'content-length': payload.length })
    res.end(status === 204 ? undefined : payload)
  }

  function pluginIdOf(body) {
    return String(body?.plugin_id ?? '')
  }

  const routes = {
    'GET /index/all_plugin': (req, res) => envelope(res, catalogue),
    'POST /index/ticket': (req, res, { body }) => {
      if (body?.scene_id !== 12) return envelope(res, '参数错误', 1)
      const ticket = 'gQH' + state.nextTicket++ + 'ticket=='
      state.tickets.set(ticket, 0)
      envelope(res, ticket)
    },
    'GET /index/ser': (req, res, { query }) => {
      const ticket = query.get('ticket')
      if (!state.tickets.has(ticket)) return envelope(res, { state: 0 })
      const polls = state.tickets.get(ticket) + 1
      state.tickets.set(ticket, polls)
      if (state.confirmAfter > 0 && polls >= state.confirmAfter) {
        return envelope(res, { state: 1, data: { ...state.user } })
      }
      envelope(res, { state: 0 })
    },
    'POST /user/mycollect': (req, res) => envelope(res, { state: 2, data: state.collect }),
    'POST /user/collect': (req, res, { body }) => {
      state.collectCalls.push({ action: body?.action, plugin_id: pluginIdOf(body) })
      envelope(res, { state: 2, des: '' })
    },
    'POST /plugin/dow_url': (req, res, { body, origin }) =>
      envelope(res, origin + '/packages/' + encodeURIComponent(pluginIdOf(body)) + '.xdx'),
    'POST /plugin/video_url': (req, res, { origin }) => envelope(res, origin + '/media/sample.mp4'),
    'POST /index/videoList': (req, res, { body }) => {
      const { navs, data } = videoCatalogue()
      envelope(res, { navs, data: data(Number(body?.catalog_id ?? 0)) })
    },
    'POST /index/videoDetail': (req, res, { body }) => envelope(res, videoDetail(Number(body?.id))),
    'POST /index/resources': (req, res) => envelope(res, resources()),
  }

  async function control(req, res, path, body) {
    if (path === '/__control/reset') {
      state = defaults()
      catalogue = makeCatalogue(state.catalogueSize)
    } else if (path === '/__control/configure') {
      for (const key of ['confirmAfter', 'collect', 'user']) if (key in body) state[key] = body[key]
      if ('catalogueSize' in body || 'extraRecords' in body) {
        state.catalogueSize = body.catalogueSize ?? state.catalogueSize
        catalogue = [...makeCatalogue(state.catalogueSize), ...(body.extraRecords ?? [])]
      }
    } else if (path === '/__control/script') {
      state.scripts.set(body.path, { ...body, left: body.times ?? Infinity })
    } else if (path === '/__control/log') {
      return send(res, 200, { log: state.log, collectCalls: state.collectCalls, tickets: Object.fromEntries(state.tickets) })
    } else {
      return send(res, 404, { error: 'unknown control ' + path })
    }
    send(res, 200, { ok: true })
  }

  async function handle(req, res) {
    res.setHeader('access-control-allow-origin', '*')
    res.setHeader('access-control-allow-methods', 'GET, POST, OPTIONS')
    res.setHeader('access-control-allow-headers', req.headers['access-control-request-headers'] || '*')
    res.setHeader('access-control-max-age', '600')
    if (req.method === 'OPTIONS') {
      res.writeHead(204)
      return res.end()
    }
    const url = new URL(req.url, 'http://' + req.headers.host)
    const origin = 'http://' + req.headers.host
    const raw = await readBody(req)
    let body = null
    if (raw.length) {
      try {
        body = JSON.parse(raw.toString('utf8'))
      } catch {
        body = raw.toString('utf8')
      }
    }
    if (url.pathname.startsWith('/__control/')) return control(req, res, url.pathname, body || {})

    state.log.push({
      method: req.method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      headers: { ua: req.headers.ua, token: req.headers.token, v: req.headers.v },
      contentType: req.headers['content-type'] || null,
      body,
      bodyLength: raw.length,
    })

    const script = state.scripts.get(url.pathname)
    if (script && script.left > 0) {
      script.left -= 1
      if (script.delayMs) await new Promise((r) => setTimeout(r, script.delayMs))
      if (script.status && script.status !== 200) return send(res, script.status, script.status === 204 ? '' : { error: 'scripted' })
      if ('state' in script) return envelope(res, script.des ?? null, script.state)
    }

    if (req.method === 'GET' && url.pathname === '/cgi-bin/showqrcode') {
      const png = await QRCode.toBuffer('weixin://fake/' + (url.searchParams.get('ticket') || ''))
      return send(res, 200, png, 'image/png')
    }
    if (req.method === 'GET' && url.pathname.startsWith('/plugin_img/') && url.pathname.endsWith('.png')) {
      return send(res, 200, TINY_PNG, 'image/png')
    }
    if (req.method === 'GET' && (url.pathname.startsWith('/packages/') || url.pathname === '/plugin_img/tamsel22.xdx')) {
      return send(res, 200, Buffer.from('PK-fake-package:' + url.pathname), 'application/octet-stream')
    }
    if (req.method === 'GET' && url.pathname.startsWith('/media/')) {
      return send(res, 404, 'no media here', 'text/plain')
    }
    const route = routes[req.method + ' ' + url.pathname]
    if (!route) return send(res, 404, { state: 404, des: 'not found: ' + url.pathname })
    route(req, res, { body, query: url.searchParams, origin })
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((error) => {
      if (!res.headersSent) send(res, 500, { error: String(error) })
    })
  })

  return new Promise((resolve) => {
    server.listen(port, host, () => {
      const { port: actual } = server.address()
      resolve({
        url: 'http://' + host + ':' + actual,
        close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(() => r()) }),
      })
    })
  })
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = []
    req.on('data', (c) => chunks.push(c))
    req.on('end', () => resolve(Buffer.concat(chunks)))
    req.on('error', reject)
  })
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const port = Number(process.argv[2] || process.env.PORT || 38080)
  startFakeService({ port }).then(({ url }) => {
    console.log('Fake Orvana service on ' + url + ' (sign-in confirms after 3 polls). Ctrl+C stops it.')
  })
}
