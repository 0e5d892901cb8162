// Two-deck page: theme rules, canvases in the theme colours, and a clean load in every theme.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setup, until, THEMES } from './lib.mjs';

let env;
before(async () => { env = await setup(); });
after(async () => { await env.close(); });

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
    await page.goto(env.player.base + '/' + query, { waitUntil: 'domcontentloaded' });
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
  // two animation frames: at least one spectrum frame has been drawn since the last change
  const frames = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const close = (px, rgb, msg) => assert.ok(rgb.every((c, i) => Math.abs(px[i] - c) <= 3) && px[3] === 255,
    `${msg}: ${px} is not ${rgb}`);
  await frames();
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
  await frames();
  p = await probe();
  assert.notDeepEqual(p.vu, vu1, 'VU bars follow the clock');

  await page.selectOption('#theme', 'github-light');
  await frames();
  p = await probe();
  close(p.a, p.vars.mut, 'recoloured at a theme change');
  close(p.spec, p.vars.a, 'spectrum in the new theme');
  await page.selectOption('#theme', 'vintage-radio');
  await frames();
  p = await probe();
  close(p.head, [0x3b, 0x24, 0x15], 'vintage play-head');
  assert.ok([90, 50, 10].every((c, i) => Math.abs(p.a[i] - c) <= 2), `vintage unplayed ${p.a}`);
  assert.ok(Math.abs(p.a[3] - 115) <= 1, `vintage unplayed alpha ${p.a[3]}`);
  close(p.spec, [0x5b, 0x34, 0x13], 'vintage spectrum bottom');

  // a loud 200 Hz tone: the bars follow the analyser, tall at the low end, least height far above it
  await page.$eval('#beatVol', (el) => { el.value = 100; el.dispatchEvent(new Event('input')); });
  await page.click('#beatToggle');
  const tops = () => page.evaluate(() => {
    const g = document.getElementById('spectrum').getContext('2d');
    const w = 640 / 56;
    const top = (i) => { // highest painted row of bar i
      const d = g.getImageData(Math.round(i * w + 5), 0, 1, 300).data;
      for (let y = 0; y < 300; y++) if (d[y * 4 + 3]) return y;
      return 300;
    };
    return { low: Math.min(top(2), top(3), top(4), top(5)), far: top(50) };
  });
  let cols = await tops();
  for (let tries = 0; cols.low >= 150 && tries < 100; tries++) { await frames(); cols = await tops(); }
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

// Spectrum and VU geometry with the analyser's bins and the clock held by the test.
test('spectrum: 56 bars from the bins of the curve, the idle pattern below a peak of 8; VU bars from the clock', async () => {
  const hold = () => {
    const get = AnalyserNode.prototype.getByteFrequencyData;
    AnalyserNode.prototype.getByteFrequencyData = function (a) { if (window.__bins) a.set(window.__bins); else get.call(this, a); };
    const now = performance.now.bind(performance);
    performance.now = () => (window.__t === undefined ? now() : window.__t);
  };
  const page = await env.open('', { before: hold });
  const shown = (bins, t) => page.evaluate(async ([b, time]) => {
    window.__t = time;
    window.__bins = Uint8Array.from(b);
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const d = document.getElementById('spectrum').getContext('2d').getImageData(0, 0, 640, 300).data;
    const alpha = (x, y) => d[(y * 640 + x) * 4 + 3];
    const w = 640 / 56, bars = [];
    for (let i = 0; i < 56; i++) {
      const mid = Math.floor(i * w + w / 2);
      let top = 300;
      for (let y = 0; y < 300; y++) if (alpha(mid, y) > 127) { top = y; break; }
      // the 4px gap after the bar, at the bottom row
      bars.push([top, alpha(Math.min(639, Math.floor((i + 1) * w)), 299)]);
    }
    return { bars, lead: alpha(0, 299), vu: [...document.querySelectorAll('#vu i')].map((i) => parseFloat(i.style.height)) };
  }, [bins, t]);
  const bin = (i) => Math.floor(Math.pow(i / 56, 1.6) * 1024 * 0.72);
  assert.deepEqual([0, 1, 2, 3, 4, 5, 53, 54, 55].map(bin), [0, 1, 3, 6, 10, 15, 675, 695, 716]);
  const check = (got, heights, msg) => {
    heights.forEach((h, i) => {
      assert.ok(Math.abs(got.bars[i][0] - (300 - h)) <= 1, `${msg}, bar ${i}: top ${got.bars[i][0]}, expected ${(300 - h).toFixed(2)}`);
      assert.equal(got.bars[i][1], 0, `${msg}: gap after bar ${i}`);
    });
    assert.equal(got.lead, 0, `${msg}: 2px before the first bar`);
  };
  const idle = (t) => Array.from({ length: 56 }, (_, i) => Math.max(3, (0.12 + 0.1 * Math.abs(Math.sin(t / 600 + 0.55 * i)) * Math.exp(-i / 38)) * 300));
  const t = 987654.25;
  // rows: bins given (index → value), expected heights
  const ramp = Array.from({ length: 1024 }, (_, k) => (k * 37) % 256);
  const cases = [
    ['a ramp of bins', ramp, Array.from({ length: 56 }, (_, i) => Math.max(3, ramp[bin(i)] / 255 * 300))],
    ['silence', Array(1024).fill(0), idle(t)],
    ['all bins at 7', Array(1024).fill(7), idle(t)],
    ['one unsampled bin at 8', Array.from({ length: 1024 }, (_, k) => (k === 1023 ? 8 : 0)), Array(56).fill(3)],
    ['full scale', Array(1024).fill(255), Array(56).fill(300)],
  ];
  for (const [name, bins, heights] of cases) check(await shown(bins, t), heights, name);
  const vu = (await shown(Array(1024).fill(0), t)).vu;
  assert.equal(vu.length, 28);
  vu.forEach((h, i) => assert.ok(Math.abs(h - (4 + 34 * Math.abs(Math.sin(t / 280 + i)))) < 0.01, `VU bar ${i}: ${h}`));
  await page.close();
});

// The waveform generator as a double-precision linear congruential sequence: [x, height] of the 127 bars.
const waveBars = (seed) => {
  let s = seed;
  const out = [];
  for (let x = 0; x < 760; x += 6) {
    const a = Math.abs(Math.sin(0.021 * x + s));
    s = (s * 1103515245 + 12345) % 2147483648;
    out.push([x, 18 + a * 120 * (s / 2147483648) + 28 * Math.sin(0.004 * x)]);
  }
  return out;
};

test('deck waveforms: the generator\'s bars, the same at every redraw and for every track', async () => {
  // the sequence's known first values and first bars
  const first = (seed) => { let s = seed; return [0, 1, 2].map(() => { s = (s * 1103515245 + 12345) % 2147483648; return (s / 2147483648).toFixed(7); }); };
  assert.deepEqual(first(7), ['0.5970561', '0.2992648', '0.5422920']);
  assert.deepEqual(first(13), ['0.6802420', '0.4227884', '0.4785926']);
  assert.deepEqual([waveBars(7)[0][1].toFixed(2), waveBars(13)[0][1].toFixed(2), waveBars(7).length], ['65.07', '52.30', 127]);

  const page = await env.open();
  // painted extent of each bar's middle column, and whether the gap after it is empty
  const measure = (deck) => page.evaluate((id) => {
    const d = document.getElementById('w' + id).getContext('2d').getImageData(0, 0, 760, 184).data;
    const alpha = (x, y) => d[(y * 760 + x) * 4 + 3];
    const bars = [];
    for (let x = 0; x < 760; x += 6) {
      let top = -1, bottom = -1, gap = 0;
      for (let y = 0; y < 184; y++) {
        if (alpha(x + 2, y) > 127) { if (top < 0) top = y; bottom = y; }
        if (x + 5 < 760 && alpha(x + 5, y)) gap++;
      }
      bars.push([top, bottom, gap]);
    }
    return bars;
  }, deck);
  for (const [deck, seed] of [['A', 7], ['B', 13]]) {
    const got = await measure(deck);
    waveBars(seed).forEach(([x, h], i) => {
      const [top, bottom, gap] = got[i];
      const y0 = (184 - h) / 2;
      assert.ok(Math.abs(top - y0) <= 1 && Math.abs(bottom + 1 - (y0 + h)) <= 1,
        `deck ${deck} bar at ${x}: rows ${top}-${bottom}, expected ${y0.toFixed(2)}-${(y0 + h).toFixed(2)}`);
      assert.equal(gap, 0, `deck ${deck}: nothing between bars at ${x + 5}`);
    });
  }

  const picture = () => page.evaluate(() => ['wA', 'wB'].map((id) => document.getElementById(id).toDataURL()));
  const empty = await picture();
  await page.click('#demo');
  await until(page, () => window.__rec.media.every((el) => el.duration > 0));
  assert.deepEqual(await picture(), empty, 'redrawn when the demo tracks\' metadata arrive: the same pattern');
  await page.click('#playlist li:nth-child(3)');
  await until(page, () => !window.__rec.media[0].paused && window.__rec.media[0].currentTime > 0.2);
  await page.click('#playA');
  await until(page, () => window.__rec.media[0].paused);
  await page.evaluate(() => new Promise((r) => { const el = window.__rec.media[0]; el.onseeked = r; el.currentTime = 0; }));
  await page.waitForTimeout(100);
  assert.deepEqual(await picture(), empty, 'another track at its start: the same pattern');
  await page.close();
});

test('no script error at load, with and without demo, in every theme', async () => {
  const problems = [];
  const sweep = async (themes) => {
    const page = await env.open();
    for (const theme of themes) {
      for (const query of [`?theme=${theme}`, `?demo&theme=${theme}`]) {
        await page.goto(env.player.base + '/' + query, { waitUntil: 'domcontentloaded' });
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
