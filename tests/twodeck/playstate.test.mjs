// A deck's Play button and jog follow its element: a load that stops a playing deck, or fails, shows "▶" and a
// still jog, and the next press asks the deck to play; a playlist entry on a playing deck plays on with "⏸".
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setup, until, element as elementOf, trackBytes, ENTRIES } from './lib.mjs';

let env;
before(async () => { env = await setup(); });
after(async () => { await env.close(); });

// counts the play requests of each media element
function countPlays() {
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    this.__plays = (this.__plays || 0) + 1;
    return play.apply(this, arguments);
  };
}

const deck = (page, id) => page.evaluate((d) => {
  const el = window.__rec.media[d === 'A' ? 0 : 1];
  return {
    button: document.getElementById('play' + d).textContent, spin: document.getElementById('jog' + d).classList.contains('spin'),
    paused: el.paused, src: el.src, loop: el.loop, plays: el.__plays || 0,
  };
}, id);
async function plays(page, id) {
  await until(page, `!${elementOf(id)}.paused && ${elementOf(id)}.currentTime > 0.2`);
  const d = await deck(page, id);
  assert.deepEqual([d.button, d.spin], ['⏸', true], `deck ${id} plays`);
  return d;
}
async function stopped(page, id) {
  await until(page, (d) => document.getElementById('play' + d).textContent === '▶', id);
  const d = await deck(page, id);
  assert.deepEqual([d.button, d.spin, d.paused], ['▶', false, true], `deck ${id} stands`);
  return d;
}
const file = (name, bytes) => ({ name, mimeType: 'audio/mpeg', buffer: bytes });
const entry = (page, i) => page.click(`#playlist li:nth-child(${i + 1})`);

// [loader, load on deck A, whether the loaded track can play]
const LOADERS = [
  ['Load MP3', (page) => page.setInputFiles('#fileA', file('set.mp3', trackBytes())), true],
  ['one file through Add MP3 files', (page) => page.setInputFiles('#files', [file('one.mp3', trackBytes())]), true],
  ['Load demo MP3s', (page) => page.click('#demo'), true],
  ['Load MP3 with a file that is no audio', (page) => page.setInputFiles('#fileA', file('noise.mp3', Buffer.from('not audio'))), false],
];

for (const [name, load, playable] of LOADERS) {
  test(`${name} while deck A plays: ▶ and a still jog; the next press ${playable ? 'plays the new track' : 'asks to play'}`, async () => {
    const page = await env.open('', { before: countPlays });
    await entry(page, 0);
    await plays(page, 'A');
    await load(page);
    const d = await stopped(page, 'A');
    await page.click('#playA');
    if (playable) {
      assert.equal((await plays(page, 'A')).src, d.src);
    } else {
      await until(page, (n) => window.__rec.media[0].__plays > n, d.plays);
      await stopped(page, 'A');
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('an entry whose track and retry fail: ▶ and a still jog; the next press asks to play', async () => {
  const page = await env.open('', { route: false, before: countPlays });
  await page.route('**/library/**', (route) => route.fulfill({ status: 404, body: '', headers: { 'Access-Control-Allow-Origin': '*' } }));
  await entry(page, 3);
  await until(page, () => window.__rec.media[1].dataset.fb === '1' && window.__rec.media[1].error);
  const d = await stopped(page, 'B');
  assert.equal(await page.textContent('#tB'), ENTRIES[3].file);
  await page.click('#playB');
  await until(page, (n) => window.__rec.media[1].__plays > n, d.plays);
  await stopped(page, 'B');
  await page.close();
});

test('an entry clicked on a playing deck plays on with ⏸; a press pauses it', async () => {
  const page = await env.open();
  await entry(page, 0);
  const first = await plays(page, 'A');
  await entry(page, 2);
  await until(page, (f) => window.__rec.media[0].src.endsWith(f), ENTRIES[2].file);
  const d = await plays(page, 'A');
  assert.notEqual(d.src, first.src);
  await page.click('#playA');
  await stopped(page, 'A');
  await page.close();
});
