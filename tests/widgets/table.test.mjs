// The layout fields of all 70 editions of generations C and D, as their served pages show them.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { EDITIONS, expectedLayout, program, withPlayer } from './lib.mjs';

const EXTRA_HEADINGS = {
  'binaural beats': 'Binaural beats', 'loop lab': 'Loop lab', 'stereo field': 'Stereo field',
  'sleep fade + crossfade': 'Sleep fade + crossfade',
};
const RULES = {
  bottom: ['"art eq" "art mod" "deck deck" "list list"', '1.2fr 1fr'],
  top: ['"deck deck" "art eq" "art mod" "list list"', '1.2fr 1fr'],
  left: ['"deck art" "deck eq" "list mod" "list mod"', '0.85fr 1.4fr'],
  right: ['"art deck" "eq deck" "mod list" "mod list"', '1.4fr 0.85fr'],
};

function eqTitle(kind, n) {
  if (kind === 'parametric') return `${n}-band parametric EQ (freq / gain / Q)`;
  if (kind === 'tone presets') return `Tone presets + ${n}-band knobs`;
  if (kind === 'drawbar') return `${n}-drawbar organ EQ`;
  return `${n}-band ${kind} EQ`;
}

const count = (s, needle) => s.split(needle).length - 1;
const between = (s, from, to) => { const a = s.indexOf(from); return a < 0 ? '' : s.slice(a, s.indexOf(to, a)); };

// What each page shows, read from its markup.
const pages = new Map();
before(async () => {
  for (const num of EDITIONS) {
    const html = await withPlayer(num, async (p) => (await fetch(p.base + '/')).text());
    pages.set(num, { html, word: program(num).replace(/^player-\d+-/, '') });
  }
});

function shown(num) {
  const { html, word } = pages.get(num);
  const title = word[0].toUpperCase() + word.slice(1);
  const body = html.match(/<body data-theme="[a-z-]+" class="shape-([a-z-]+)">/);
  const sub = html.match(/ · ([a-z-]+) layout, transport ([a-z]+) · by WAVORN<\/small>/);
  const deck = between(html, '<section class="panel" id="sec-deck">', '</section>');
  const eq = between(html, '<section class="panel" id="sec-eq">', '</section>');
  const mod = between(html, '<section class="panel" id="sec-mod">', '</section>');
  return {
    title, html, deck, eq, mod,
    shape: body?.[1], subShape: sub?.[1], subPos: sub?.[2],
    deckHeading: deck.match(/^<section class="panel" id="sec-deck"><h2>Transport · ([a-z]+)<\/h2>/)?.[1],
    workflow: deck.match(/<p class="mut">Workflow: ([^<]*)<\/p>/)?.[1],
    listHeading: html.match(/<section class="panel" id="sec-list"><h2>Playlist · ([^<]*)<\/h2>/)?.[1],
    eqTitle: eq.match(/^<section class="panel" id="sec-eq"><h2>([^<]*)<\/h2>/)?.[1],
    freqs: [...eq.matchAll(/class="eqin"[^>]*data-freq="(\d+)"/g)].map((m) => Number(m[1])),
    modTitle: mod.match(/^<section class="panel" id="sec-mod"><h2>([^<]*)<\/h2>/)?.[1],
    extraHeading: deck.match(/<\/p>\s*<h2>([^<]*)<\/h2><div class="row">/)?.[1],
  };
}

test('every page of 081-150 shows its layout fields where they belong', () => {
  for (const num of EDITIONS) {
    const want = expectedLayout(num);
    const s = shown(num);
    const at = `edition ${num}`;
    assert.equal(s.shape, want.shape, `${at} body class`);
    assert.deepEqual([s.subShape, s.subPos], [want.shape, want.pos], `${at} subtitle`);
    assert.equal(s.deckHeading, want.pos, `${at} transport heading`);
    assert.equal(s.workflow, want.workflow, `${at} workflow line`);
    assert.equal(s.listHeading, want.workflow, `${at} playlist heading`);
    assert.equal(s.extraHeading, EXTRA_HEADINGS[want.extra], `${at} deck extra`);
    assert.equal(s.eqTitle, eqTitle(want.eq, want.bands), `${at} EQ title`);
    assert.equal(s.freqs.length, want.bands, `${at} band controls`);
    assert.deepEqual(s.freqs, [...s.freqs].sort((a, b) => a - b), `${at} bands low to high`);
    assert.equal(s.modTitle, want.module ?? `${s.title} pads`, `${at} module title`);
    // the position grid rule of its own position, and no other; the shape comment of its own shape
    const [areas, cols] = RULES[want.pos];
    assert.equal(count(s.html, `main{display:grid;grid-template-areas:${areas};grid-template-columns:${cols};gap:16px;padding:20px 28px;max-width:1380px;margin:auto}`), 1, `${at} position rule`);
    assert.equal(count(s.html, 'main{display:grid;'), 1, `${at} one position rule`);
    assert.equal(count(s.html, '/* ---- shape: '), 1, `${at} one shape comment`);
    assert.ok(s.html.includes(`/* ---- shape: ${want.shape} ---- */`), `${at} shape comment`);
    // binaural controls only with the binaural deck extra; every widget id at most once
    for (const id of ['carrier', 'beat', 'binBtn'])
      assert.equal(count(s.html, ` id="${id}"`), want.extra === 'binaural beats' ? 1 : 0, `${at} ${id}`);
    for (const id of ['loopBtn', 'echo', 'pan', 'rpm', 'jog', 'xf', 'timer', 'timerBtn', 'tapBtn', 'tapBpm'])
      assert.ok(count(s.html, ` id="${id}"`) <= 1, `${at} id ${id} at most once`);
    if (want.module === 'Readout')
      assert.ok(s.mod.includes(`<span class="mut">Layout: ${want.shape} · transport ${want.pos} · ${eqTitle(want.eq, want.bands)}</span>`), `${at} readout line`);
  }
});

test('the edge cases of the cycles and the table', () => {
  const s = Object.fromEntries(EDITIONS.map((n) => [n, shown(n)]));
  // 105 ends the first pass through the shapes, 106 starts the second one at left, not at top
  assert.deepEqual([s[105].shape, s[105].deckHeading], ['wall-jukebox', 'bottom']);
  assert.deepEqual([s[106].shape, s[106].deckHeading], ['car-stereo', 'left']);
  // N and N + 25 share the shape, their positions are bottom/left or top/right
  for (let n = 81; n <= 105; n++) {
    assert.equal(s[n + 25].shape, s[n].shape, `shape of ${n} and ${n + 25}`);
    const pair = [s[n].deckHeading, s[n + 25].deckHeading].sort().join('/');
    assert.ok(pair === 'bottom/left' || pair === 'right/top', `positions of ${n} and ${n + 25}: ${pair}`);
  }
  // the label "loop lab" and the deck extra loop lab are two fields
  assert.deepEqual([s[83].workflow, s[83].extraHeading], ['loop lab', 'Stereo field']);
  assert.deepEqual([s[82].workflow, s[82].extraHeading], ['focus session', 'Loop lab']);
  // only the keyword pads' title holds the display title
  const withTitle = EDITIONS.filter((n) => s[n].modTitle.includes(s[n].title));
  assert.deepEqual(withTitle, [81, 91, 101, 111, 121]);
  // generation D: transport top always with sleep fade; no C page has that deck extra
  for (let n = 131; n <= 150; n++)
    assert.equal(s[n].deckHeading === 'top', s[n].extraHeading === 'Sleep fade + crossfade', `edition ${n}`);
  assert.ok(EDITIONS.filter((n) => n <= 130).every((n) => s[n].extraHeading !== 'Sleep fade + crossfade'));
  // every D shape, module and workflow label once, none of them in C
  for (const field of ['shape', 'modTitle', 'workflow']) {
    const d = EDITIONS.filter((n) => n > 130).map((n) => s[n][field]);
    assert.equal(new Set(d).size, 20, `D ${field} distinct`);
    assert.ok(EDITIONS.filter((n) => n <= 130).every((n) => !d.includes(s[n][field])), `no D ${field} in C`);
  }
  // band counts 4, 6, 9, 10, 12 and the kinds drawbar, stepped-switch, arc-fader only in D
  for (let n = 81; n <= 130; n++) {
    assert.ok(![4, 6, 9, 10, 12].includes(s[n].freqs.length), `bands of ${n}`);
    assert.ok(!/drawbar|stepped-switch|arc-fader/.test(s[n].eqTitle), `EQ kind of ${n}`);
  }
  // the 3-band parametric starts at 120 Hz, every other 3-band EQ at 100 Hz
  for (const n of EDITIONS.filter((k) => s[k].freqs.length === 3))
    assert.equal(s[n].freqs[0], s[n].eqTitle.includes('parametric') ? 120 : 100, `first band of ${n}`);
});
