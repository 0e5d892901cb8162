// The skin layer against the built programs: the default skin from the embedded photo, others from the
// skins folder or, through the server's redirect, from the fallback site; storage shared on one port.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { launch } from '../lib/browser.mjs';
import { startPlayer, DIST } from '../lib/player.mjs';
import { startFallback } from './fallback.mjs';

const FALLBACK = process.env.FALLBACK_BASE || 'https://wavorn.example.org/';
const program = (nnn) => {
  const p = fs.readdirSync(path.join(DIST, 'bin')).find((x) => x.startsWith(`player-${nnn}-`));
  assert.ok(p, `player-${nnn} is built`);
  return p;
};

let browser; let tmp; let run; let env; let fallback;
let remote = 200; // what the fallback site answers for a photo
before(async () => {
  fallback = await startFallback(FALLBACK, (req, res) => {
    if (remote !== 200) { res.writeHead(remote, { 'Content-Length': 0 }); res.end(); return; }
    const body = fs.readFileSync(path.join(DIST, 'skins', 'bark-05.jpg'));
    res.writeHead(200, { 'Content-Type': 'image/jpeg', 'Content-Length': body.length });
    res.end(body);
  });
  browser = await launch({ args: fallback.args });
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skin-served-'));
  // an empty working folder (no skins/ beside or above it) and an own skins folder holding wood-01 only
  run = path.join(tmp, 'run');
  fs.mkdirSync(run);
  fs.mkdirSync(path.join(tmp, 'own'));
  fs.copyFileSync(path.join(DIST, 'skins', 'wood-01.jpg'), path.join(tmp, 'own', 'wood-01.jpg'));
  env = { WAVORN_SKINS_DIR: path.join(tmp, 'own') };
});
after(async () => {
  await browser?.close();
  await fallback?.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

// A fresh context; `remote` sets the fallback site's answer, whose requests are counted from here on.
async function context(status) {
  remote = status;
  const ctx = await browser.newContext();
  const from = fallback.asked.length;
  ctx.asked = () => fallback.asked.slice(from);
  return ctx;
}

const settled = (page, name) => page.waitForFunction((n) => document.body.getAttribute('data-skin') === n
  && document.documentElement.style.getPropertyValue('--skin-img').includes(`/${n}.jpg`), name, { timeout: 10000 });
const state = (page) => page.evaluate(() => ({
  img: document.documentElement.style.getPropertyValue('--skin-img'),
  select: document.getElementById('skin-select').value,
  stored: localStorage.getItem('wavorn-skin:/'),
}));

test('photos through the skins route', async (t) => {
  const player = await startPlayer(program('029'), { env, cwd: run });
  const def = player.url.match(/[?&]skin=([a-z0-9-]+)/)[1];
  const rows = [
    // [skin, fallback site answer, expected --skin-img, fallback asked]
    [def, 200, `url('skins/${def}.jpg')`, false],
    ['wood-01', 200, "url('skins/wood-01.jpg')", false],
    ['rust-02', 200, "url('skins/rust-02.jpg')", true],
    ['rust-03', 404, `url('${FALLBACK}skins/rust-03.jpg')`, true],
  ];
  try {
    for (const [skin, remote, img, asked] of rows) {
      await t.test(`${skin}, fallback ${remote}`, async () => {
        const ctx = await context(remote);
        const page = await ctx.newPage();
        await page.goto(`${player.base}/?skin=${skin}`);
        await settled(page, skin);
        assert.deepEqual(await state(page), { img, select: skin, stored: skin });
        assert.equal(ctx.asked().includes(`/skins/${skin}.jpg`), asked);
        await ctx.close();
      });
    }
  } finally {
    await player.stop();
  }
});

test('two editions served one after the other on one port share the pick', async () => {
  const first = await startPlayer(program('029'), { env, cwd: run });
  const ctx = await context(200);
  const page = await ctx.newPage();
  try {
    await page.goto(`${first.base}/`);
    await page.selectOption('#skin-select', 'wood-01');
    await settled(page, 'wood-01');
  } finally {
    await first.stop();
  }
  const second = await startPlayer(program('129'), { env, cwd: run, args: ['--port', String(first.port)] });
  try {
    assert.equal(second.port, first.port);
    await page.goto(`${second.base}/`);
    await settled(page, 'wood-01');
    assert.deepEqual(await state(page), { img: "url('skins/wood-01.jpg')", select: 'wood-01', stored: 'wood-01' });
  } finally {
    await ctx.close();
    await second.stop();
  }
});

test('the skin script holds the server\'s skin list, name by name in its order', async (t) => {
  for (const nnn of ['001', '029', '150']) {
    await t.test(nnn, async () => {
      const file = path.join(DIST, 'bin', program(nnn));
      const list = execFileSync(file, ['--skin'], { encoding: 'utf8' }).trim().split(' ');
      assert.equal(list.length, 100);
      const player = await startPlayer(program(nnn), { env, cwd: run });
      const ctx = await context(200);
      try {
        const html = await (await fetch(`${player.base}/`)).text();
        const script = html.match(/<script id="wavorn-skin-js">[\s\S]*?<\/script>/)[0];
        const names = script.match(/var SKINS=\[([^\]]*)\]/);
        assert.ok(names, 'SKINS array of names');
        assert.deepEqual(names[1].split(',').map((n) => n.match(/^'([a-z]+-0[1-5])'$/)?.[1]), list);
        const page = await ctx.newPage();
        await page.goto(`${player.base}/`);
        assert.deepEqual(await page.evaluate(() => window.WAVORN_SKINS), list);
      } finally {
        await ctx.close();
        await player.stop();
      }
    });
  }
});
