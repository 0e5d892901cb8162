// Decks of the two-deck page: transport, speed, playlist, local files, fallback retry and demo mode.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setup, graph, until, press, fmt, serveRanged, trackBytes, ENTRIES, FALLBACK } from './lib.mjs';
import { launch } from '../lib/browser.mjs';

let env;
before(async () => { env = await setup(); });
after(async () => { await env.close(); });

// deck elements in creation order: A, then B
const media = (page, deck, fn, arg) => page.evaluate(([d, f, a]) => {
  const el = window.__rec.media[d === 'A' ? 0 : 1];
  return new Function('el', 'a', `return (${f})(el, a)`)(el, a);
}, [deck, fn.toString(), arg]);
const state = (page, deck) => media(page, deck, (el) => ({
  src: el.src, loop: el.loop, paused: el.paused, time: el.currentTime, duration: el.duration, rate: el.playbackRate,
  fb: el.dataset.fb,
}));
const texts = (page, deck) => page.evaluate((d) => ['t', 'a', 'bpm', 'cur', 'dur', 'play', 'spv', 'rate']
  .map((s) => document.getElementById(s + d).textContent), deck);
const routed = async (page) => (await graph(page)).nodes.filter((n) => n.kind === 'media').map((n) => n.el);
const entry = (page, i) => page.click(`#playlist li:nth-child(${i + 1})`);
const file = (name, bytes = Buffer.from('not audio')) => ({ name, mimeType: 'audio/mpeg', buffer: bytes });

test('a playlist entry loads, routes and plays its deck; Play pauses and resumes', async () => {
  const page = await env.open();
  for (const [i, e] of ENTRIES.entries()) {
    await entry(page, i);
    await until(page, (d) => !window.__rec.media[d === 'A' ? 0 : 1].paused, e.deck);
    const s = await state(page, e.deck);
    assert.ok(s.src.endsWith('/library/' + e.file), s.src);
    assert.equal(s.loop, false);
    const [t, a, bpm, , , play] = await texts(page, e.deck);
    assert.deepEqual([t, a, bpm, play], [e.file, e.text, e.bpm.split(' ')[0], '⏸']);
    assert.ok(await page.$eval(`#jog${e.deck}`, (j) => j.classList.contains('spin')));
  }
  assert.deepEqual((await routed(page)).sort(), [0, 1]);
  assert.deepEqual(await page.evaluate(() => window.__rec.media.map((el) => [el.crossOrigin, el.isConnected])),
    [['anonymous', false], ['anonymous', false]], 'anonymous cross-origin over HTTP, never in the document');
  for (const deck of ['A', 'B']) {
    await page.click(`#play${deck}`);
    await until(page, (d) => window.__rec.media[d === 'A' ? 0 : 1].paused, deck);
    assert.equal((await texts(page, deck))[5], '▶');
    assert.equal(await page.$eval(`#jog${deck}`, (j) => j.classList.contains('spin')), false);
  }
  await page.click('#playA');
  await until(page, () => !window.__rec.media[0].paused && window.__rec.media[0].currentTime > 0.2);
  assert.equal((await texts(page, 'A'))[5], '⏸');
  await page.close();
});

test('⏮, ⏭ and CUE move by 10 s within the track, and the times follow', async () => {
  const page = await env.open();
  await entry(page, 0);
  await until(page, () => window.__rec.media[0].duration > 0);
  await page.click('#playA');
  await until(page, () => window.__rec.media[0].paused);
  const { duration } = await state(page, 'A');
  assert.ok(duration > 16, `the test track lasts ${duration} s`);
  const seekTo = (t) => media(page, 'A', (el, v) => new Promise((r) => { el.onseeked = () => r(); el.currentTime = v; }), t);
  const cases = [[4, 'backA', 0], [12.5, 'backA', 2.5], [4, 'fwdA', 14], [duration - 3, 'fwdA', duration], [14, 'cueA', 0],
    [duration, 'cueA', 0]];
  for (const [from, btn, to] of cases) {
    await seekTo(from);
    const at = await press(page, btn);
    assert.ok(Math.abs(at - to) < 0.05, `${btn} at ${from}: ${at}, expected ${to}`);
  }
  await seekTo(65 > duration ? duration / 2 : 65);
  const [, , , cur, dur] = await texts(page, 'A');
  assert.equal(dur, fmt(duration));
  assert.equal(cur, fmt((await state(page, 'A')).time));
  await page.close();
});

test('speed: 0.50× to 2.00× on both readouts, kept across loads', async () => {
  const page = await env.open();
  const slide = (sel, v) => page.$eval(sel, (el, val) => { el.value = val; el.dispatchEvent(new Event('input')); }, String(v));
  for (const [v, shown] of [[50, '0.50×'], [200, '2.00×'], [137, '1.37×']]) {
    await slide('#speedB', v);
    const t = await texts(page, 'B');
    assert.deepEqual([t[6], t[7]], [shown, shown]);
    assert.equal((await state(page, 'B')).rate, v / 100);
  }
  assert.deepEqual((await texts(page, 'A')).slice(6), ['1.00×', '1.00×'], 'the other deck is untouched');
  await entry(page, 1);
  await until(page, () => !window.__rec.media[1].paused);
  assert.equal((await state(page, 'B')).rate, 1.37, 'a new source plays at the slider speed');
  assert.equal(await page.inputValue('#speedB'), '137');
  await page.close();
});

test('local files: texts, a text-only entry, no play and no routing, alternate decks, released URLs', async () => {
  const page = await env.open();
  await page.setInputFiles('#fileA', file('my <b>mix</b>.v2.mp3', Buffer.alloc(1572864)));
  let [t, a, bpm] = await texts(page, 'A');
  assert.deepEqual([t, a, bpm], ['my <b>mix</b>.v2', 'Local MP3 · 1.5 MB', '128']);
  let s = await state(page, 'A');
  assert.ok(s.src.startsWith('blob:'));
  assert.equal(s.paused, true);
  assert.deepEqual(await routed(page), []);
  const local = await page.$eval('#playlist li:nth-child(7)', (li) => ({
    html: li.innerHTML, title: li.title, cursor: li.style.cursor, click: li.onclick,
  }));
  assert.equal(local.html, '<span class="tag">A</span><b>my &lt;b&gt;mix&lt;/b&gt;.v2.mp3</b><span class="sub">MP3</span>');
  assert.deepEqual([local.title, local.cursor, local.click], ['', '', null]);

  await page.setInputFiles('#files', [file('one.mp3'), file('two'), file('three.flac')]);
  assert.equal((await texts(page, 'A'))[0], 'three');
  assert.equal((await texts(page, 'B'))[0], 'two');
  assert.deepEqual(await page.$$eval('#playlist li', (ls) => ls.slice(6).map((li) => [li.firstChild.className, li.children[1].textContent])),
    [['tag', 'my <b>mix</b>.v2.mp3'], ['tag', 'one.mp3'], ['tag b', 'two'], ['tag', 'three.flac']]);
  const revoked = await page.evaluate(() => window.__rec.revoked.length);
  assert.equal(revoked, 2, 'deck A replaced two local files');
  assert.equal(await page.evaluate(() => window.__rec.revoked.includes(window.__rec.media[0].src)), false);

  // a real track picked on deck B plays from its object URL once Play is pressed
  await page.setInputFiles('#fileB', file('set.mp3', trackBytes()));
  await page.click('#playB');
  await until(page, () => !window.__rec.media[1].paused && window.__rec.media[1].currentTime > 0.2);
  assert.ok((await state(page, 'B')).src.startsWith('blob:'));
  assert.deepEqual(await routed(page), [1]);
  await page.close();
});

test('demo mode: both decks load looped at once, then play through the graph 400 ms later', async () => {
  const query = '?demo&theme=nord&skin=wood-01';
  const page = await env.open(query);
  const a = await state(page, 'A'), b = await state(page, 'B');
  assert.ok(a.src.endsWith('/library/' + ENTRIES[0].file));
  assert.ok(b.src.endsWith('/library/' + ENTRIES[1].file));
  assert.deepEqual([a.loop, b.loop], [true, true]);
  assert.deepEqual((await texts(page, 'A')).slice(0, 3), [ENTRIES[0].file, 'Vantrel Warmup · WAVORN', '128']);
  assert.deepEqual((await texts(page, 'B')).slice(0, 3), [ENTRIES[1].file, 'Neon Harbor Lights · WAVORN', '122']);
  await until(page, () => window.__rec.media.every((el) => !el.paused && el.currentTime > 0));
  assert.deepEqual(await routed(page), [0, 1], 'deck A is routed before deck B');
  assert.equal(await page.textContent('#xfv'), '50%');
  assert.equal(await page.evaluate(() => document.querySelectorAll('#playlist li').length), 6, 'no entries added');
  assert.equal(await page.evaluate(() => location.search), query, 'the address is left as loaded');

  // a local file after the demo loader keeps looping
  await page.setInputFiles('#fileB', file('x.mp3', trackBytes()));
  assert.equal((await state(page, 'B')).loop, true);
  // the demo button alone loads without playing
  const p2 = await env.open();
  await p2.click('#demo');
  await p2.waitForTimeout(600);
  assert.deepEqual([(await state(p2, 'A')).paused, (await state(p2, 'B')).paused], [true, true]);
  assert.deepEqual(await routed(p2), []);
  await p2.close();
  await page.close();
});

test('under a running context each Play press toggles the deck as it stands when the press is served', async () => {
  const page = await env.open();
  await page.click('#demo');
  await until(page, () => window.__rec.ctxs[0].state === 'running');
  // presses given in one go: [deck A paused afterwards, events seen]
  for (const [presses, paused, events] of [[1, false, ['play']], [2, true, ['play', 'pause']], [3, false, ['play', 'pause', 'play']]]) {
    const got = await page.evaluate(async (n) => {
      const el = window.__rec.media[0], seen = [];
      el.pause();
      await new Promise((r) => setTimeout(r, 50));
      el.addEventListener('play', () => seen.push('play'));
      el.addEventListener('pause', () => seen.push('pause'));
      for (let i = 0; i < n; i++) document.getElementById('playA').click();
      await new Promise((r) => setTimeout(r, 300));
      return [el.paused, seen];
    }, presses);
    assert.deepEqual(got, [paused, events], `${presses} presses`);
    assert.equal((await texts(page, 'A'))[5], paused ? '▶' : '⏸');
  }
  await page.close();
});

test('under a browser that holds the context until the user acts, the first Play press starts the demo', async () => {
  const strict = await launch({ autoplay: false });
  try {
    const page = await env.open('?demo', { in: strict });
    await page.waitForTimeout(700);
    assert.deepEqual(await page.evaluate(() => [window.__rec.ctxs[0].state, window.__rec.media.map((el) => el.paused)]),
      ['suspended', [true, true]], 'nothing plays before a gesture');
    assert.deepEqual([(await texts(page, 'A'))[5], (await texts(page, 'B'))[5], await page.$$eval('.jog.spin', (j) => j.length)],
      ['▶', '▶', 0], 'and both decks show it');
    await page.click('#playA');
    await until(page, () => window.__rec.media.every((el) => !el.paused && el.currentTime > 0.2));
    assert.deepEqual(await texts(page, 'A').then((t) => t[5]), '⏸');
    await page.click('#playB');
    await until(page, () => window.__rec.media[1].paused);
    assert.equal(await page.evaluate(() => window.__rec.media[0].paused), false, 'a later press acts on its own deck only');
  } finally {
    await strict.close();
  }
});

test('a failing entry is retried once from the fallback site; local files are never retried', async () => {
  const bytes = trackBytes();
  const run = async (fallbackWorks) => {
    const page = await env.open('', { route: false });
    const local = [], remote = [];
    // routes added later are tried first: this one filters, the ranged server behind it answers
    if (fallbackWorks) await serveRanged(page, { bytes });
    await page.route('**/library/**', (route) => {
      const u = route.request().url();
      if (!u.startsWith(FALLBACK)) { local.push(u); return route.fulfill({ status: 404, body: '' }); }
      remote.push(u);
      if (!fallbackWorks) return route.fulfill({ status: 404, body: '', headers: { 'Access-Control-Allow-Origin': '*' } });
      return route.fallback();
    });
    return { page, local, remote };
  };

  let { page, local, remote } = await run(true);
  await entry(page, 2);
  await until(page, () => !window.__rec.media[0].paused && window.__rec.media[0].currentTime > 0);
  let s = await state(page, 'A');
  assert.equal(s.src, FALLBACK + 'library/' + ENTRIES[2].file);
  assert.equal(s.fb, '1');
  assert.deepEqual(local.map((u) => u.replace(/^.*\/library\//, '')), [ENTRIES[2].file]);
  assert.ok(remote.length >= 1);
  assert.equal((await texts(page, 'A'))[0], ENTRIES[2].file);
  // a local file that fails after the entry gets no retry
  const before = remote.length;
  await page.setInputFiles('#fileA', file('broken.mp3'));
  await page.waitForTimeout(500);
  assert.equal(remote.length, before);
  assert.ok((await state(page, 'A')).src.startsWith('blob:'));
  await page.close();

  ({ page, local, remote } = await run(false));
  await entry(page, 3);
  await until(page, () => window.__rec.media[1].dataset.fb === '1' && window.__rec.media[1].error);
  await page.waitForTimeout(500);
  assert.deepEqual(remote, [FALLBACK + 'library/' + ENTRIES[3].file], 'exactly one retry');
  s = await state(page, 'B');
  assert.equal(s.time, 0, 'the deck stays silent');
  assert.deepEqual((await texts(page, 'B')).slice(0, 3), [ENTRIES[3].file, ENTRIES[3].text, '103']);
  // the next click re-arms the retry: one more local request, one more remote one
  await entry(page, 3);
  await until(page, (n) => window.__rec.media[1].error && window.__rec.media[1].dataset.fb === '1', null);
  await page.waitForTimeout(500);
  assert.equal(remote.length, 2);
  await page.close();
});
