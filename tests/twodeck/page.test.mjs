// Two-deck page: document, generated controls, themes, canvases, layout and a clean load in every theme.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setup, until, ENTRIES, THEMES, FALLBACK, CONTACT } from './lib.mjs';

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

// Theme rules: the address, then storage, then github-dark; every start theme is checked and stored.
test('start theme from the address or storage, checked against the theme list and stored', async () => {
  const cases = [
    // query, stored before, applied (and stored after)
    ['?theme=dracula', null, 'dracula'],
    ['', 'nord', 'nord'],
    ['?theme=', 'nord', 'nord'],
    ['?theme=Dracula', 'nord', 'github-dark'],
    ['?theme=nope&theme=toy', null, 'github-dark'],
    ['?demo&theme=candy', 'nord', 'candy'],
    ['', 'bogus', 'github-dark'],
    ['', null, 'github-dark'],
  ];
  for (const [query, stored, applied] of cases) {
    const page = await env.open();
    await page.evaluate((v) => { localStorage.clear(); if (v !== null) localStorage.setItem('wavorn-theme', v); }, stored);
    await page.goto(env.player.base + '/' + query);
    const got = await page.evaluate(() => [document.body.dataset.theme, document.getElementById('theme').value,
      localStorage.getItem('wavorn-theme')]);
    assert.deepEqual(got, [applied, applied, applied], `${query} with ${stored} stored`);
    await page.close();
  }
});

test('the picker applies and stores a theme; refused storage changes nothing else', async () => {
  const page = await env.open();
  await page.selectOption('#theme', 'toy');
  assert.deepEqual(await page.evaluate(() => [document.body.dataset.theme, localStorage.getItem('wavorn-theme')]), ['toy', 'toy']);
  await page.close();
  const refuse = () => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('refused', 'SecurityError'); } });
  };
  for (const [query, applied] of [['?theme=nord', 'nord'], ['', 'github-dark']]) {
    const p = await env.open(query, { before: refuse });
    assert.equal(await p.evaluate(() => document.body.dataset.theme), applied);
    await p.selectOption('#theme', 'monokai');
    assert.equal(await p.evaluate(() => document.body.dataset.theme), 'monokai');
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

// Canvas pixels: waveform bars and the spectrum's bottom row take the theme's colours.
test('waveforms and spectrum draw in the theme colours, the VU bars move with the clock', async () => {
  const page = await env.open('?theme=dracula');
  const probe = () => page.evaluate(() => {
    const px = (id, x, y) => Array.from(document.getElementById(id).getContext('2d').getImageData(x, y, 1, 1).data);
    const cs = getComputedStyle(document.body);
    const hex = (v) => { const h = cs.getPropertyValue(v).trim(); return [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16)); };
    return {
      // deck A's first bar stands 65.07 high around the middle row; deck B's 52.30
      a: px('wA', 2, 92), aTop: px('wA', 2, Math.floor((184 - 65.07) / 2) + 1), aAbove: px('wA', 2, Math.floor((184 - 65.07) / 2) - 2),
      b: px('wB', 2, 92), bAbove: px('wB', 2, Math.floor((184 - 52.30) / 2) - 2),
      head: px('wA', 1, 5), gap: px('wA', 5, 92),
      spec: px('spectrum', 5, 299), specTop: px('spectrum', 5, 2),
      vars: { mut: hex('--mut'), txt: hex('--txt'), a: hex('--a'), b: hex('--b') },
      vu: [...document.querySelectorAll('#vu i')].map((i) => parseFloat(i.style.height)),
    };
  });
  const close = (px, rgb, msg) => assert.ok(rgb.every((c, i) => Math.abs(px[i] - c) <= 3) && px[3] === 255,
    `${msg}: ${px} is not ${rgb}`);
  await page.waitForTimeout(100);
  let p = await probe();
  close(p.a, p.vars.mut, 'deck A bar, unplayed');
  close(p.aTop, p.vars.mut, 'deck A bar top');
  assert.equal(p.aAbove[3], 0, 'above deck A bar');
  close(p.b, p.vars.mut, 'deck B bar, unplayed');
  assert.equal(p.bAbove[3], 0, 'above deck B bar');
  close(p.head, p.vars.txt, 'play-head at 0');
  assert.equal(p.gap[3], 0, 'gap between bars');
  close(p.spec, p.vars.a, 'spectrum bottom');
  assert.equal(p.specTop[3], 0, 'idle bars stay low');
  const vu1 = p.vu;
  assert.equal(vu1.length, 28);
  assert.ok(vu1.every((h) => h >= 4 && h <= 38), vu1.join());
  await page.waitForTimeout(120);
  p = await probe();
  assert.notDeepEqual(p.vu, vu1, 'VU bars follow the clock');

  await page.selectOption('#theme', 'github-light');
  await page.waitForTimeout(100);
  p = await probe();
  close(p.a, p.vars.mut, 'recoloured at a theme change');
  close(p.spec, p.vars.a, 'spectrum in the new theme');
  await page.selectOption('#theme', 'vintage-radio');
  await page.waitForTimeout(100);
  p = await probe();
  close(p.head, [0x3b, 0x24, 0x15], 'vintage play-head');
  assert.ok([90, 50, 10].every((c, i) => Math.abs(p.a[i] - c) <= 2), `vintage unplayed ${p.a}`);
  assert.ok(Math.abs(p.a[3] - 115) <= 1, `vintage unplayed alpha ${p.a[3]}`);
  close(p.spec, [0x5b, 0x34, 0x13], 'vintage spectrum bottom');

  // a loud 200 Hz tone: the bars follow the analyser, tall at the low end, least height far above it
  await page.$eval('#beatVol', (el) => { el.value = 100; el.dispatchEvent(new Event('input')); });
  await page.click('#beatToggle');
  await page.waitForTimeout(400);
  const cols = await page.evaluate(() => {
    const g = document.getElementById('spectrum').getContext('2d');
    const w = 640 / 56;
    const top = (i) => { // highest painted row of bar i
      const d = g.getImageData(Math.round(i * w + 5), 0, 1, 300).data;
      for (let y = 0; y < 300; y++) if (d[y * 4 + 3]) return y;
      return 300;
    };
    return { low: Math.min(top(2), top(3), top(4), top(5)), far: top(50) };
  });
  assert.ok(cols.low < 150, `a low bar rises above the idle pattern: top ${cols.low}`);
  assert.ok(cols.far >= 296, `a far bar keeps its least height: top ${cols.far}`);
  await page.close();
});

test('played part of the waveform follows the position', async () => {
  const page = await env.open();
  await page.click('#playlist li:nth-child(2)');
  await until(page, () => window.__rec.media[1].duration > 0);
  await page.click('#playB');
  await until(page, () => window.__rec.media[1].paused);
  await page.evaluate(() => new Promise((r) => { const el = window.__rec.media[1]; el.onseeked = r; el.currentTime = el.duration / 2; }));
  await page.waitForTimeout(100);
  const [left, right, b] = await page.evaluate(() => {
    const g = document.getElementById('wB').getContext('2d');
    const cs = getComputedStyle(document.body).getPropertyValue('--b').trim();
    return [Array.from(g.getImageData(2, 92, 1, 1).data), Array.from(g.getImageData(758, 92, 1, 1).data),
      [1, 3, 5].map((i) => parseInt(cs.slice(i, i + 2), 16))];
  });
  assert.deepEqual(left.slice(0, 3), b, 'left of the play-head: played colour of deck B');
  assert.notDeepEqual(right.slice(0, 3), b);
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

test('no script error at load, with and without demo, in every theme', async () => {
  const problems = [];
  const sweep = async (themes) => {
    const page = await env.open();
    for (const theme of themes) {
      for (const query of [`?theme=${theme}`, `?demo&theme=${theme}`]) {
        await page.goto(env.player.base + '/' + query);
        if (query.includes('demo')) await until(page, () => window.__rec.media.every((el) => !el.paused));
        if (await page.evaluate(() => document.body.dataset.theme) !== theme) problems.push(`${query}: theme not applied`);
      }
    }
    problems.push(...page.errors);
    await page.close();
  };
  await Promise.all([0, 1, 2, 3].map((k) => sweep(THEMES.filter((_, i) => i % 4 === k))));
  assert.deepEqual(problems, []);
});
