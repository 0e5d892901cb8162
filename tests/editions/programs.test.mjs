// Every built program: linked statically, its version line, its embedded photo and page, served exactly.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { rawGet, startPlayer } from '../lib/player.mjs';
import { programs, expectations, DIST, EDITIONS_OUT } from './expect.mjs';

const PROGRAMS = programs();
const EXPECT = expectations();


async function pool(items, size, work) {
  const results = new Map();
  let next = 0;
  await Promise.all(Array.from({ length: size }, async () => {
    while (next < items.length) {
      const item = items[next++];
      results.set(item, await work(item));
    }
  }));
  return results;
}

// A skins folder that holds a different photo under every name: the default skin must still come from the program.
const decoy = fs.mkdtempSync(path.join(os.tmpdir(), 'decoy-skins-'));
process.on('exit', () => fs.rmSync(decoy, { recursive: true, force: true }));

test('every edition of the catalogue has its program, and each exists', () => {
  assert.deepEqual([...PROGRAMS].sort(), [...EXPECT.keys()].sort());
  for (const p of PROGRAMS) {
    assert.ok(fs.existsSync(path.join(DIST, 'bin', p)), `${p} not in dist/bin`);
    assert.ok(EXPECT.has(p), `${p} has no record`);
  }
});

test('programs: static, version line, embedded photo, page route length', async () => {
  const seen = await pool(PROGRAMS, 8, async (name) => {
    const e = EXPECT.get(name);
    const file = path.join(DIST, 'bin', name);
    const bin = fs.readFileSync(file);

    const segments = execFileSync('readelf', ['-lW', file], { encoding: 'utf8' });
    assert.ok(!/\bINTERP\b/.test(segments), `${name}: has a program interpreter`);
    const dynamic = execFileSync('readelf', ['-dW', file], { encoding: 'utf8' });
    assert.ok(!/\(NEEDED\)/.test(dynamic), `${name}: needs a shared library`);

    const version = execFileSync(file, ['--version'], { encoding: 'utf8' });
    assert.equal(version, `${name} 2.1.0 (WAVORN native standalone, 100 real-photo skins, real-MP3 playlist library)\n`);

    const photo = fs.readFileSync(path.join(DIST, 'skins', `${e.skin}.jpg`));
    assert.ok(bin.includes(photo), `${name}: ${e.skin}.jpg not embedded`);
    fs.writeFileSync(path.join(decoy, `${e.skin}.jpg`), Buffer.from('not the embedded photo'));

    const page = fs.readFileSync(path.join(EDITIONS_OUT, e.NNN, 'page.html'));
    // the constant: the page's bytes and one zero byte
    const header = fs.readFileSync(path.join(EDITIONS_OUT, e.NNN, 'edition.h'), 'utf8');
    const html = header.match(/PLAYER_HTML\[\] = \{([^}]*)\}/)[1].split(',').map(Number);
    assert.equal(html.length - 1, page.length, `${name}: sizeof PLAYER_HTML - 1`);
    assert.equal(html.at(-1), 0);
    const p = await startPlayer(name, { env: { WAVORN_SKINS_DIR: decoy } });
    try {
      const r = await rawGet(p.port, '/');
      assert.equal(r.status, 200, name);
      assert.equal(r.headers['content-type'], 'text/html; charset=utf-8');
      assert.equal(Number(r.headers['content-length']), page.length, `${name}: announced length`);
      assert.ok(r.body.equals(page), `${name}: page body differs from the assembled page`);
      const s = await rawGet(p.port, `/skins/${e.skin}.jpg`);
      assert.equal(s.status, 200);
      assert.ok(s.body.equals(photo), `${name}: default skin not answered from the embedded photo`);
      assert.ok(p.line.startsWith(`${name} playing at http://127.0.0.1:${p.port}/?demo&theme=${e.theme}&skin=${e.skin} `));
      return { photo: s.body, page: r.body, version };
    } finally {
      await p.stop();
    }
  });

  // Editions N and N + 100 embed the same photo, with their own name, theme and page.
  for (const [a, b] of [['player-029-dalvero', 'player-129-dostrava'], ['player-001-vantrel', 'player-101-alvostri'],
    ['player-050-zaltrix', 'player-150-zelvastri']]) {
    if (!seen.has(a) || !seen.has(b)) continue;
    assert.ok(seen.get(a).photo.equals(seen.get(b).photo), `${a} and ${b}: photos differ`);
    assert.ok(!seen.get(a).page.equals(seen.get(b).page));
    assert.notEqual(seen.get(a).version, seen.get(b).version);
  }
  if (seen.has('player-100-zevrandi') && seen.has('player-101-alvostri'))
    assert.ok(!seen.get('player-100-zevrandi').photo.equals(seen.get('player-101-alvostri').photo));
});
