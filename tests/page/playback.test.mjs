// Play and pause, the playlist and its advance, the fallback retry, local files, speed and demo mode.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { EDITIONS, launch, FALLBACK, TONE, TONE_BYTES, audioProbe, openEdition, serveTone, until } from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const view = (page) => page.evaluate(() => {
  const m = window.__probe.media;
  return {
    button: document.querySelector('#play').textContent,
    on: [...document.querySelectorAll('.playlist li')].map((li, i) => (li.classList.contains('on') ? i : -1)).filter((i) => i >= 0),
    track: document.querySelector('#track').textContent,
    src: m && m.src, paused: m ? m.paused : null, time: m ? m.currentTime : null, loop: m && m.loop,
    fb: m && m.dataset.fb, plays: window.__probe.plays, rate: m && m.playbackRate,
  };
});
const entry = (page, i) => page.locator('.playlist li').nth(i);
const playingAt = (page, t) => until(page, (t) => { const m = window.__probe.media; return m && !m.paused && m.currentTime > t; }, t);

test('first press starts entry 1; pause and play resume the same source', async () => {
  const s = await openEdition(browser, EDITIONS.B, { init: [audioProbe] });
  try {
    const { page } = s;
    const first = await page.$eval('.playlist li', (li) => ({ file: li.dataset.file, text: li.textContent }));
    await page.click('#play');
    await playingAt(page, 0.3);
    let v = await view(page);
    assert.equal(v.button, '⏸');
    assert.deepEqual(v.on, [0]);
    assert.equal(v.src, `${s.player.base}/library/${first.file}`);
    assert.equal(v.track, `${first.file} — ${first.text.replace('▶ ', '')}`);
    await page.click('#play');
    v = await view(page);
    assert.equal(v.button, '▶');
    assert.equal(v.paused, true);
    const stopped = v.time;
    await page.click('#play');
    await playingAt(page, stopped);
    v = await view(page);
    assert.equal(v.button, '⏸');
    assert.equal(v.src, `${s.player.base}/library/${first.file}`);
    assert.ok(v.time >= stopped, `resumed at ${v.time}, paused at ${stopped}`);
    assert.deepEqual(page.errors, []);
  } finally { await s.close(); }
});

test('end of a track starts the next entry; the end of the last starts nothing and shows ▶', async () => {
  const s = await openEdition(browser, EDITIONS.C_gauge, { init: [audioProbe] });
  try {
    const { page } = s;
    const files = await page.$$eval('.playlist li', (lis) => lis.map((li) => li.dataset.file));
    const nearEnd = () => page.evaluate(() => { const m = window.__probe.media; m.currentTime = m.duration - 0.15; });
    await entry(page, 2).click();
    await playingAt(page, 0.05);
    await nearEnd();
    await until(page, (f) => window.__probe.media.src.endsWith(f), files[3]);
    let v = await view(page);
    assert.deepEqual(v.on, [3]);
    assert.equal(v.loop, false);
    await entry(page, 5).click();
    await playingAt(page, 0.05);
    await nearEnd();
    await until(page, () => window.__probe.media.ended && document.querySelector('#play').textContent === '▶');
    v = await view(page);
    assert.deepEqual(v.on, [5], 'the list does not wrap');
    assert.ok(v.src.endsWith(files[5]));
    // one press: the ended source starts again from its beginning
    await page.click('#play');
    await until(page, () => { const m = window.__probe.media; return !m.paused && !m.ended && m.currentTime > 0; });
    v = await view(page);
    assert.equal(v.button, '⏸');
    assert.ok(v.src.endsWith(files[5]));
    assert.ok(v.time < 2, `restarted at ${v.time}`);
    assert.deepEqual(v.on, [5]);
  } finally { await s.close(); }
});

test('a track neither the server nor the fallback site gives is tried exactly twice', async () => {
  const s = await openEdition(browser, EDITIONS.A_mixer, { library: 'none', init: [audioProbe] });
  try {
    const { page } = s;
    const seen = [];
    // loads the element starts; a redirect's next hop belongs to its load
    page.on('request', (r) => { if (r.url().includes('/library/') && !r.redirectedFrom()) seen.push(r.url()); });
    const file = await entry(page, 1).getAttribute('data-file');
    await entry(page, 1).click();
    await until(page, () => window.__probe.media.dataset.fb === '1');
    await until(page, () => window.__probe.media.error !== null && window.__probe.plays >= 2);
    await page.waitForTimeout(1000);
    const v = await view(page);
    const direct = FALLBACK + 'library/' + file;
    assert.equal(v.src, direct);
    assert.equal(v.button, '▶');
    // the player's answer (a redirect to the fallback site, which fails) and one retry there; no third load
    assert.deepEqual(seen, [`${s.player.base}/library/${file}`, direct]);
    assert.deepEqual(s.external.requests.filter((u) => u.includes('/library/')), [direct]);
  } finally { await s.close(); }
});

test('every entry start arms a fresh retry at the slider speed; a local file removes it', async () => {
  const s = await openEdition(browser, EDITIONS.C_para3, { init: [audioProbe] });
  try {
    const { page } = s;
    const files = await page.$$eval('.playlist li', (lis) => lis.map((li) => li.dataset.file));
    for (const i of [2, 4]) fs.rmSync(path.join(s.lib, files[i]));
    const seen = [];
    page.on('request', (r) => { if (r.url().includes('/library/') && !r.redirectedFrom()) seen.push(r.url()); });
    await page.$eval('#speed', (el) => { el.value = '1.5'; el.dispatchEvent(new Event('input', { bubbles: true })); });
    // the player has no such file, nor has the fallback site: two loads for every start of the entry
    for (const i of [2, 4, 2]) {
      const from = seen.length, direct = FALLBACK + 'library/' + files[i];
      await entry(page, i).click();
      await until(page, (u) => { const m = window.__probe.media; return m.src === u && m.dataset.fb === '1' && m.error !== null; }, direct);
      await page.waitForTimeout(300);
      assert.deepEqual(seen.slice(from), [`${s.player.base}/library/${files[i]}`, direct], `entry ${i + 1}`);
      assert.equal((await view(page)).rate, 1.5, 'the retry plays at the slider speed');
    }
    // an entry that plays leaves its retry armed; a local file that fails then is not retried
    await entry(page, 0).click();
    await playingAt(page, 0.1);
    assert.equal((await view(page)).fb, undefined);
    const from = seen.length, external = s.external.requests.length;
    await page.setInputFiles('#file', { name: 'broken.mp3', mimeType: 'audio/mpeg', buffer: Buffer.from('not audio at all') });
    await until(page, () => { const m = window.__probe.media; return m.src.startsWith('blob:') && m.error !== null; });
    await page.waitForTimeout(500);
    const v = await view(page);
    assert.match(v.src, /^blob:/);
    assert.equal(v.fb, undefined);
    assert.equal(v.track, 'broken.mp3');
    assert.deepEqual(seen.slice(from), []);
    assert.equal(s.external.requests.length, external);
  } finally { await s.close(); }
});

test('a local file played to its end is followed by the entry after the marked one, or by entry 1', async () => {
  const cases = [
    // served page, marked entry at load, entry that follows the file
    [null, [0], 1],
    [(html) => html.replace(/<li class="on"/g, '<li'), [], 0],
  ];
  for (const [rewrite, marked, next] of cases) {
    const s = await openEdition(browser, EDITIONS.B, { init: [audioProbe], rewrite });
    try {
      const { page } = s;
      const files = await page.$$eval('.playlist li', (lis) => lis.map((li) => li.dataset.file));
      assert.deepEqual((await view(page)).on, marked);
      await page.setInputFiles('#file', TONE);
      await playingAt(page, 0.1);
      await page.evaluate(() => { const m = window.__probe.media; m.currentTime = m.duration - 0.1; });
      await until(page, () => window.__probe.media.src.startsWith('http'));
      const v = await view(page);
      assert.deepEqual(v.on, [next]);
      assert.equal(v.src, `${s.player.base}/library/${files[next]}`);
      assert.deepEqual(page.errors, []);
    } finally { await s.close(); }
  }
});

test('cross-origin mode: anonymous for a page over HTTP, no attribute for a page from a file', async () => {
  const s = await openEdition(browser, EDITIONS.D_tone5, { init: [audioProbe] });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'page-file-'));
  // the file page in a context of its own: the edition's context answers every other address
  const context = await browser.newContext();
  try {
    await entry(s.page, 1).click();
    assert.equal(await s.page.evaluate(() => window.__probe.media.getAttribute('crossorigin')), 'anonymous');
    const file = path.join(dir, 'index.html');
    fs.writeFileSync(file, await s.page.evaluate(() => fetch(location.href).then((r) => r.text())));
    const page = await context.newPage();
    await page.addInitScript(audioProbe);
    await page.goto(pathToFileURL(file).href);
    await entry(page, 1).click();
    const m = await page.evaluate(() => ({ cors: window.__probe.media.getAttribute('crossorigin'), src: window.__probe.media.src }));
    assert.equal(m.cors, null);
    // the file beside the page, or already its retry from the fallback site
    const name = await entry(page, 1).getAttribute('data-file');
    assert.ok([new URL('../library/' + name, pathToFileURL(file)).href, FALLBACK + 'library/' + name].includes(m.src), m.src);
  } finally {
    await context.close();
    await s.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a page two folders deep fails locally and plays the entry from the fallback site', async () => {
  const s = await openEdition(browser, EDITIONS.D_stepped5, { pathname: '/a/b/', library: 'none', fallback: serveTone, init: [audioProbe] });
  try {
    const { page } = s;
    const file = await entry(page, 0).getAttribute('data-file');
    await entry(page, 0).click();
    await playingAt(page, 0.2);
    const v = await view(page);
    assert.equal(v.src, FALLBACK + 'library/' + file);
    assert.equal(v.fb, '1');
    assert.equal(await page.evaluate(() => window.__probe.media.crossOrigin), 'anonymous');
  } finally { await s.close(); }
});

test('a local file: A and B load it without playing while a track plays, C and D play it at once', async () => {
  for (const [ed, whilePlaying] of [[EDITIONS.A_timer, '▶'], [EDITIONS.B, '▶'], [EDITIONS.C_para3, '⏸'], [EDITIONS.D_tone5, '⏸']]) {
    const s = await openEdition(browser, ed, { init: [audioProbe] });
    try {
      const { page } = s;
      // picked on a fresh page: it plays
      await page.setInputFiles('#file', { name: 'first.mp3', mimeType: 'audio/mpeg', buffer: TONE_BYTES });
      await playingAt(page, 0.1);
      let v = await view(page);
      assert.equal(v.button, '⏸', ed.gen);
      assert.match(v.src, /^blob:/);
      assert.equal(v.track, 'first.mp3');
      assert.deepEqual(v.on, [0], 'the mark stays');
      const firstBlob = v.src;
      // picked while an entry plays
      await entry(page, 1).click();
      await playingAt(page, 0.1);
      await page.setInputFiles('#file', { name: 'second.mp3', mimeType: 'audio/mpeg', buffer: TONE_BYTES });
      v = await view(page);
      assert.equal(v.button, whilePlaying, ed.gen);
      assert.match(v.src, /^blob:/);
      assert.notEqual(v.src, firstBlob);
      assert.equal(v.track, 'second.mp3');
      assert.deepEqual(v.on, [1]);
      if (whilePlaying === '⏸') {
        await playingAt(page, 0.1);
      } else {
        await page.waitForTimeout(300);
        assert.equal((await view(page)).paused, true, `${ed.gen}: the new file waits`);
        await page.click('#play');
        await playingAt(page, 0);
        assert.equal((await view(page)).button, '⏸');
      }
      // the replaced object URL is released
      const fetched = await page.evaluate((u) => fetch(u).then(() => 'ok', () => 'revoked'), firstBlob);
      assert.equal(fetched, 'revoked');
      // a local file that ends is followed by the entry after the marked one
      await page.evaluate(() => { const m = window.__probe.media; m.currentTime = m.duration - 0.1; });
      await until(page, () => window.__probe.media.src.startsWith('http'));
      assert.deepEqual((await view(page)).on, [2], ed.gen);
      assert.deepEqual(page.errors, []);
    } finally { await s.close(); }
  }
});

// A pick through the file chooser's path, as a user's: the browser reports a change only when the files differ.
test('the same local file picked again after an entry is taken like any pick', async () => {
  for (const [ed, whilePlaying] of [[EDITIONS.A_timer, '▶'], [EDITIONS.B, '▶'], [EDITIONS.C_para3, '⏸'], [EDITIONS.D_tone5, '⏸']]) {
    const s = await openEdition(browser, ed, { init: [audioProbe] });
    try {
      const { page } = s;
      await page.setInputFiles('#file', TONE);
      await playingAt(page, 0.1);
      const first = (await view(page)).src;
      assert.equal(await page.inputValue('#file'), '', `${ed.gen}: the input is emptied`);
      await entry(page, 2).click();
      await until(page, () => window.__probe.media.src.startsWith('http'));
      await playingAt(page, 0.1);
      await page.setInputFiles('#file', TONE);
      const v = await view(page);
      assert.match(v.src, /^blob:/, `${ed.gen}: the second pick is taken`);
      assert.notEqual(v.src, first);
      assert.deepEqual([v.track, v.button, v.on], ['tone.mp3', whilePlaying, [2]], ed.gen);
      if (whilePlaying === '⏸') await playingAt(page, 0.1);
      else assert.equal(await page.evaluate(() => window.__probe.media.paused), true, `${ed.gen}: only loaded`);
      assert.deepEqual(page.errors, []);
    } finally { await s.close(); }
  }
});

test('speed read-out and rate, kept for the next source', async () => {
  const s = await openEdition(browser, EDITIONS.C_vslider5, { init: [audioProbe] });
  try {
    const { page } = s;
    const setSpeed = (v) => page.$eval('#speed', (el, v) => { el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); }, v);
    assert.equal(await page.textContent('#speedVal'), '1.00×');
    await page.click('#play');
    for (const [value, text] of [['0.5', '0.50×'], ['2', '2.00×'], ['1.25', '1.25×'], ['0.75', '0.75×']]) {
      await setSpeed(value);
      assert.equal(await page.textContent('#speedVal'), text);
      assert.equal((await view(page)).rate, Number(value));
    }
    await entry(page, 3).click();
    assert.equal((await view(page)).rate, 0.75);
    await page.setInputFiles('#file', TONE);
    assert.equal((await view(page)).rate, 0.75);
  } finally { await s.close(); }
});

test('demo mode: first entry 400 ms after load, looped, with the progress line', async () => {
  for (const [ed, query] of [[EDITIONS.A_gauge, '?demo&theme=dracula&skin=wood-03'], [EDITIONS.B, '?skin=&demo'], [EDITIONS.C_tone3, '?demo=0']]) {
    const s = await openEdition(browser, ed, { query, init: [audioProbe], clock: true });
    try {
      const { page } = s;
      const file = await entry(page, 0).getAttribute('data-file');
      await page.clock.runFor(399);
      assert.equal(await page.$('#wavornprog'), null, `${ed.gen}: not yet`);
      assert.equal((await view(page)).plays, 0);
      await page.clock.runFor(1);
      let v = await view(page);
      assert.deepEqual(v.on, [0]);
      assert.equal(v.loop, true);
      assert.equal(v.button, '⏸');
      const line = await page.$eval('#wavornprog', (el) => ({
        prev: el.previousElementSibling.id, tag: el.tagName, style: el.getAttribute('style'), text: el.textContent,
      }));
      assert.deepEqual(line, { prev: 'track', tag: 'DIV', style: 'font:600 15px system-ui;margin:6px 0;color:var(--ok,#3fb950)', text: '' });
      const progress = async (pos, dur) => {
        await page.evaluate(([pos, dur]) => {
          const m = window.__probe.media;
          Object.defineProperty(m, 'currentTime', { configurable: true, get: () => pos });
          Object.defineProperty(m, 'duration', { configurable: true, get: () => dur });
        }, [pos, dur]);
        await page.clock.runFor(250);
        return page.textContent('#wavornprog');
      };
      for (const [pos, dur, times] of [[65.7, 200, '01:05 / 03:20'], [0, NaN, '00:00 / 00:00'], [3.99, Infinity, '00:03 / 00:00'],
        [6000, 7205.5, '100:00 / 120:05']]) {
        assert.equal(await progress(pos, dur), `▶ PLAYING ${file} · ${times}`);
      }
      // a local file keeps looping on, and the line keeps naming the demo file
      await page.setInputFiles('#file', { name: 'mine.mp3', mimeType: 'audio/mpeg', buffer: TONE_BYTES });
      v = await view(page);
      assert.equal(v.loop, true);
      assert.equal(v.track, 'mine.mp3');
      assert.equal(await progress(2, 3), `▶ PLAYING ${file} · 00:02 / 00:03`);
      // another entry switches looping off; the line still names the demo file
      await entry(page, 2).click();
      v = await view(page);
      assert.equal(v.loop, false);
      assert.equal(await progress(1, 2), `▶ PLAYING ${file} · 00:01 / 00:02`);
      assert.deepEqual(page.errors, []);
    } finally { await s.close(); }
  }
});

test('demo mode where the browser refuses to play: the button shows ▶, the progress line goes on, nothing is reported', async () => {
  // the browser's refusal of a play until the user has clicked the page
  const refuse = () => {
    const play = HTMLMediaElement.prototype.play;
    let clicked = false;
    addEventListener('pointerdown', () => { clicked = true; }, true);
    HTMLMediaElement.prototype.play = function () {
      return clicked ? play.apply(this, arguments) : Promise.reject(new DOMException('refused', 'NotAllowedError'));
    };
  };
  const s = await openEdition(browser, EDITIONS.B, { query: '?demo', init: [refuse] });
  try {
    const { page } = s;
    const file = await entry(page, 0).getAttribute('data-file');
    await until(page, () => document.querySelector('#wavornprog')?.textContent);
    await page.waitForTimeout(300);
    const v = await page.evaluate(() => ({
      button: document.querySelector('#play').textContent,
      on: [...document.querySelectorAll('.playlist li')].findIndex((li) => li.classList.contains('on')),
      line: document.querySelector('#wavornprog').textContent,
    }));
    assert.equal(v.button, '▶');
    assert.equal(v.on, 0);
    assert.match(v.line, new RegExp(`^▶ PLAYING ${file.replace(/\./g, '\\.')} · 00:00 / \\d\\d:\\d\\d$`));
    // one press plays
    await page.click('#play');
    await until(page, () => document.querySelector('#wavornprog').textContent.includes(' · 00:01 / '));
    assert.equal(await page.textContent('#play'), '⏸');
    assert.deepEqual(page.errors, [], 'nothing is reported');
  } finally { await s.close(); }
});

test('⏮ and ⏭ have no action', async () => {
  for (const ed of [EDITIONS.B, EDITIONS.C_vslider5, EDITIONS.D_stepped5]) {
    const s = await openEdition(browser, ed, { init: [audioProbe] });
    try {
      const { page } = s;
      const skip = page.locator('.transport button:not(#play)');
      assert.deepEqual(await skip.allTextContents(), ['⏮', '⏭']);
      if (ed.gen >= 'C') assert.deepEqual(await skip.evaluateAll((bs) => bs.map((b) => b.id)), ['prev', 'next']);
      await entry(page, 2).click();
      await playingAt(page, 0.1);
      const before = await view(page);
      await skip.nth(0).click();
      await skip.nth(1).click();
      await page.waitForTimeout(200);
      const v = await view(page);
      assert.deepEqual([v.on, v.src, v.button, v.paused, v.plays], [[2], before.src, '⏸', false, before.plays], ed.gen);
      assert.ok(v.time >= before.time, ed.gen);
    } finally { await s.close(); }
  }
});

test('no demo key, no demo start', async () => {
  const s = await openEdition(browser, EDITIONS.B, { query: '?theme=nord', init: [audioProbe], clock: true });
  try {
    await s.page.clock.runFor(2000);
    assert.equal(await s.page.$('#wavornprog'), null);
    assert.equal((await view(s.page)).plays, 0);
    assert.equal((await view(s.page)).button, '▶');
  } finally { await s.close(); }
});

test('a browser without an audio interface: nothing plays, the rest goes on', async () => {
  const noAudio = () => { delete window.AudioContext; delete window.webkitAudioContext; };
  const s = await openEdition(browser, EDITIONS.C_vslider5, { query: '?demo', init: [noAudio, audioProbe] });
  try {
    const { page } = s;
    const title = await page.textContent('#track');
    await page.waitForTimeout(700);
    assert.equal(await page.$('#wavornprog'), null, 'demo mode makes no progress line');
    await page.click('#play');
    assert.equal(await page.textContent('#play'), '▶');
    await entry(page, 2).click();
    const v = await view(page);
    assert.deepEqual(v.on, [2], 'the mark moves');
    assert.equal(v.track, title);
    assert.equal(v.plays, 0);
    await page.click('#binBtn');
    assert.equal(await page.textContent('#binBtn'), 'Start binaural');
  } finally { await s.close(); }
});
