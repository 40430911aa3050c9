import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const PORT = 31028;
const viewerDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export function previewBinary() {
  const buildDir = process.env.ORVANA_BUILD_DIR || path.join(viewerDir, '../build/release');
  const binary = path.join(buildDir, 'src/main/orvana-preview');
  if (!fs.existsSync(binary)) {
    throw new Error(`orvana-preview not found at ${binary}; build it or set ORVANA_BUILD_DIR`);
  }
  return binary;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts once; resolves with the process when it listens, or rejects with its
// standard error when it exits first.
function startOnce(binary) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ['--listen', `127.0.0.1:${PORT}`], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    const events = [];
    let stdoutRest = '';
    child.stdout.on('data', (data) => {
      const lines = (stdoutRest + data).split('\n');
      stdoutRest = lines.pop();
      for (const line of lines) if (line) events.push(JSON.parse(line));
    });
    child.stderr.on('data', (data) => {
      stderr += data;
      if (stderr.includes('listening on')) resolve({ child, events, stderr: () => stderr });
    });
    child.on('exit', (code) => reject(Object.assign(new Error(`orvana-preview exited (${code}): ${stderr}`), { stderr })));
    child.on('error', reject);
  });
}

// The preview server the page talks to. Another developer's test run may hold
// the port for a moment, so starting waits for it instead of failing at once.
export class PreviewServer {
  constructor(binary = previewBinary()) {
    this.binary = binary;
    this.process = null;
  }

  async start({ patienceMs = 60_000 } = {}) {
    const giveUp = Date.now() + patienceMs;
    for (;;) {
      try {
        this.process = await startOnce(this.binary);
        return;
      } catch (error) {
        const portTaken = /in use|EADDRINUSE/i.test(error.stderr || '');
        if (!portTaken || Date.now() > giveUp) throw error;
        await sleep(250);
      }
    }
  }

  get events() {
    return this.process ? this.process.events : [];
  }

  async stop() {
    const running = this.process;
    this.process = null;
    if (!running || running.child.exitCode !== null) return;
    const exited = new Promise((resolve) => running.child.once('exit', resolve));
    running.child.kill('SIGTERM');
    const timer = setTimeout(() => running.child.kill('SIGKILL'), 5_000);
    await exited;
    clearTimeout(timer);
  }

  async restart() {
    await this.stop();
    await this.start();
  }
}
