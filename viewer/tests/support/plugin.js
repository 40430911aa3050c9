import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import WebSocket from 'ws';
import { artboardPng } from './png.js';
import { PORT } from './preview-server.js';

// Stands in for the design tool's companion plugin: renders artboard pictures
// into its own folder and announces them over the preview WebSocket.
export class FakePlugin {
  constructor() {
    this.folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orvana-viewer-'));
    this.socket = null;
    this.received = [];
  }

  async connect() {
    this.socket = new WebSocket(`ws://127.0.0.1:${PORT}/plugin`);
    this.socket.on('message', (data) => this.received.push(JSON.parse(String(data))));
    await new Promise((resolve, reject) => {
      this.socket.once('open', resolve);
      this.socket.once('error', reject);
    });
    this.send({ action: 'setPath', data: this.folder });
  }

  send(message) {
    this.socket.send(typeof message === 'string' ? message : JSON.stringify(message));
  }

  // Resolves once the server has read everything sent so far: it reads frames in
  // order and answers a ping only after handling the messages before it.
  taken() {
    return new Promise((resolve) => {
      const done = () => {
        this.socket.off('pong', done);
        this.socket.off('close', done);
        resolve();
      };
      this.socket.on('pong', done);
      this.socket.on('close', done);
      this.socket.ping();
    });
  }

  render(artboard, colour = [57, 126, 245]) {
    fs.writeFileSync(path.join(this.folder, `${artboard.guid}.png`), artboardPng(artboard.w, artboard.h, colour));
  }

  setDoc(doc) {
    this.send({ action: 'setDoc', ...doc });
  }

  // Files first, then the frame, as the real plugin does. Await the result where
  // the server must hold the artboard before the next step (a page loaded later
  // would otherwise get it twice: once asked for, once relayed).
  upArt(artboard, doc, colour) {
    if (colour !== null) this.render(artboard, colour);
    this.send({ action: 'upArt', guid: artboard.guid, doc: doc.guid, name: artboard.name, w: artboard.w, h: artboard.h });
    return this.taken();
  }

  close() {
    if (this.socket) this.socket.terminate();
    fs.rmSync(this.folder, { recursive: true, force: true });
  }
}

export const threeArtboards = {
  guid: 'doc-1',
  name: 'Shop%20App',
  list: [
    { guid: 'ab-1', name: 'Home%20Page', w: 375, h: 812 },
    { guid: 'ab-2', name: 'Cart', w: 375, h: 700 },
    { guid: 'ab-3', name: 'Pay', w: 375, h: 900 },
  ],
};
