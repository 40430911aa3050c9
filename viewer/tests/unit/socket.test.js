import { describe, expect, it } from 'vitest';
import { createConnection } from '../../src/socket.js';
import { createStore } from '../../src/store.js';

// A WebSocket the test drives by hand.
class FakeSocket {
  static OPEN = 1;
  static made = [];

  constructor(address) {
    this.address = address;
    this.readyState = 0;
    this.sent = [];
    this.closed = false;
    FakeSocket.made.push(this);
  }

  send(text) { this.sent.push(JSON.parse(text)); }
  close() { this.closed = true; }
  open() { this.readyState = FakeSocket.OPEN; this.onopen(); }
  receive(text) { this.onmessage({ data: text }); }
  fail() { this.onerror(); this.readyState = 3; this.onclose(); }
  closedByPeer() { this.readyState = 3; this.onclose(); }
}

function setUp() {
  FakeSocket.made = [];
  const timers = [];
  const app = createStore('phone.test');
  const connection = createConnection(app, {
    hostname: 'phone.test',
    WebSocketClass: FakeSocket,
    setTimer: (run, delay) => timers.push({ run, delay }),
  });
  const latest = () => FakeSocket.made.at(-1);
  // Runs the one pending retry and returns its delay.
  const retry = () => {
    expect(timers).toHaveLength(1);
    const { run, delay } = timers.pop();
    run();
    return delay;
  };
  return { app, connection, timers, latest, retry };
}

describe('reconnecting', () => {
  it('backs off from 250 ms, doubling to at most 2 s, one socket at a time', () => {
    const { connection, latest, retry, timers } = setUp();
    connection.connect();
    const delays = [];
    for (let attempt = 0; attempt < 6; attempt++) {
      latest().fail();
      delays.push(retry());
    }
    expect(delays).toEqual([250, 500, 1000, 2000, 2000, 2000]);
    expect(FakeSocket.made).toHaveLength(7);
    expect(FakeSocket.made.every((socket) => socket.address === 'ws://phone.test:31028/')).toBe(true);
    // Asking again while a socket exists opens no second one.
    connection.connect();
    expect(FakeSocket.made).toHaveLength(7);
    expect(timers).toHaveLength(0);
  });

  it('starts from 250 ms again once a connection has opened', () => {
    const { app, connection, latest, retry } = setUp();
    connection.connect();
    latest().fail();
    retry();
    latest().fail();
    expect(retry()).toBe(500);
    latest().open();
    expect(app.connected.value).toBe(true);
    expect(latest().sent).toEqual([{ action: 'getFirstArt' }]);
    latest().closedByPeer();
    expect(app.connected.value).toBe(false);
    expect(retry()).toBe(250);
  });

  it('a "close" frame drops the socket at once and reconnects after its close event', () => {
    const { app, connection, latest, retry, timers } = setUp();
    connection.connect();
    const first = latest();
    first.open();
    first.receive(JSON.stringify({ action: 'close' }));
    expect(first.closed).toBe(true);
    expect(app.connected.value).toBe(false);
    expect(timers).toHaveLength(0);
    // Frames still arriving on the dropped socket change nothing.
    first.receive(JSON.stringify({ action: 'upArt', guid: 'a', doc: 'd', name: 'A', w: 1, h: 1 }));
    expect(app.img.value.time).toBeUndefined();
    first.closedByPeer();
    expect(retry()).toBe(250);
    latest().open();
    expect(app.connected.value).toBe(true);
  });
});

describe('frames', () => {
  it('ignores frames that are not objects with a known action, without throwing', () => {
    const { app, connection, latest } = setUp();
    connection.connect();
    latest().open();
    const before = { img: app.img.value, doc: app.doc.value, connected: app.connected.value };
    for (const text of ['not json', '', 'null', '[]', '"upArt"', '42', '{}', '{"action":"toString"}',
      '{"action":"constructor"}', '{"action":7}', '{"action":"upart","guid":"a"}']) {
      expect(() => latest().receive(text)).not.toThrow();
    }
    expect({ img: app.img.value, doc: app.doc.value, connected: app.connected.value }).toEqual(before);
    expect(latest().sent).toEqual([{ action: 'getFirstArt' }]);
  });
});
