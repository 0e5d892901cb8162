// Starts a built player program on a free port and reads the bound port from its start line.
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const DIST = process.env.DIST_DIR || path.join(ROOT, 'dist');

// program: a path, or a program name looked up in dist/bin. Resolves to { proc, port, url, line, stop() }.
export function startPlayer(program, { args = [], env = {}, cwd = DIST } = {}) {
  const file = program.includes('/') ? program : path.join(DIST, 'bin', program);
  const proc = spawn(file, ['--port', '0', ...args], {
    cwd,
    env: { ...process.env, PATH: '/nonexistent', ...env }, // no xdg-open: the opener fails quietly
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`${file}: no start line`)), 5000);
    proc.on('exit', (code) => reject(new Error(`${file} exited with ${code}`)));
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\/\S*/);
      if (m && out.includes('\n')) {
        clearTimeout(timer);
        const port = Number(m[1]);
        resolve({
          proc, port, line: out, url: m[0], base: `http://127.0.0.1:${port}`,
          stop: () => new Promise((r) => { if (proc.exitCode !== null) return r(); proc.once('exit', r); proc.kill('SIGTERM'); }),
        });
      }
    });
  });
}

// One raw HTTP exchange with a player; resolves to { status, headers (lower-case names), body (Buffer) }.
export function rawGet(port, target) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    const s = net.connect(port, '127.0.0.1', () => s.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`));
    s.on('data', (d) => chunks.push(d));
    s.on('error', reject);
    s.on('end', () => {
      const all = Buffer.concat(chunks);
      const cut = all.indexOf('\r\n\r\n');
      const head = all.subarray(0, cut).toString('latin1').split('\r\n');
      const headers = Object.fromEntries(head.slice(1).map((l) => [l.slice(0, l.indexOf(':')).toLowerCase(), l.slice(l.indexOf(':') + 1).trim()]));
      resolve({ status: Number(head[0].split(' ')[1]), headers, body: all.subarray(cut + 4) });
    });
  });
}
