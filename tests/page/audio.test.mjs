// The audio graph: equalizer filters and presets, binaural generator, test chord.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { EDITIONS, launch, audioProbe, graph, openEdition } from './lib.mjs';

const AB_FREQS = [31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000];

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const describe = (page) => page.evaluate(() => window.__probe.describe());
const setControl = (page, i, value) => page.$$eval(CONTROLS, (els, [i, v]) => {
  els[i].value = String(v);
  els[i].dispatchEvent(new Event('input', { bubbles: true }));
}, [i, value]);
let CONTROLS;
const controlValues = (page) => page.$$eval(CONTROLS, (els) => els.map((e) => Number(e.value)));

// the equalizer chain: media source -> analyser -> filters in order -> destination
function eqChain(desc) {
  const g = graph(desc);
  const [source] = g.ofKind('MediaElementAudioSourceNode');
  assert.ok(source, 'media element source');
  const chain = g.chainFrom(source);
  assert.equal(chain[1].kind, 'AnalyserNode');
  assert.equal(chain[1].fftSize, 256);
  assert.equal(chain.at(-1).kind, 'AudioDestinationNode');
  const filters = chain.slice(2, -1);
  assert.ok(filters.every((f) => f.kind === 'BiquadFilterNode'));
  return { filters, analyser: chain[1], g };
}
const types = (n) => Array.from({ length: n }, (_, i) => (i === 0 ? 'lowshelf' : i === n - 1 ? 'highshelf' : 'peaking'));

const EQ_CASES = [
  // edition, band controls, frequencies (null: from data-freq), control kind
  [EDITIONS.A_mixer, '.eq input', AB_FREQS, 'INPUT'],
  [EDITIONS.B, '.eq input', AB_FREQS, 'INPUT'],
  [EDITIONS.C_vslider5, '.eqin', [60, 250, 1000, 4000, 12000], 'INPUT'],
  [EDITIONS.C_para3, '.eqin', [120, 1000, 8000], 'INPUT'],
  [EDITIONS.D_stepped5, '.eqin', [60, 250, 1000, 4000, 12000], 'SELECT'],
];
for (const [ed, selector, freqs, tag] of EQ_CASES) {
  test(`${ed.program}: band controls become the filter chain, with values before and after the graph`, async () => {
    CONTROLS = selector;
    const s = await openEdition(browser, ed, { init: [audioProbe] });
    try {
      const { page } = s;
      const n = freqs.length;
      assert.deepEqual(await page.$$eval(selector, (els) => els.map((e) => e.tagName)), Array(n).fill(tag));
      assert.deepEqual(await page.$$eval(selector, (els) => els.map((e) => e.dataset.freq ?? null)),
        ed.gen < 'C' ? Array(n).fill(null) : freqs.map(String));
      // before the graph exists only the controls move
      const early = tag === 'SELECT' ? [6, -12, 12, -6, 0] : Array.from({ length: n }, (_, i) => ((i * 5) % 25) - 12);
      for (let i = 0; i < n; i++) await setControl(page, i, early[i]);
      assert.equal(await page.evaluate(() => 'eqNodes' in window), false);
      await page.click('#play');
      const { filters } = eqChain(await describe(page));
      assert.deepEqual(filters.map((f) => f.type), types(n));
      assert.deepEqual(filters.map((f) => f.freq), freqs);
      assert.deepEqual(filters.map((f) => f.gain), early);
      assert.ok(filters.every((f) => f.Q === 1));
      // after: each control drives its own filter
      const late = tag === 'SELECT' ? [-6, 0, 6, 12, -12] : early.map((v) => -v);
      for (let i = 0; i < n; i++) await setControl(page, i, late[i]);
      assert.deepEqual((await eqChain(await describe(page))).filters.map((f) => f.gain), late);
      assert.deepEqual(page.errors, []);
    } finally { await s.close(); }
  });
}

test('preset chips: three bands, before and after the graph', async () => {
  CONTROLS = '.eqin';
  const s = await openEdition(browser, EDITIONS.C_tone3, { init: [audioProbe] });
  try {
    const { page } = s;
    assert.deepEqual(await page.$$eval('.chip', (cs) => cs.map((c) => [c.dataset.preset, c.textContent])),
      ['Flat', 'Bass+', 'Vocal', 'Club', 'Night', 'Bright'].map((p) => [p, p]));
    await page.evaluate(() => {
      window.__inputs = 0;
      for (const el of document.querySelectorAll('.eqin')) el.addEventListener('input', () => window.__inputs++);
    });
    await page.click('.chip[data-preset="Club"]');
    assert.deepEqual(await controlValues(page), [8, 0, 6]);
    await page.click('#play');
    assert.deepEqual(eqChain(await describe(page)).filters.map((f) => f.gain), [8, 0, 6]);
    for (const [preset, gains] of [['Bass+', [9, 2, -2]], ['Vocal', [-3, 7, 3]], ['Night', [-6, -2, -8]], ['Bright', [-2, 3, 9]], ['Flat', [0, 0, 0]]]) {
      await page.click(`.chip[data-preset="${preset}"]`);
      assert.deepEqual(await controlValues(page), gains, preset);
      assert.deepEqual(eqChain(await describe(page)).filters.map((f) => f.gain), gains, preset);
    }
    assert.equal(await page.evaluate(() => window.__inputs), 0, 'a preset raises no input event');
  } finally { await s.close(); }
});

test('preset chips on five bands set bands 4 and 5 to 0 dB', async () => {
  CONTROLS = '.eqin';
  const s = await openEdition(browser, EDITIONS.D_tone5, { init: [audioProbe] });
  try {
    const { page } = s;
    await page.click('#play');
    for (let i = 0; i < 5; i++) await setControl(page, i, 5);
    await page.click('.chip[data-preset="Vocal"]');
    assert.deepEqual(await controlValues(page), [-3, 7, 3, 0, 0]);
    const { filters } = eqChain(await describe(page));
    assert.deepEqual(filters.map((f) => f.gain), [-3, 7, 3, 0, 0]);
    assert.deepEqual(filters.map((f) => f.freq), [60, 250, 1000, 4000, 12000]);
  } finally { await s.close(); }
});

test('chips without a preset change no band', async () => {
  CONTROLS = '.eqin';
  const s = await openEdition(browser, EDITIONS.D_scanner, { init: [audioProbe] });
  try {
    const { page } = s;
    const plain = page.locator('.chip:not([data-preset])');
    assert.deepEqual(await plain.allTextContents(), ['Scan', 'Hold', 'Bank']);
    await page.click('#play');
    await setControl(page, 0, 4);
    const before = [await controlValues(page), eqChain(await describe(page)).filters.map((f) => f.gain)];
    for (let i = 0; i < 3; i++) await plain.nth(i).click();
    assert.deepEqual([await controlValues(page), eqChain(await describe(page)).filters.map((f) => f.gain)], before);
    assert.equal(before[0][0], 4);
    assert.deepEqual(page.errors, []);
  } finally { await s.close(); }
});

test('chips whose preset name is not in the table change no band', async () => {
  CONTROLS = '.eqin';
  const names = ['constructor', 'flat', 'Club ', '__proto__', 'toString'];
  const s = await openEdition(browser, EDITIONS.D_scanner, {
    init: [audioProbe],
    rewrite: (html) => html.replace('<div class="chips">',
      `<div class="chips">${names.map((n) => `<button class="chip" data-preset="${n}">${n}</button>`).join('')}`),
  });
  try {
    const { page } = s;
    await page.click('#play');
    const n = (await controlValues(page)).length;
    for (let i = 0; i < n; i++) await setControl(page, i, i - 2);
    const before = [await controlValues(page), eqChain(await describe(page)).filters.map((f) => f.gain)];
    for (const name of names) await page.click(`.chip[data-preset="${name}"]`);
    assert.deepEqual([await controlValues(page), eqChain(await describe(page)).filters.map((f) => f.gain)], before);
    assert.deepEqual(page.errors, []);
  } finally { await s.close(); }
});

test('binaural beats: two ears, own gains, past the analyser and the equalizer', async () => {
  for (const ed of [EDITIONS.A_timer, EDITIONS.C_vslider5]) {
    const s = await openEdition(browser, ed, { init: [audioProbe] });
    try {
      const { page } = s;
      const btn = page.locator('#binBtn');
      assert.equal(await btn.textContent(), 'Start binaural');
      await btn.click();
      assert.equal(await btn.textContent(), 'Stop binaural 10Hz');
      // slider moves while it runs change nothing
      await page.$eval('#carrier', (el) => { el.value = '300'; el.dispatchEvent(new Event('input')); });
      let desc = await describe(page);
      let g = graph(desc);
      const [merger] = g.ofKind('ChannelMergerNode');
      assert.equal(merger.inputs, 2);
      assert.deepEqual(g.out(merger).map((e) => e.node.kind), ['AudioDestinationNode']);
      const ears = g.ofKind('OscillatorNode').map((o) => {
        const [toGain] = g.out(o);
        const [toMerger] = g.out(toGain.node);
        return { freq: o.freq, type: o.type, started: o.started, gain: toGain.node.gain, into: toMerger.node.id, input: toMerger.input };
      });
      assert.deepEqual(ears, [
        { freq: 200, type: 'sine', started: true, gain: 0.06, into: merger.id, input: 0 },
        { freq: 210, type: 'sine', started: true, gain: 0.06, into: merger.id, input: 1 },
      ].map((e) => ({ ...e, gain: Math.fround(0.06) })));
      await btn.click();
      assert.equal(await btn.textContent(), 'Start binaural');
      desc = await describe(page);
      assert.ok(desc.nodes.filter((n) => n.kind === 'OscillatorNode').every((o) => o.stopped));
      // a new start reads the sliders again
      await page.$eval('#beat', (el) => { el.value = '40'; el.dispatchEvent(new Event('input')); });
      await btn.click();
      assert.equal(await btn.textContent(), 'Stop binaural 40Hz');
      g = graph(await describe(page));
      assert.deepEqual(g.ofKind('OscillatorNode').filter((o) => !o.stopped).map((o) => o.freq), [300, 340]);
      assert.deepEqual(page.errors, []);
    } finally { await s.close(); }
  }
});

test('a C page without the binaural deck extra has no generator', async () => {
  const s = await openEdition(browser, EDITIONS.C_gauge, { init: [audioProbe] });
  try {
    assert.deepEqual(await s.page.$$eval('#carrier, #beat, #binBtn', (els) => els.length), 0);
    assert.deepEqual(s.page.errors, []);
  } finally { await s.close(); }
});

test('a page without playlist entries plays the test chord through the equalizer', async () => {
  const s = await openEdition(browser, EDITIONS.B, {
    init: [audioProbe], rewrite: (html) => html.replace(/<li\b[^]*?<\/li>/g, ''),
  });
  try {
    const { page } = s;
    assert.equal(await page.$$eval('.playlist li', (l) => l.length), 0);
    await page.click('#play');
    assert.equal(await page.textContent('#play'), '⏸');
    const desc = await describe(page);
    const { analyser, g } = eqChain(desc);
    const chord = g.ofKind('OscillatorNode').map((o) => {
      const [toGain] = g.out(o);
      return { freq: o.freq, type: o.type, started: o.started, gain: toGain.node.gain, to: g.out(toGain.node).map((e) => e.node.id) };
    });
    assert.deepEqual(chord, [[220, 'triangle'], [277, 'sine'], [330, 'sine'], [440, 'sine']].map(([freq, type]) => (
      { freq, type, started: true, gain: Math.fround(0.05), to: [analyser.id] })));
    assert.equal(await page.evaluate(() => window.__probe.plays), 0, 'no media play');
    await page.click('#play');
    assert.equal(await page.textContent('#play'), '▶');
    assert.ok((await describe(page)).nodes.filter((n) => n.kind === 'OscillatorNode').every((o) => o.stopped));
    assert.deepEqual(page.errors, []);
  } finally { await s.close(); }
});
