// A deck around a change of its source, with tracks from the real program: seek buttons before a track has its
// metadata, the times after loads, Play after the end, and the same file picked again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setup, until, element as el, press, fmt, trackBytes, ENTRIES } from './lib.mjs';
import { ROOT } from '../lib/player.mjs';

// entries 1 and 2 are a two-second tone, so that they end soon; entries 3 and 4 are full library tracks
const TONE = path.join(ROOT, 'tests', 'page', 'fixtures', 'tone.mp3');
const SHORT = [0, 1], LONG = [2, 3];
let env, library;
before(async () => {
  library = fs.mkdtempSync(path.join(os.tmpdir(), 'twodeck-library-'));
  for (const i of SHORT) fs.copyFileSync(TONE, path.join(library, ENTRIES[i].file));
  for (const i of LONG) fs.writeFileSync(path.join(library, ENTRIES[i].file), trackBytes(ENTRIES[i].file));
  env = await setup({ library });
});
after(async () => {
  await env.close();
  fs.rmSync(library, { recursive: true, force: true });
});

const deck = (page, d) => page.evaluate(([d, i]) => {
  const m = window.__rec.media[i], text = (s) => document.getElementById(s + d).textContent;
  return { t: text('t'), cur: text('cur'), dur: text('dur'), button: text('play'), src: m.src, time: m.currentTime,
    duration: m.duration, paused: m.paused };
}, [d, d === 'A' ? 0 : 1]);
const entry = (page, i) => page.click(`#playlist li:nth-child(${i + 1})`);
const buffer = (name, bytes) => ({ name, mimeType: 'audio/mpeg', buffer: bytes });
const notAudio = buffer('notes.mp3', Buffer.from('not audio'));
// the first position seen playing
const startsAt = (page, d) => until(page, `!${el(d)}.paused && ${el(d)}.currentTime > 0 && ${el(d)}.currentTime`);
const playing = (page, d, past = 3) => until(page, `!${el(d)}.paused && ${el(d)}.currentTime > ${past}`, null, 20000);
const failed = (page, d) => until(page, `${el(d)}.error !== null`);

// [state before the presses, its deck, how it gets there]
const EMPTY = [
  ['a fresh deck', 'A', async () => {}],
  ['a deck whose local file failed', 'B', async (page) => { await page.setInputFiles('#fileB', notAudio); await failed(page, 'B'); }],
];
// [load, how it starts the deck]
const STARTS = [
  ['a playlist entry', (page, d) => entry(page, d === 'A' ? LONG[0] : LONG[1])],
  ['Load MP3 and Play', async (page, d) => {
    await page.setInputFiles('#file' + d, buffer('long.mp3', trackBytes()));
    await page.click('#play' + d);
  }],
];
for (const [state, d, reach] of EMPTY) {
  for (const [load, start] of STARTS) {
    test(`⏮, CUE and ⏭ twice each on ${state} do nothing; ${load} then starts at 0:00`, async () => {
      const page = await env.open('', { route: false });
      await reach(page);
      for (const id of ['back', 'back', 'cue', 'cue', 'fwd', 'fwd']) {
        await page.click('#' + id + d);
        const s = await deck(page, d);
        assert.deepEqual([s.cur, s.time], ['0:00', 0], `after ${id}`);
      }
      await start(page, d);
      const at = await startsAt(page, d);
      assert.ok(at < 1, `starts at ${at} s`);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
}

for (const count of [3, 4]) {
  test(`both decks playing, then ${count} files through Add MP3 files: each deck's times are its new file's`, async () => {
    const page = await env.open('', { route: false });
    await entry(page, LONG[0]);
    await entry(page, LONG[1]);
    await playing(page, 'A');
    await playing(page, 'B');
    // even files to A, odd ones to B: each deck gets a long track, then (on A, and on B with four) a short one
    const files = [buffer('one.mp3', trackBytes()), buffer('two.mp3', trackBytes()), buffer('three.mp3', fs.readFileSync(TONE)),
      buffer('four.mp3', fs.readFileSync(TONE))].slice(0, count);
    await page.setInputFiles('#files', files);
    for (const [d, last] of [['A', 2], ['B', count === 4 ? 3 : 1]]) {
      const name = files[last].name;
      assert.equal((await deck(page, d)).cur, '0:00', `deck ${d} at once`);
      await until(page, `${el(d)}.duration > 0`);
      const s = await deck(page, d);
      assert.deepEqual([s.t, s.cur, s.dur, s.paused, s.time], [name.replace('.mp3', ''), '0:00', fmt(s.duration), true, 0], `deck ${d}`);
      assert.ok(name === 'two.mp3' ? s.duration > 20 : s.duration < 5, `deck ${d} holds ${name}: ${s.duration} s`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('a local file that fails on a playing deck leaves both times at 0:00', async () => {
  for (const bad of [notAudio, buffer('empty.mp3', Buffer.alloc(0))]) {
    const page = await env.open('', { route: false });
    await entry(page, LONG[0]);
    await playing(page, 'A', 1.5);
    await page.setInputFiles('#fileA', bad);
    await failed(page, 'A');
    const s = await deck(page, 'A');
    assert.deepEqual([s.t, s.cur, s.dur, s.button], [bad.name.replace('.mp3', ''), '0:00', '0:00', '▶'], bad.name);
    await page.close();
  }
});

// [entry, presses after its end, where one press of Play starts it: 'start' or seconds before the end]. A library
// track moved to its end by ⏭ is not ended to the browser.
const AFTER_END = [
  [SHORT[0], [], 'start'],
  [SHORT[1], ['fwd'], 'start'],
  [LONG[0], ['fwd'], 'start'],
  [LONG[1], ['fwd', 'fwd'], 'start'],
  [LONG[0], ['back', 'fwd'], 'start'],
  [LONG[0], ['cue', 'fwd', 'fwd', 'fwd', 'fwd'], 'start'],
  [LONG[1], ['back'], 10],
];
const LABEL = { back: '⏮', fwd: '⏭', cue: 'CUE' };
for (const [i, presses, from] of AFTER_END) {
  const d = ENTRIES[i].deck, after = presses.map((p) => LABEL[p]).join(' ') || 'no press';
  test(`entry ${i + 1} at its end, ${after}: one press of Play plays from ${from === 'start' ? '0:00' : from + ' s before the end'}`, async () => {
    const page = await env.open('', { route: false });
    await entry(page, i);
    await until(page, `${el(d)}.duration > 0 && !${el(d)}.paused`);
    if (LONG.includes(i)) await page.evaluate(`${el(d)}.currentTime = ${el(d)}.duration - 0.5`);
    await until(page, `${el(d)}.ended`);
    const end = await deck(page, d);
    assert.deepEqual([end.button, end.cur], ['▶', fmt(end.duration)]);
    for (const id of presses) await press(page, id + d);
    await page.click('#play' + d);
    const at = await startsAt(page, d);
    const want = from === 'start' ? 0 : end.duration - from;
    assert.ok(at >= want && at < want + 1, `starts at ${at} s, not ${want}`);
    assert.equal((await deck(page, d)).button, '⏸');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

// A pick through the file chooser's path, as a user's: the browser reports a change only when the files differ.
// [input, the deck it loads, an entry of that deck played in between]
const INPUTS = [['#fileA', 'A', LONG[0]], ['#fileB', 'B', LONG[1]], ['#files', 'A', LONG[0]]];
for (const [input, d, between] of INPUTS) {
  test(`the same file picked twice through ${input}, an entry between: loaded onto deck ${d} each time`, async () => {
    const page = await env.open('', { route: false });
    await page.setInputFiles(input, TONE);
    const first = await deck(page, d);
    assert.deepEqual([first.t, await page.inputValue(input)], ['tone', ''], 'the input is emptied');
    await entry(page, between);
    await playing(page, d, 0.5);
    await page.setInputFiles(input, TONE);
    const s = await deck(page, d);
    assert.match(s.src, /^blob:/);
    assert.notEqual(s.src, first.src);
    assert.deepEqual([s.t, s.paused, await page.inputValue(input)], ['tone', true, '']);
    assert.deepEqual(await page.$$eval('#playlist li', (lis) => lis.slice(6).map((li) => li.textContent)),
      [`${d}tone.mp3MP3`, `${d}tone.mp3MP3`]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}
