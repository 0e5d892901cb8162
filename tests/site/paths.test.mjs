// site/layout.sh with output, certificate and key paths that hold the characters nginx gives a meaning:
// nginx takes the laid-out server block and reads exactly those paths; a path it cannot take is refused
// before anything is replaced.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ROOT } from '../lib/player.mjs';
import { makeCert, serveLaidOut, testLaidOut } from '../lib/site.mjs';

const LAYOUT = path.join(ROOT, 'site/layout.sh');
const PHOTO = Buffer.from('photo of wood-01'), TRACK = Buffer.from('track of no. 9');
let work, dist, certPem, keyPem;

function layout(args, options = {}) {
  return spawnSync('bash', [LAYOUT, '--dist', dist, '--base', 'https://wavorn.example.org/', ...args],
    { encoding: 'utf8', ...options });
}

// every file under dir with its bytes
function snapshot(dir) {
  return fs.readdirSync(dir, { recursive: true }).sort()
    .map((f) => [f, fs.statSync(path.join(dir, f)).isFile() ? fs.readFileSync(path.join(dir, f), 'latin1') : '/']);
}

before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'wavorn-site-paths-'));
  dist = path.join(work, 'dist');
  fs.mkdirSync(path.join(dist, 'skins'), { recursive: true });
  fs.mkdirSync(path.join(dist, 'library'));
  fs.writeFileSync(path.join(dist, 'skins', 'wood-01.jpg'), PHOTO);
  fs.writeFileSync(path.join(dist, 'library', 'no-9-groove-the-wavorn-house-band.mp3'), TRACK);
  makeCert(work);
  certPem = fs.readFileSync(path.join(work, 'cert.pem'));
  keyPem = fs.readFileSync(path.join(work, 'key.pem'));
});

after(() => fs.rmSync(work, { recursive: true, force: true }));

test('nginx takes the server block and reads exactly the output, certificate and key paths given', async () => {
  // "\n" and "\t" as two characters each: nginx would read a bare backslash pair as a line break or a tab
  const all = ` &|;#'\\"{}@KEY@`;
  for (const [i, chars] of [' ', '&', '|', ';', '#', "'", '\\', '"', '\\n\\t', all].entries()) {
    const dir = path.join(work, `case ${i}`);
    const out = path.join(dir, `site${chars}out`);
    const cert = path.join(dir, `cert${chars}.pem`), key = path.join(dir, `key${chars}.pem`);
    fs.mkdirSync(dir);
    fs.writeFileSync(cert, certPem);
    fs.writeFileSync(key, keyPem);
    const r = layout(['--out', out, '--cert', cert, '--key', key]);
    assert.equal(r.status, 0, `${chars}: ${r.stderr}`);
    assert.equal(r.stdout, `site: 1 photos, 1 tracks in ${out}\n`, chars);
    const conf = path.join(out, 'nginx', 'wavorn-site.conf');

    const t = testLaidOut(conf);
    assert.equal(t.status, 0, `${chars}: nginx -t: ${t.output}`);
    assert.deepEqual(t.opened.filter((p) => p.endsWith('.pem')).sort(), [cert, key].sort(), chars);

    // the root: the photo and the track come from the folder given, nothing else does
    const site = await serveLaidOut(conf, { ca: certPem });
    try {
      for (const [pathname, body] of [['/skins/wood-01.jpg', PHOTO],
        ['/library/no-9-groove-the-wavorn-house-band.mp3', TRACK]]) {
        const res = await site.get(pathname);
        assert.equal(res.status, 200, `${chars}: ${pathname}`);
        assert.ok(res.body.equals(body), `${chars}: ${pathname}`);
      }
      assert.equal((await site.get('/nginx/wavorn-site.conf')).status, 404, chars);
    } finally {
      await site.stop();
    }
  }
});

test('a path with a line break or "$" is refused with status 2 before anything is replaced', () => {
  const here = path.join(work, 'refused'), old = path.join(here, 'old'), dollarDir = path.join(here, 'cost$HOME');
  fs.mkdirSync(dollarDir, { recursive: true });
  assert.equal(layout(['--out', old]).status, 0);
  const laidOut = snapshot(old);
  for (const [option, value, cwd] of [
    ['--out', path.join(here, 'new\nline')],
    ['--out', path.join(here, 'site$HOME')],
    ['--out', 'relative', dollarDir], // the folder it would be made in holds the "$"
    ['--cert', path.join(here, 'cert\n.pem')],
    ['--key', path.join(here, '$key.pem')],
  ]) {
    const args = option === '--out' ? ['--out', value] : ['--out', old, option, value];
    const r = layout(args, { cwd: cwd || here });
    assert.equal(r.status, 2, `${option} ${value}`);
    assert.ok(r.stderr.startsWith(`layout.sh: ${option}: nginx cannot take a path holding a line break or "$"`),
      r.stderr);
    assert.equal(r.stdout, '', value);
    assert.deepEqual(snapshot(old), laidOut, `${option} ${value}: the old layout is untouched`);
    assert.deepEqual(fs.readdirSync(here).sort(), ['cost$HOME', 'old'], `${option} ${value}: no folder made`);
    assert.deepEqual(fs.readdirSync(dollarDir), [], `${option} ${value}: no folder made`);
  }
});
