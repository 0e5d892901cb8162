// The play button and the playing flag follow what the page really does: a refused start, the end of the list and
// a failed load show "▶" and one press plays; every start that plays shows "⏸".
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, FALLBACK, audioProbe, openEdition, notFound, serveTone, until } from './lib.mjs';

const browsers = {};
const browserFor = async (strict) => (browsers[strict] ??= await launch({ strict }));
after(async () => { for (const b of Object.values(browsers)) await b.close(); });

// one edition of each generation; the tone fixture makes every track about two seconds long
const EDITIONS = [['A', 'player-005-calmorn'], ['B', 'player-029-dalvero'], ['C', 'player-105-endravo'], ['D', 'player-142-qualvetro']];

// Tells each play request's refusal on the console, where the test reads it without acting in the page.
function tellRefusals() {
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    const p = play.apply(this, arguments);
    p.catch((e) => console.info('play: ' + e.name));
    return p;
  };
}
async function logged(page, line) {
  while (!page.console.includes(line)) await page.waitForEvent('console');
}

const view = (page) => page.evaluate(() => {
  const m = window.__probe.media;
  return {
    button: document.querySelector('#play').textContent, playing,
    on: [...document.querySelectorAll('.playlist li')].findIndex((li) => li.classList.contains('on')),
    src: m.src, paused: m.paused, loop: m.loop, fb: m.dataset.fb,
  };
});
const entry = (page, i) => page.locator('.playlist li').nth(i);
const file = (page, i) => entry(page, i).getAttribute('data-file');
const stopped = (page) => until(page, () => document.querySelector('#play').textContent === '▶');
const noAudio = { name: 'broken.mp3', mimeType: 'audio/mpeg', buffer: Buffer.from('not audio at all') };

// Waits until the element plays past `t` seconds, then checks that button and flag say so; `at` is the first
// position seen playing.
async function plays(page, t = 0.1) {
  const at = await until(page, (t) => { const m = window.__probe.media; return !m.paused && !m.ended && m.currentTime > t && m.currentTime; }, t);
  const v = await view(page);
  assert.deepEqual([v.button, v.playing], ['⏸', true]);
  return { ...v, at };
}
async function idle(page) {
  const v = await view(page);
  assert.deepEqual([v.button, v.playing], ['▶', false]);
  return v;
}

// [case, open options, steps]
const CASES = [
  ['a refused demo start shows ▶; one press plays the demo track', { query: '?demo', strict: true, init: [tellRefusals] },
    async (s) => {
      const { page } = s;
      await logged(page, 'play: NotAllowedError');
      const v = await idle(page);
      assert.deepEqual([v.on, v.paused], [0, true]);
      assert.equal(v.src, `${s.player.base}/library/${await file(page, 0)}`);
      const line = await until(page, () => document.querySelector('#wavornprog').textContent);
      assert.ok(line.startsWith(`▶ PLAYING ${await file(page, 0)} · 00:00 / `), `the progress line goes on: ${line}`);
      await page.click('#play');
      const p = await plays(page);
      assert.deepEqual([p.src, p.loop], [v.src, true]);
    }],
  ['the next entry after an end shows ⏸; the end of the last shows ▶ and one press plays it from the start', {},
    async (s) => {
      const { page } = s;
      await entry(page, 4).click();
      await plays(page);
      await until(page, (f) => window.__probe.media.src.endsWith(f), await file(page, 5));
      await plays(page);
      await stopped(page);
      const v = await idle(page);
      assert.deepEqual([v.on, v.paused], [5, true], 'the list does not wrap');
      await page.click('#play');
      const p = await plays(page, 0);
      assert.ok(p.src.endsWith(await file(page, 5)));
      assert.ok(p.at < 1, `from the start: ${p.at}`);
    }],
  // the fallback site fails the first retry and answers the next
  ['an entry whose track and retry fail shows ▶; one press starts it again', () => {
    let failures = 1;
    return { library: 'none', fallback: (u) => (failures-- > 0 ? notFound() : serveTone(u)) };
  }, async (s) => {
    const { page } = s;
    await entry(page, 2).click();
    await until(page, () => window.__probe.media.dataset.fb === '1' && window.__probe.media.error !== null);
    await idle(page);
    // the entry starts from its own address again and its fresh retry plays this time
    await page.click('#play');
    const v = await plays(page);
    assert.deepEqual([v.on, v.src, v.fb], [2, FALLBACK + 'library/' + await file(page, 2), '1']);
    assert.equal(s.external.requests.filter((u) => u.includes('/library/')).length, 2, 'one retry for each start');
  }],
  ['an entry that plays from its retry shows ⏸', { library: 'none', fallback: serveTone }, async (s) => {
    const { page } = s;
    await entry(page, 1).click();
    const v = await plays(page);
    assert.deepEqual([v.src, v.fb], [FALLBACK + 'library/' + await file(page, 1), '1']);
  }],
  ['a local file that is no audio, picked on a fresh page, shows ▶; one press plays the marked entry', {}, async (s) => {
    const { page } = s;
    await page.setInputFiles('#file', noAudio);
    await until(page, () => window.__probe.media.error !== null);
    await idle(page);
    assert.equal(await page.textContent('#track'), 'broken.mp3');
    await page.click('#play');
    const v = await plays(page);
    assert.deepEqual([v.on, v.src], [0, `${s.player.base}/library/${await file(page, 0)}`]);
  }],
  ['a local file that is no audio, picked while an entry plays, shows ▶', {}, async (s) => {
    const { page } = s;
    await entry(page, 3).click();
    await plays(page);
    await page.setInputFiles('#file', noAudio);
    await until(page, () => window.__probe.media.error !== null);
    await stopped(page);
    await idle(page);
  }],
  ['fast clicks on several entries end on the last one playing with ⏸; a press pauses it', {}, async (s) => {
    const { page } = s;
    await page.evaluate(() => { for (const i of [1, 2, 3, 4]) document.querySelectorAll('.playlist li')[i].click(); });
    const v = await plays(page);
    assert.deepEqual([v.on, v.src], [4, `${s.player.base}/library/${await file(page, 4)}`]);
    await page.click('#play');
    assert.equal((await idle(page)).paused, true);
  }],
];

for (const [gen, program] of EDITIONS) {
  for (const [name, opts, steps] of CASES) {
    test(`${gen}: ${name}`, async () => {
      const { strict = false, init = [], ...options } = typeof opts === 'function' ? opts() : opts;
      const s = await openEdition(await browserFor(strict), { program }, { ...options, init: [audioProbe, ...init] });
      try {
        await steps(s);
        assert.deepEqual(s.page.errors, []);
      } finally { await s.close(); }
    });
  }
}
