// Audio graph of the two-deck page, seen through the recording that the test injects.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setup, graph, chainFrom, until } from './lib.mjs';

let env;
before(async () => { env = await setup(); });
after(async () => { await env.close(); });

const near = (a, b, msg, tol = 1e-6) => assert.ok(Math.abs(a - b) < tol, `${msg}: ${a} is not ${b}`);

// Moves a slider as a user does: new value, then an input event.
const slide = (page, sel, v) => page.evaluate(([s, val]) => {
  const el = document.querySelector(s);
  el.value = val;
  el.dispatchEvent(new Event('input', { bubbles: true }));
}, [sel, String(v)]);

const byId = (g) => Object.fromEntries(g.nodes.map((n) => [n.id, n]));
const masterOf = (g) => g.nodes.find((n) => n.kind === 'gain' && g.edges.some((e) => e[0] === n.id
  && g.nodes[e[1]] && g.nodes[e[1]].kind === 'biquad' && g.nodes[e[1]].freq === 31));
const deckSource = (g, deck) => g.nodes.find((n) => n.kind === 'media' && n.el === (deck === 'A' ? 0 : 1));
const deckGain = (g, deck) => {
  const src = deckSource(g, deck);
  return src && byId(g)[chainFrom(g, src.id)[3]];
};

test('master chain: gain 0.85, ten EQ filters, analyser, output', async () => {
  const page = await env.open();
  const g = await graph(page);
  assert.equal(g.ctxs, 1);
  const master = masterOf(g);
  assert.ok(master, 'a gain node feeds the 31 Hz filter');
  near(master.gain, 0.85, 'master gain');
  const n = byId(g);
  const chain = chainFrom(g, master.id);
  assert.equal(chain.length, 12);
  const bands = [31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000];
  bands.forEach((f, i) => {
    const node = n[chain[i]];
    assert.equal(node.kind, 'biquad');
    assert.equal(node.type, i === 0 ? 'lowshelf' : i === 9 ? 'highshelf' : 'peaking', `band ${f}`);
    assert.equal(node.freq, f);
    near(node.q, 1.1, `Q of ${f}`);
    assert.equal(node.gain, 0);
  });
  assert.equal(n[chain[10]].kind, 'analyser');
  assert.equal(n[chain[10]].fft, 2048);
  assert.equal(chain[11], 'out');
  assert.equal(g.nodes.filter((x) => x.kind === 'media').length, 0, 'no deck is routed before it is used');
  await page.close();
});

test('each deck routes once through its own EQ and gain into the master, on a Low/Mid/High move', async () => {
  const page = await env.open();
  for (const [deck, stem, value, index] of [['A', 'low', 6, 0], ['B', 'mid', -4, 1], ['A', 'high', 9, 2]]) {
    await slide(page, `#${stem}${deck}`, value);
    const g = await graph(page);
    const n = byId(g);
    const src = deckSource(g, deck);
    assert.ok(src, `deck ${deck} routed by ${stem}`);
    const chain = chainFrom(g, src.id);
    const master = masterOf(g);
    assert.deepEqual(chain.slice(0, 3).map((id) => [n[id].type, n[id].freq]),
      [['lowshelf', 200], ['peaking', 1000], ['highshelf', 6000]]);
    chain.slice(0, 3).forEach((id, i) => {
      near(n[id].q, 1, 'default Q');
      if (i !== index && !(deck === 'A' && i === 0)) assert.equal(n[id].gain, 0);
    });
    assert.equal(n[chain[index]].gain, value, `${stem} gain`);
    assert.equal(n[chain[3]].kind, 'gain');
    assert.equal(chain[4], master.id);
  }
  const g = await graph(page);
  assert.equal(g.nodes.filter((x) => x.kind === 'media').length, 2, 'one source per deck, made once');
  await page.close();
});

test('crossfader: equal-power law over its range, scaled by the deck gains', async () => {
  const page = await env.open();
  // moved before routing: nothing to set yet, and the decks take these values when routed
  await slide(page, '#xfade', 20);
  await slide(page, '#gainB', 50);
  assert.equal(deckGain(await graph(page), 'B'), undefined);
  await slide(page, '#highB', 0);
  near(deckGain(await graph(page), 'B').gain, Math.sin(0.2 * Math.PI / 2) * 0.5, 'B takes the current settings');
  await slide(page, '#lowA', 0);
  const rows = [];
  for (const x of [0, 25, 50, 100]) for (const [ga, gb] of [[90, 90], [100, 40], [0, 100]]) rows.push([x, ga, gb]);
  for (const [x, ga, gb] of rows) {
    await slide(page, '#gainA', ga);
    await slide(page, '#gainB', gb);
    await slide(page, '#xfade', x);
    const g = await graph(page);
    near(deckGain(g, 'A').gain, Math.fround(Math.cos(x / 100 * Math.PI / 2) * ga / 100), `A at ${x} (${ga})`);
    near(deckGain(g, 'B').gain, Math.fround(Math.sin(x / 100 * Math.PI / 2) * gb / 100), `B at ${x} (${gb})`);
    assert.equal(await page.textContent('#xfv'), `${x}%`);
  }
  await slide(page, '#gainA', 90);
  await slide(page, '#gainB', 90);
  await slide(page, '#xfade', 50);
  const g = await graph(page);
  near(deckGain(g, 'A').gain, 0.6364, 'A at the defaults', 1e-4);
  near(deckGain(g, 'B').gain, 0.6364, 'B at the defaults', 1e-4);
  await page.close();
});

test('master volume and master EQ: sliders, and presets that set filters and sliders alike', async () => {
  const page = await env.open();
  await slide(page, '#master', 40);
  let g = await graph(page);
  near(masterOf(g).gain, 0.4, 'master volume');
  await slide(page, '#eq input[data-i="3"]', 7);
  g = await graph(page);
  const filters = () => chainFrom(g, masterOf(g).id).slice(0, 10).map((id) => g.nodes[id].gain);
  assert.equal(filters()[3], 7);
  assert.deepEqual(await page.$$eval('#eq label', (ls) => ls.map((l) => l.textContent)),
    ['31', '62', '125', '250', '500', '1k', '2k', '4k', '8k', '16k']);
  const presets = {
    Night: [4, 3, 1, 0, 0, -1, -2, -3, -4, -5], 'Bass+': [8, 7, 5, 2, 0, 0, 0, 0, 0, 0],
    Vocal: [-3, -2, 0, 3, 5, 5, 4, 2, 0, -2], Club: [7, 6, 3, 0, -2, 0, 2, 4, 5, 6], Flat: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
  };
  for (const [name, gains] of Object.entries(presets)) {
    await page.click(`[data-eq] >> text="${name}"`);
    g = await graph(page);
    assert.deepEqual(filters(), gains, `${name} filters`);
    assert.deepEqual(await page.$$eval('#eq input', (is) => is.map((i) => Number(i.value))), gains, `${name} sliders`);
  }
  await page.close();
});

test('binaural generator: readouts, two oscillators into a stereo merger, level, stop', async () => {
  const page = await env.open();
  const read = () => page.evaluate(() => ['beatHz', 'carV', 'beatName'].map((id) => document.getElementById(id).textContent));
  assert.deepEqual(await read(), ['10.0', '200 Hz', 'Alpha — relaxed focus · headphones required']);
  for (const [beat, name] of [[3.5, 'Delta — deep sleep'], [4, 'Theta — meditation'], [13.5, 'Alpha — relaxed focus'],
    [14, 'Beta — alert focus'], [30, 'Gamma — peak cognition']]) {
    await slide(page, '#beat', beat);
    assert.deepEqual((await read()).slice(0, 3), [beat.toFixed(1), '200 Hz', `${name} · headphones required`]);
  }
  await slide(page, '#beat', 10);
  const before = (await graph(page)).nodes.length;
  await page.click('#beatToggle');
  await until(page, () => document.getElementById('beatToggle').textContent === '⏸ Stop binaural beats');
  let g = await graph(page);
  const fresh = g.nodes.slice(before);
  const osc = fresh.filter((n) => n.kind === 'osc');
  const merger = fresh.find((n) => n.kind === 'merger');
  const level = fresh.find((n) => n.kind === 'gain');
  assert.equal(osc.length, 2);
  assert.equal(merger.inputs, 2);
  const into = (id) => g.edges.filter((e) => e[0] === id);
  const ears = osc.map((o) => { const e = into(o.id); assert.equal(e.length, 1); assert.equal(e[0][1], merger.id); return [e[0][3], o.freq]; })
    .sort((a, b) => a[0] - b[0]);
  assert.deepEqual(ears, [[0, 200], [1, 210]], 'left ear = carrier, right ear = carrier + beat');
  assert.deepEqual(into(merger.id).map((e) => e[1]), [level.id]);
  assert.deepEqual(into(level.id).map((e) => e[1]), [masterOf(g).id]);
  near(level.gain, 0.05, 'default level');
  assert.deepEqual(g.started.sort(), osc.map((o) => o.id).sort());

  await slide(page, '#carrier', 300);
  await page.click('[data-beat="18"]');
  await slide(page, '#beatVol', 100);
  g = await graph(page);
  assert.deepEqual([g.nodes[osc[0].id].freq, g.nodes[osc[1].id].freq].sort((a, b) => a - b), [300, 318]);
  near(g.nodes[level.id].gain, 0.2, 'level 100');
  assert.equal(await page.inputValue('#beat'), '18');

  await page.click('#beatToggle');
  await until(page, () => document.getElementById('beatToggle').textContent === '▶ Start binaural beats');
  g = await graph(page);
  assert.deepEqual(g.stopped.sort(), osc.map((o) => o.id).sort());
  await slide(page, '#carrier', 100);
  g = await graph(page);
  assert.equal(g.nodes.length, before + 4, 'no new nodes while stopped');
  assert.deepEqual([g.nodes[osc[0].id].freq, g.nodes[osc[1].id].freq].sort((a, b) => a - b), [300, 318],
    'a stopped generator is left alone');
  assert.equal(await page.textContent('#carV'), '100 Hz');
  await page.close();
});
