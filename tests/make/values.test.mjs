// The make front end with a packager's values, in a copy of the tree whose path holds a blank: a setting
// the assembly would refuse stops make before anything is made or run; valid settings at their limits
// build; DESTDIR and PREFIX are taken whole; the site target lays out a site nginx serves.
// The tests run in order: the refusals on the fresh copy, then one build that the others use.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ROOT, rawGet, startPlayer } from '../lib/player.mjs';
import { makeCert, serveLaidOut } from '../lib/site.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'wavorn-make-'));
const tree = path.join(work, 'check out', 'tree');
const build = path.join(tree, 'build'), dist = path.join(tree, 'dist');
const SOURCES = ['CMakeLists.txt', 'Makefile', 'editions', 'server', 'page', 'skin', 'twodeck', 'site'];

// a base address of n bytes, with a port
function longBase(n) {
  const label = (c) => c.repeat(60);
  const host = `${label('a')}.${label('b')}.${label('c')}.${label('d')}.`;
  return `https://${host}${'e'.repeat(n - host.length - 'https://:65535/'.length)}:65535/`;
}
const BASE = longBase(304), HOST = BASE.slice(8, -7);
const CONTACT = 'Help.Desk+wavorn_%1@ex-ample.net';

// a make of its own, with the Makefile's defaults for every value not given
const makeEnv = Object.fromEntries(Object.entries(process.env).filter(([k]) =>
  !['MAKEFLAGS', 'MFLAGS', 'MAKELEVEL', 'FALLBACK_BASE', 'CONTACT', 'DESTDIR', 'PREFIX', 'BUILD'].includes(k)));
const make = (args) => spawnSync('make', ['-C', tree, ...args], { encoding: 'utf8', env: makeEnv });

// every entry under dir (but the build folder) with its size and time, or with its bytes
function snapshot(dir, { bytes = false } = {}) {
  return fs.readdirSync(dir, { recursive: true })
    .filter((f) => f !== 'build' && !f.startsWith(`build${path.sep}`)).sort()
    .map((f) => {
      const p = path.join(dir, f), st = fs.statSync(p);
      return [f, st.isFile() && bytes ? fs.readFileSync(p, 'latin1') : `${st.size} ${st.mtimeMs}`];
    });
}
const words = (s) => s.replace(/\s+/g, ' ');

before(() => {
  for (const f of SOURCES) fs.cpSync(path.join(ROOT, f), path.join(tree, f), { recursive: true });
});
after(() => fs.rmSync(work, { recursive: true, force: true }));

test('a setting the assembly would refuse stops make, make site and make install before anything is made', () => {
  // a folder of the user's that the pieces of a split value would name, and a file a command would make
  const victim = path.join(work, 'victim'), touched = path.join(work, 'touched'), stage = path.join(work, 'stage');
  for (const sub of ['skins', 'library']) {
    fs.mkdirSync(path.join(victim, sub), { recursive: true });
    fs.writeFileSync(path.join(victim, sub, 'mine.txt'), `the user's ${sub}`);
  }
  const sources = snapshot(tree), theirs = snapshot(victim, { bytes: true });
  for (const [target, setting, value] of [
    [null, 'FALLBACK_BASE', 'https://b.example/;x'],
    [null, 'FALLBACK_BASE', `https://b.example/;--out;${victim}`],
    ['site', 'FALLBACK_BASE', `https://b.example/;--out;${victim}`],
    [null, 'FALLBACK_BASE', `https://b.example/;--skins;${victim}`],
    ['configure', 'FALLBACK_BASE', `https://x.example/'; touch '${touched}'; echo '`],
    [null, 'FALLBACK_BASE', 'https://b.example/ '], // cmake itself would drop the blank
    [null, 'FALLBACK_BASE', "'https://b.example/'"], // and these quotes
    [null, 'FALLBACK_BASE', 'https://b\\.example/'],
    [null, 'FALLBACK_BASE', longBase(305)],
    ['install', 'CONTACT', `help@example.net;--out;${victim}`],
    ['configure', 'CONTACT', `help@example.net'; touch '${touched}'; echo '`],
    [null, 'CONTACT', 'help desk@example.net'],
  ]) {
    const what = `make ${target || ''} ${setting}=${value}`;
    const r = make([...(target ? [target] : []), `${setting}=${value}`, `DESTDIR=${stage}`]);
    assert.notEqual(r.status, 0, what);
    assert.ok(words(r.stderr).includes(words(`${setting} "${value}": the `)), `${what}: ${r.stderr}`);
    assert.ok(!fs.existsSync(path.join(build, 'Makefile')), `${what}: nothing generated`);
    assert.deepEqual(snapshot(tree), sources, `${what}: the tree is as it was, no dist`);
    assert.deepEqual(snapshot(victim, { bytes: true }), theirs, `${what}: the user's folder is untouched`);
    assert.ok(!fs.existsSync(touched) && !fs.existsSync(stage), `${what}: nothing run, nothing installed`);
  }
});

test('settings at their limits build and stand in the program: a 304-byte base address, an odd contact', async () => {
  assert.equal(BASE.length, 304);
  const r = make(['player-029-dalvero', `FALLBACK_BASE=${BASE}`, `CONTACT=${CONTACT}`]);
  assert.equal(r.status, 0, r.stdout.slice(-2000) + r.stderr.slice(-2000));
  const empty = path.join(work, 'empty');
  fs.mkdirSync(empty);
  const p = await startPlayer(path.join(dist, 'bin', 'player-029-dalvero'),
    { cwd: empty, env: { WAVORN_SKINS_DIR: empty, WAVORN_LIBRARY_DIR: empty } });
  try {
    const page = (await rawGet(p.port, '/')).body.toString('utf8');
    assert.ok(page.includes(`<title>WAVORN Dalvero — ${HOST}</title>`), 'host in the title');
    assert.ok(page.match(/<footer>[\s\S]*?<\/footer>/)[0].includes(CONTACT), 'contact in the footer');
    for (const target of ['/skins/wood-01.jpg', '/library/next-player-alvostri-radio.mp3']) {
      const res = await rawGet(p.port, target);
      assert.equal(res.status, 302, target);
      assert.equal(res.headers.location, BASE + target.slice(1), target);
    }
  } finally {
    await p.stop();
  }
});

test('the configure check keeps the assembly\'s rules', () => {
  const assemble = path.join(build, 'editions', 'assemble'), out = path.join(work, 'assembled');
  const check = path.join(tree, 'editions', 'settings.cmake');
  const base = 'https://wavorn.example.org/', contact = 'players@wavorn.example.org';
  for (const [fallback, address, ok] of [
    [BASE, contact, true], ['https://0/', contact, true], ['https://a.-b--c/', contact, true],
    ['https://a:1/', contact, true], ['https://a:00080/', contact, true],
    [longBase(305), contact, false], ['https://a:0/', contact, false], ['https://a:65536/', contact, false],
    ['https://a:000080/', contact, false], ['https://a:/', contact, false], ['https://a:1:2/', contact, false],
    ['https://A/', contact, false], ['https://a..b/', contact, false], ['https://.a/', contact, false],
    ['https://a-/', contact, false], ['https:///', contact, false], ['https://a/b/', contact, false],
    ['http://a/', contact, false], ['https://a', contact, false], ['', contact, false],
    [base, CONTACT, true], [base, 'a@b', true], [base, `${'a'.repeat(250)}@b.c`, true],
    [base, `${'a'.repeat(251)}@b.c`, false], [base, 'a@b@c', false], [base, '@b', false], [base, 'a@', false],
    [base, 'ab', false], [base, "o'neil@b", false], [base, 'a\\b@c', false], [base, '', false],
  ]) {
    const what = `${fallback} ${address}`;
    const c = spawnSync('cmake', [`-DFALLBACK_BASE='${fallback}'`, `-DCONTACT='${address}'`, '-P', check],
      { encoding: 'utf8' });
    assert.equal(c.status === 0, ok, `configure check: ${what}: ${c.stderr}`);
    const a = spawnSync(assemble, ['--catalogue', path.join(tree, 'editions', 'catalogue.json'), '--root', tree,
      '--skins', path.join(dist, 'skins'), '--fallback', fallback, '--contact', address, '--edition', '29', '--out', out],
    { encoding: 'utf8' });
    assert.equal(a.status === 0, ok, `assemble: ${what}: ${a.stderr}`);
  }
});

test('make install takes DESTDIR and PREFIX whole', () => {
  const photos = fs.readdirSync(path.join(dist, 'skins')).map((n) => `usr/share/tunecrate/skins/${n}`);
  const inst = path.join(work, 'inst');
  fs.mkdirSync(inst);
  const topBefore = fs.readdirSync(tree);
  // the program is built: -o all runs the install recipe alone
  for (const [destdir, prefix, at] of [
    [path.join(inst, "st age 'one'"), '/opt/wav "orn\'s" player', path.join(inst, "st age 'one'")],
    ['pkg root', null, path.join(tree, 'pkg root')], // relative: taken from the tree
  ]) {
    const r = make(['-o', 'all', 'install', `DESTDIR=${destdir}`, ...(prefix ? [`PREFIX=${prefix}`] : [])]);
    assert.equal(r.status, 0, r.stderr);
    const files = fs.readdirSync(at, { recursive: true })
      .filter((f) => fs.statSync(path.join(at, f)).isFile()).sort();
    const bin = path.join((prefix || '/usr/local').slice(1), 'bin', 'player-029-dalvero');
    assert.deepEqual(files, [bin, ...photos].sort(), destdir);
    assert.deepEqual(fs.readdirSync(path.join(at, 'usr/share/tunecrate/library')), [], destdir);
  }
  assert.deepEqual(fs.readdirSync(inst), ["st age 'one'"], 'nothing else made');
  assert.deepEqual(fs.readdirSync(tree).sort(), [...topBefore, 'pkg root'].sort(), 'nothing else made');
});

test('the site target lays out a site that nginx serves from the tree\'s path with its blank', async () => {
  // the photos are made: site/fast runs the layout alone, without the track library
  const r = spawnSync('cmake', ['--build', build, '--target', 'site/fast'], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  assert.ok(r.stdout.includes(`site: 100 photos, 0 tracks in ${path.join(dist, 'site')}\n`), r.stdout);
  makeCert(work);
  const tls = { cert: path.join(work, 'cert.pem'), key: path.join(work, 'key.pem') };
  const conf = path.join(dist, 'site', 'nginx', 'wavorn-site.conf');
  const site = await serveLaidOut(conf, { tls, ca: fs.readFileSync(tls.cert) });
  try {
    const res = await site.get('/skins/wood-01.jpg');
    assert.equal(res.status, 200);
    assert.ok(res.body.equals(fs.readFileSync(path.join(dist, 'skins', 'wood-01.jpg'))));
  } finally {
    await site.stop();
  }
});
