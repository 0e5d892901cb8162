// The two build settings, given to make, reach the programs: page titles and the two-deck header (host), footers
// (contact), the page scripts and the skin script (base address), and the server's redirects (base address).
// Builds two programs through the make front end into a build and output folder of its own.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ROOT, rawGet, startPlayer } from '../lib/player.mjs';

const BASE = 'https://players.example.net:8443/';
const HOST = 'players.example.net';
const CONTACT = 'help-desk@example.net';
const DEFAULTS = ['wavorn.example.org']; // nothing of the default settings may be left in a page

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'settings-'));
const build = path.join(tmp, 'build'), dist = path.join(tmp, 'dist'), empty = path.join(tmp, 'empty');
const PROGRAMS = ['player-001-vantrel', 'player-029-dalvero', 'player-131-farstrel'];


// a make of its own, not a part of the make that may run these tests
const makeEnv = Object.fromEntries(Object.entries(process.env).filter(([k]) => !['MAKEFLAGS', 'MFLAGS', 'MAKELEVEL'].includes(k)));

before(() => {
  fs.mkdirSync(empty);
  // the output folder is a setting of the build tree; make keeps it when it configures the tree again
  const conf = spawnSync('cmake', ['-S', ROOT, '-B', build, `-DDIST_DIR=${dist}`], { encoding: 'utf8' });
  assert.equal(conf.status, 0, conf.stderr);
  for (const p of PROGRAMS) {
    const r = spawnSync('make', ['-C', ROOT, p, `BUILD=${build}`, `FALLBACK_BASE=${BASE}`, `CONTACT=${CONTACT}`],
      { encoding: 'utf8', env: makeEnv });
    assert.equal(r.status, 0, r.stdout.slice(-2000) + r.stderr.slice(-2000));
  }
});
after(() => fs.rmSync(tmp, { recursive: true, force: true }));

test('the settings stand in every page and reach the redirects', async () => {
  for (const name of PROGRAMS) {
    const word = name.slice(11), title = word[0].toUpperCase() + word.slice(1);
    // started in an empty folder with empty folder overrides: no photo or track is found on disk
    const p = await startPlayer(path.join(dist, 'bin', name),
      { cwd: empty, env: { WAVORN_SKINS_DIR: empty, WAVORN_LIBRARY_DIR: empty } });
    try {
      const page = (await rawGet(p.port, '/')).body.toString('utf8');
      assert.ok(page.includes(`<title>WAVORN ${title} — ${HOST}</title>`), `${name}: title`);
      for (const d of DEFAULTS) assert.ok(!page.includes(d), `${name}: ${d} left in the page`);
      const footer = page.match(/<footer>[\s\S]*?<\/footer>/)[0];
      assert.ok(footer.includes(CONTACT), `${name}: contact in the footer`);
      const skinScript = page.match(/<script id="wavorn-skin-js">[\s\S]*?<\/script>/)[0];
      assert.ok(skinScript.includes(BASE), `${name}: base address in the skin script`);
      const mainScripts = page.replace(skinScript, '').match(/<script>[\s\S]*?<\/script>/g) || [];
      assert.ok(mainScripts.some((s) => s.includes(BASE)), `${name}: base address in the page script`);
      if (name === 'player-001-vantrel') {
        const header = page.match(/<header>[\s\S]*?<\/header>/)[0];
        assert.ok(header.includes(HOST) && !header.includes(BASE), `${name}: host in the two-deck header`);
      }
      for (const [target, location] of [
        ['/skins/wood-01.jpg', `${BASE}skins/wood-01.jpg`],
        ['/library/next-player-alvostri-radio.mp3', `${BASE}library/next-player-alvostri-radio.mp3`],
      ]) {
        const r = await rawGet(p.port, target);
        assert.equal(r.status, 302, `${name}: ${target}`);
        assert.equal(r.headers.location, location, `${name}: ${target}`);
      }
    } finally {
      await p.stop();
    }
  }
});
