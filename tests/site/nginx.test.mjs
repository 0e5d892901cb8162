// The fallback web site as nginx serves it over HTTPS, from a folder laid out by site/layout.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { ROOT } from '../lib/player.mjs';
import { startSite } from '../lib/site.mjs';

const LAYOUT = path.join(ROOT, 'site/layout.sh');
let work, site, photo, track;

// bytes that are not all alike, so a wrong slice shows
function bytes(n, seed) {
  const b = Buffer.alloc(n);
  for (let i = 0, x = seed; i < n; i++) b[i] = (x = (x * 1103515245 + 12345) >>> 0) >>> 24;
  return b;
}

function get(pathname, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = https.request({ host: '127.0.0.1', port: site.port, path: pathname, method, headers, ca: site.cert, agent: false },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      });
    req.on('error', reject);
    req.end();
  });
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'wavorn-site-test-'));
  const dist = path.join(work, 'dist');
  fs.mkdirSync(path.join(dist, 'skins'), { recursive: true });
  fs.mkdirSync(path.join(dist, 'library'));
  photo = bytes(20000, 1);
  track = bytes(150000, 2);
  fs.writeFileSync(path.join(dist, 'skins', 'wood-01.jpg'), photo);
  fs.writeFileSync(path.join(dist, 'library', 'midnight-tram-ola-brightwater.mp3'), track);
  fs.writeFileSync(path.join(dist, 'library', 'other.jpg'), photo);
  fs.writeFileSync(path.join(dist, 'library', '.trackgen-1-0.tmp'), 'unfinished');
  fs.writeFileSync(path.join(dist, 'secret.txt'), 'not for the web');
  execFileSync('bash', [LAYOUT, '--dist', dist, '--out', path.join(work, 'site'), '--base', 'https://wavorn.example.org/']);
  site = await startSite(path.join(work, 'site'));
});

after(async () => {
  if (site) await site.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

test('layout publishes the finished photos and tracks and the server block, and replaces an old layout', () => {
  const out = path.join(work, 'site');
  assert.deepEqual(fs.readdirSync(out).sort(), ['library', 'nginx', 'skins']);
  assert.deepEqual(fs.readdirSync(path.join(out, 'skins')), ['wood-01.jpg']);
  assert.deepEqual(fs.readdirSync(path.join(out, 'library')), ['midnight-tram-ola-brightwater.mp3']);
  const conf = fs.readFileSync(path.join(out, 'nginx', 'wavorn-site.conf'), 'utf8');
  assert.match(conf, /server_name wavorn\.example\.org;/);
  assert.match(conf, new RegExp(`root ${out.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')};`));
  assert.doesNotMatch(conf, /@[A-Z_]+@/);

  // a second layout from a changed dist drops what is gone
  const again = path.join(work, 'again');
  execFileSync('bash', [LAYOUT, '--dist', path.join(work, 'dist'), '--out', again, '--base', 'https://h.test/']);
  fs.rmSync(path.join(work, 'dist', 'skins', 'wood-01.jpg'));
  fs.writeFileSync(path.join(work, 'dist', 'skins', 'bark-05.jpg'), photo);
  execFileSync('bash', [LAYOUT, '--dist', path.join(work, 'dist'), '--out', again, '--base', 'https://h.test/']);
  assert.deepEqual(fs.readdirSync(path.join(again, 'skins')), ['bark-05.jpg']);
  assert.deepEqual(fs.readdirSync(again).sort(), ['library', 'nginx', 'skins'], 'no work folder left');

  for (const [args, message] of [
    [['--dist', path.join(work, 'nowhere'), '--out', again, '--base', 'https://h.test/'], /does not exist; build first/],
    [['--dist', path.join(work, 'dist'), '--out', again, '--base', 'http://h.test/'], /base address must be https:\/\/host\//],
    [['--dist', path.join(work, 'dist'), '--out', again], /usage/],
  ]) {
    const r = spawnSync('bash', [LAYOUT, ...args], { encoding: 'utf8' });
    assert.equal(r.status, 2, args.join(' '));
    assert.match(r.stderr, message);
  }
});

test('photos and tracks: 200 over HTTPS with their type, the whole file, any origin, cached a day', async () => {
  for (const [pathname, type, body] of [
    ['/skins/wood-01.jpg', 'image/jpeg', photo],
    ['/library/midnight-tram-ola-brightwater.mp3', 'audio/mpeg', track],
  ]) {
    const r = await get(pathname, { headers: { Origin: 'http://127.0.0.1:8765' } });
    assert.equal(r.status, 200, pathname);
    assert.equal(r.headers['content-type'], type, pathname);
    assert.equal(Number(r.headers['content-length']), body.length, pathname);
    assert.ok(r.body.equals(body), pathname);
    assert.equal(r.headers['access-control-allow-origin'], '*', pathname);
    assert.match(r.headers['cache-control'], /max-age=86400\b/, pathname);
    assert.equal(r.headers['accept-ranges'], 'bytes', pathname);
    const head = await get(pathname, { method: 'HEAD' });
    assert.equal(head.status, 200);
    assert.equal(Number(head.headers['content-length']), body.length);
    assert.equal(head.body.length, 0);
  }
});

test('byte ranges of a track', async () => {
  const name = '/library/midnight-tram-ola-brightwater.mp3', size = track.length;
  const cases = [
    ['bytes=0-99', 0, 99],
    ['bytes=1000-', 1000, size - 1],
    ['bytes=-500', size - 500, size - 1],
    [`bytes=${size - 10}-${size + 1000}`, size - 10, size - 1],
  ];
  for (const [range, from, to] of cases) {
    const r = await get(name, { headers: { Range: range, Origin: 'http://127.0.0.1:8765' } });
    assert.equal(r.status, 206, range);
    assert.equal(r.headers['content-range'], `bytes ${from}-${to}/${size}`, range);
    assert.ok(r.body.equals(track.subarray(from, to + 1)), range);
    assert.equal(r.headers['access-control-allow-origin'], '*', range);
    assert.match(r.headers['access-control-expose-headers'], /Content-Range/, range);
  }
  const beyond = await get(name, { headers: { Range: `bytes=${size}-` } });
  assert.equal(beyond.status, 416);
});

test('preflight requests are answered for every origin', async () => {
  for (const pathname of ['/library/midnight-tram-ola-brightwater.mp3', '/skins/wood-01.jpg']) {
    const r = await get(pathname, {
      method: 'OPTIONS',
      headers: { Origin: 'http://localhost:9000', 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'range' },
    });
    assert.equal(r.status, 204, pathname);
    assert.equal(r.headers['access-control-allow-origin'], '*');
    assert.match(r.headers['access-control-allow-methods'], /\bGET\b/);
    assert.match(r.headers['access-control-allow-headers'], /\brange\b/i);
    assert.equal(r.headers['access-control-max-age'], '86400');
    assert.equal(r.body.length, 0);
  }
});

test('every other path gets 404', async () => {
  const paths = ['/', '/index.html', '/secret.txt', '/skins', '/skins/', '/skins/missing-01.jpg', '/skins/Wood-01.jpg',
    '/skins/wood-01.png', '/skins/wood-01.jpg/', '/library', '/library/', '/library/other.jpg', '/library/missing.mp3',
    '/library/Midnight-Tram-Ola-Brightwater.mp3', '/library/.trackgen-1-0.tmp', '/nginx/wavorn-site.conf',
    '/library/../secret.txt', '/skins/%2e%2e/nginx/wavorn-site.conf', '/favicon.ico'];
  for (const p of paths) {
    const r = await get(p);
    assert.equal(r.status, 404, p);
    assert.equal(r.headers['cache-control'], undefined, `${p}: a miss is not cached`);
  }
});

test('the site speaks HTTPS only', async () => {
  const status = await new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port: site.port, path: '/skins/wood-01.jpg', agent: false }, (res) => {
      res.resume();
      resolve(res.statusCode);
    }).on('error', reject);
  });
  assert.equal(status, 400);
});
