// Two-deck page: the served document, the generated controls, time text, layout, no audio interface.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setup, ENTRIES, THEMES, FALLBACK, CONTACT } from './lib.mjs';

let env;
before(async () => { env = await setup(); });
after(async () => { await env.close(); });

const HOST = new URL(FALLBACK).host;

test('the served document before its script runs', async () => {
  const page = await env.open();
  const doc = await page.evaluate(async () => {
    const html = await (await fetch('/')).text();
    const d = new DOMParser().parseFromString(html, 'text/html');
    const t = (s) => d.querySelector(s).textContent;
    return {
      title: d.title, h1: t('h1'), h1span: t('h1 span'), sub: t('header .sub'), logo: t('.logo'),
      demo: t('#demo'), theme: d.body.hasAttribute('data-theme'),
      empty: ['#deckA', '#deckB', '#vu', '#eq', '#playlist'].map((s) => d.querySelector(s).children.length),
      groups: [...d.querySelectorAll('#theme optgroup')].map((g) => [g.label, ...[...g.children].map((o) => o.textContent)]),
      values: d.querySelectorAll('#theme option[value]').length,
      footer: [...d.querySelectorAll('footer span')].map((s) => s.textContent),
      mainKids: [...d.querySelector('main').children].map((c) => c.tagName + '.' + c.className + '#' + c.id),
      headLast: d.head.lastElementChild.id, bodyLast: d.body.lastElementChild.id,
      ranges: ['xfade', 'master', 'carrier', 'beat', 'beatVol'].map((id) => {
        const r = d.getElementById(id);
        return [r.min, r.max, r.getAttribute('step'), r.value];
      }),
      readouts: ['xfv', 'beatHz', 'beatName', 'carV'].map((id) => d.getElementById(id).textContent),
      beats: [...d.querySelectorAll('[data-beat]')].map((b) => b.dataset.beat + ' ' + b.textContent),
      eqs: [...d.querySelectorAll('[data-eq]')].map((b) => b.dataset.eq + ' ' + b.textContent),
      files: [d.getElementById('files').accept, d.getElementById('files').multiple],
      credit: d.querySelector('.wide p.sub').textContent,
    };
  });
  assert.equal(doc.title, `WAVORN Vantrel — ${HOST}`);
  assert.deepEqual([doc.h1, doc.h1span, doc.logo], ['WAVORN Vantrel', 'Vantrel', '♫']);
  assert.equal(doc.sub, `player-001 · ${HOST} · dual players · EQ · speed · binaural`);
  assert.equal(doc.demo, '▶ Load demo MP3s');
  assert.equal(doc.theme, false);
  assert.deepEqual(doc.empty, [0, 0, 0, 0, 0]);
  assert.deepEqual(doc.groups, [
    ['Dark', ...THEMES.slice(0, 9)], ['Light', ...THEMES.slice(9, 12)],
    ['Kids & fun', 'flower', 'toy', 'hot-pink', 'boy-blue', 'candy', 'rainbow'], ['Specialty', 'muscle-car', 'vintage-radio']]);
  assert.equal(doc.values, 0);
  assert.deepEqual(doc.footer, ['— WAVORN', CONTACT]);
  assert.deepEqual(doc.mainKids, ['SECTION.card deckA#deckA', 'SECTION.center#', 'SECTION.card deckB#deckB', 'SECTION.card wide#']);
  assert.deepEqual([doc.headLast, doc.bodyLast], ['wavorn-skin-css', 'wavorn-skin-js']);
  assert.deepEqual(doc.ranges, [['0', '100', null, '50'], ['0', '100', null, '85'], ['60', '500', null, '200'],
    ['1', '40', '0.5', '10'], ['0', '100', null, '25']]);
  assert.deepEqual(doc.readouts, ['50%', '10.0', 'Alpha — relaxed focus · headphones required', '200 Hz']);
  assert.deepEqual(doc.beats, ['2 Delta 2', '6 Theta 6', '10 Alpha 10', '18 Beta 18', '40 Gamma 40']);
  assert.deepEqual(doc.eqs, ['flat Flat', 'bass Bass+', 'vocal Vocal', 'club Club', 'night Night']);
  assert.deepEqual(doc.files, ['audio/*', true]);
  assert.match(doc.credit, /^Built by WAVORN.* · WebAudio · no uploads leave your browser\.$/);
  await page.close();
});

test('generated controls: decks, VU bars, master EQ sliders and the six fixed entries', async () => {
  const page = await env.open();
  const deck = (id) => page.evaluate((d) => {
    const $ = (s) => document.getElementById(s + d);
    const r = (s) => [$(s).min, $(s).max, $(s).value];
    return {
      head: document.querySelector(`#deck${d} .deckhead`).innerText.replace(/\s+/g, ' '),
      art: document.querySelector(`#deck${d} .art`).className,
      canvas: [$('w').className, $('w').width, $('w').height],
      times: [$('cur').textContent, $('dur').textContent],
      transport: [...document.querySelector(`#deck${d} .transport`).children].map((c) => c.id + ':' + c.textContent),
      ranges: ['speed', 'low', 'mid', 'high', 'gain'].map(r),
      file: [$('file').accept, $('file').multiple],
      labels: [...document.querySelectorAll(`#deck${d} label`)].map((l) => l.firstChild.textContent),
    };
  }, id);
  for (const [id, art] of [['A', 'art artA'], ['B', 'art artB']]) {
    const d = await deck(id);
    assert.equal(d.head, `♫ DECK ${id} No track loaded Load an MP3 or demo tone -- BPM · 1.00×`);
    assert.equal(d.art, art);
    assert.deepEqual(d.canvas, ['wave', 760, 184]);
    assert.deepEqual(d.times, ['0:00', '0:00']);
    assert.deepEqual(d.transport, [`back${id}:⏮`, `play${id}:▶`, `fwd${id}:⏭`, `cue${id}:CUE`, `jog${id}:`]);
    assert.deepEqual(d.ranges, [['50', '200', '100'], ['-15', '15', '0'], ['-15', '15', '0'], ['-15', '15', '0'], ['0', '100', '90']]);
    assert.deepEqual(d.file, ['audio/*', false]);
    assert.deepEqual(d.labels, ['Speed / pitch ', 'Low', 'Mid', 'High', 'Deck gain', 'Load MP3 ']);
  }
  assert.equal(await page.$eval('#play' + 'A', (b) => b.className), 'play');
  assert.deepEqual(await page.$$eval('#vu > *', (v) => v.map((i) => i.tagName + i.childNodes.length)), Array(28).fill('I0'));
  assert.deepEqual(await page.$$eval('#eq > div', (cells) => cells.map((c) => {
    const i = c.querySelector('input');
    return [i.type, i.min, i.max, i.value, i.dataset.i, c.lastElementChild.tagName];
  })), Array.from({ length: 10 }, (_, i) => ['range', '-12', '12', '0', String(i), 'LABEL']));
  const items = await page.$$eval('#playlist li', (ls) => ls.map((li) => ({
    html: li.innerHTML, title: li.title, cursor: li.style.cursor,
  })));
  const esc = (s) => s.replace(/&/g, '&amp;');
  assert.deepEqual(items, ENTRIES.map((e) => ({
    html: `<span class="tag${e.deck === 'B' ? ' b' : ''}">${e.deck}</span><b>${esc(e.text)}</b><span class="sub">${e.bpm} · MP3</span>`,
    title: `Play ${e.text} on Deck ${e.deck} — real MP3 file`, cursor: 'pointer',
  })));
  await page.close();
});

test('time text', async () => {
  const page = await env.open();
  const cases = [[0, '0:00'], [9.99, '0:09'], [59.9, '0:59'], [60, '1:00'], [3725, '62:05'], [NaN, '0:00'], [Infinity, '0:00']];
  const got = await page.evaluate((cs) => cs.map(([s]) => fmt(s === null ? NaN : s)), cases.map(([s, t]) => [Number.isNaN(s) ? null : s, t]));
  assert.deepEqual(got, cases.map((c) => c[1]));
  await page.close();
});

test('one column at 1000px, three columns at 1001px', async () => {
  for (const [width, columns] of [[1000, 1], [1001, 3]]) {
    const page = await env.open('', { viewport: { width, height: 900 } });
    const box = await page.evaluate(() => ['#deckA', '.center', '#deckB', '.wide', '.cols > div:nth-child(1)',
      '.cols > div:nth-child(2)', '.cols > div:nth-child(3)'].map((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return { x: Math.round(r.left), y: Math.round(r.top) };
    }));
    const [a, c, b, wide, pl, eq, notes] = box;
    if (columns === 1) {
      assert.ok(a.y < c.y && c.y < b.y && b.y < wide.y, 'decks and centre one under another');
      assert.ok(pl.y < eq.y && eq.y < notes.y, 'wide columns one under another');
      assert.equal(a.x, b.x);
    } else {
      assert.ok(a.y === c.y && c.y === b.y && a.x < c.x && c.x < b.x, 'deck A, centre, deck B side by side');
      assert.ok(pl.y === eq.y && eq.y === notes.y && pl.x < eq.x && eq.x < notes.x);
      assert.ok(wide.y > a.y);
    }
    await page.close();
  }
});

test('without an audio interface the page still loads, themes, and shows what an entry would play', async () => {
  const page = await env.open('?theme=nord', { before: () => { delete window.AudioContext; delete window.webkitAudioContext; } });
  assert.deepEqual(page.errors, []);
  assert.equal(await page.evaluate(() => document.body.dataset.theme), 'nord');
  await page.click('#playlist li:nth-child(4)');
  assert.deepEqual(await page.evaluate(() => ['tB', 'aB', 'bpmB'].map((id) => document.getElementById(id).textContent)),
    [ENTRIES[3].file, ENTRIES[3].text, '103']);
  assert.equal(await page.evaluate(() => window.__rec.media[1].paused), true, 'nothing plays');
  assert.deepEqual(await page.$$eval('#vu i', (v) => [...new Set(v.map((i) => i.style.height))]), [''], 'VU bars at their least height');
  await page.close();
});
