// The preview protocol as a web developer would write it with the `ws`
// package: the benchmark's peer. node relay.mjs PORT
import http from 'node:http';
import { WebSocketServer } from 'ws';

const port = Number(process.argv[2] ?? 31029);
const page = '<!DOCTYPE html><title>relay</title>';
let lastArt = {};
const documents = new Map();
let folder = '';

const server = http.createServer((req, res) => {
  if (req.url === '/' || req.url.startsWith('/?')) {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(page);
  } else {
    res.writeHead(404);
    res.end('404 Not Found');
  }
});
const wss = new WebSocketServer({ server, maxPayload: 100 * 1024 * 1024 });

function broadcast(value) {
  const text = JSON.stringify(value);
  for (const client of wss.clients) client.send(text);
}

wss.on('connection', (socket) => {
  socket.send(JSON.stringify(lastArt));
  socket.on('message', (data, isBinary) => {
    if (isBinary) return socket.send(data, { binary: true });
    let message;
    try {
      message = JSON.parse(data.toString());
    } catch (error) {
      return console.error('parse error', error.message);
    }
    if (message === null || typeof message !== 'object' || Array.isArray(message) || !('action' in message)) return;
    const { action, ...rest } = message;
    switch (action) {
      case 'upArt': lastArt = message; broadcast(message); break;
      case 'setDoc': if (typeof rest.guid === 'string') documents.set(rest.guid, rest); break;
      case 'getDoc': {
        const doc = documents.get(rest.guid);
        if (doc) socket.send(JSON.stringify({ ...doc, action: 'upDoc' }));
        break;
      }
      case 'setPath': if (typeof rest.data === 'string') folder = rest.data; break;
      case 'getPath': broadcast({ action: 'setPath', data: folder }); break;
      case 'getFirstArt': socket.send(JSON.stringify(lastArt)); break;
      case 'pdfMerge': case 'pluginHeart': break;
      default: broadcast(message);
    }
  });
});

server.listen(port, '127.0.0.1', () => console.error(`node relay listening on 127.0.0.1:${port}`));
