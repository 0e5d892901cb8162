// Seeking against the player's own server: the tracks come from the real program's library route, which
// answers byte ranges, so the decks' ⏮, ⏭ and CUE move within the track. Nothing here intercepts the route.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setup, until, press } from './lib.mjs';
import { startPlayer } from '../lib/player.mjs';
import { openPage } from '../lib/browser.mjs';

let env;
before(async () => { env = await setup(); });
after(async () => { await env.close(); });

const deckA = (page) => page.evaluate(() => {
  const el = window.__rec.media[0];
  return { time: el.currentTime, duration: el.duration, paused: el.paused, ended: el.ended,
    seekable: [...Array(el.seekable.length).keys()].map((i) => [el.seekable.start(i), el.seekable.end(i)]) };
});
const playsOnFrom = (page, t) => until(page, (v) => !window.__rec.media[0].paused && window.__rec.media[0].currentTime > v + 0.3, t);

test('deck A seeks within a track from the real library route: ⏭, ⏮, CUE and the end', async () => {
  const page = await env.open('', { route: false });
  const ranges = [];
  page.on('request', (r) => { if (r.url().includes('/library/')) ranges.push(r.headers().range); });
  await page.click('#playlist li:nth-child(1)');
  await until(page, () => !window.__rec.media[0].paused && window.__rec.media[0].currentTime >= 3, null, 20000);
  const start = await deckA(page);
  assert.ok(ranges.some((r) => r && r.startsWith('bytes=')), `the browser asked for ranges: ${ranges}`);
  assert.equal(start.seekable.length, 1, 'one seekable span');
  assert.equal(start.seekable[0][0], 0);
  assert.ok(Math.abs(start.seekable[0][1] - start.duration) < 0.05, `seekable ${start.seekable} of ${start.duration} s`);

  const fwd = await press(page, 'fwdA');
  assert.ok(fwd > start.time + 9.5 && fwd < start.time + 11, `⏭ at ${start.time}: ${fwd}`);
  await playsOnFrom(page, fwd);
  const before = (await deckA(page)).time;
  const back = await press(page, 'backA');
  assert.ok(Math.abs(back - (before - 10)) < 0.5, `⏮ at ${before}: ${back}`);
  await playsOnFrom(page, back);
  const cue = await press(page, 'cueA');
  assert.ok(cue < 0.1, `CUE: ${cue}`);
  await playsOnFrom(page, cue);

  // ⏭ near the end stops at the end
  await page.evaluate(() => new Promise((r) => {
    const el = window.__rec.media[0];
    el.addEventListener('seeked', r, { once: true });
    el.currentTime = el.duration - 3;
  }));
  await playsOnFrom(page, start.duration - 3);
  await page.click('#fwdA');
  await until(page, () => window.__rec.media[0].ended);
  const end = await deckA(page);
  assert.ok(end.paused && Math.abs(end.time - end.duration) < 0.05, `at the end: ${JSON.stringify(end)}`);
  assert.equal(await page.textContent('#playA'), '▶');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the single-deck demo track loops from the real library route', async () => {
  const player = await startPlayer('player-029-dalvero');
  try {
    const page = await openPage(env.browser, null);
    await page.addInitScript(() => {
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function () { window.__media = this; return play.apply(this, arguments); };
    });
    await page.context().route((u) => !u.href.startsWith(player.base), (r) => r.fulfill({ status: 404, body: '' }));
    await page.goto(player.base + '/?demo');
    await until(page, () => window.__media && !window.__media.paused && window.__media.currentTime > 0.5, null, 20000);
    const near = await page.evaluate(() => new Promise((r) => {
      const el = window.__media;
      el.addEventListener('seeked', () => r({ loop: el.loop, time: el.currentTime, duration: el.duration }), { once: true });
      el.currentTime = el.duration - 1;
    }));
    assert.equal(near.loop, true);
    assert.ok(near.time > near.duration - 1.5, `the seek near the end took: ${JSON.stringify(near)}`);
    await until(page, () => !window.__media.paused && window.__media.currentTime > 0.3 && window.__media.currentTime < 5);
    assert.equal(await page.textContent('#play'), '⏸');
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await player.stop();
  }
});
