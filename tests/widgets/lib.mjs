// Shared pieces of the widget and layout suites: the expected layouts of 081-150, program lookup, and the
// panel boxes of a served page.
import fs from 'node:fs';
import path from 'node:path';
import { DIST, startPlayer } from '../lib/player.mjs';
import { launch } from '../lib/browser.mjs';

const C_SHAPES = ('car-stereo boombox turntable cassette-deck jukebox handheld rack-unit dashboard tower orb '
  + 'radio-cabinet dj-controller studio-console phone arcade-cabinet guitar-amp spaceship-console vending-machine '
  + 'train-window gramophone synth-keyboard mixer-strip pedalboard smart-speaker wall-jukebox').split(' ');
const POSITIONS = ['bottom', 'top', 'left', 'right'];
const C_EXTRAS = ['binaural beats', 'loop lab', 'stereo field'];
// i mod 10: EQ kind, bands, module title (null: the keyword pads), workflow label
const C_ROWS = [
  ['vertical-slider', 5, null, 'crate-digging queue'],
  ['rotary-knob', 3, 'Tempo gauge', 'focus session'],
  ['horizontal-fader', 7, 'Channel mixer', 'loop lab'],
  ['vertical-slider', 15, 'Jog wheel', 'side A / side B tape'],
  ['tone presets', 3, 'Lyrics', 'chapter jump'],
  ['rotary-knob', 5, 'Chapters', 'mood queue'],
  ['vertical-slider', 3, 'Crossfader', 'radio presets'],
  ['parametric', 3, 'Session timer', 'request line'],
  ['horizontal-fader', 5, 'Tuning dial', 'party vote queue'],
  ['vertical-slider', 7, 'Readout', 'setlist builder'],
];
// 131-150: shape, position, deck extra, EQ kind, bands, module title, workflow label
const D_ROWS = `cathedral-console|right|binaural beats|vertical-slider|4|Metronome|dawn patrol playlist
suitcase-player|bottom|loop lab|rotary-knob|4|Chromatic tuner|archive restoration
lighthouse-beacon|left|stereo field|horizontal-fader|3|Waveform editor|live-stream rundown
submarine-porthole|top|sleep fade + crossfade|drawbar|9|Stem faders|dance-class counts
observatory-dome|right|binaural beats|parametric|5|Chord chart|road-trip legs
telegraph-desk|bottom|loop lab|vertical-slider|6|Key wheel|study sprint cycles
carousel-canopy|left|stereo field|rotary-knob|7|BPM tap|market-day busking
pagoda-stack|top|sleep fade + crossfade|horizontal-fader|9|Spectrogram|ceremony processional
igloo-dome|right|binaural beats|stepped-switch|5|Reverb map|afterparty wind-down
greenhouse-arch|bottom|loop lab|vertical-slider|9|Radio scanner|training montage
clocktower|left|stereo field|arc-fader|7|Karaoke scroll|garden party rotation
windmill|top|sleep fade + crossfade|tone presets|5|Drum machine · 32 steps|night-market stroll
hot-air-balloon|right|binaural beats|vertical-slider|10|Arpeggiator|ferry crossing set
pirate-ship|bottom|loop lab|horizontal-fader|12|Vocoder|campfire circle
rocket-capsule|left|stereo field|rotary-knob|9|Looper pedal|gallery opening
typewriter-desk|top|sleep fade + crossfade|vertical-slider|12|Tape echo|parade route
loom-frame|right|binaural beats|parametric|4|Bitcrusher|harbor sunset set
ferris-wheel|bottom|loop lab|drawbar|5|Sidechain meter|mountain lodge evening
aquarium-tank|left|stereo field|stepped-switch|7|Harmony stack|rehearsal-room run-through
stadium-bowl|top|sleep fade + crossfade|horizontal-fader|15|Confetti cannon|finale encore ladder`.split('\n');

// The layout of edition num: { shape, pos, extra, eq, bands, module (null: keyword pads), workflow }.
export function expectedLayout(num) {
  if (num >= 81 && num <= 130) {
    const i = num - 81;
    const [eq, bands, module, workflow] = C_ROWS[i % 10];
    return { shape: C_SHAPES[i % 25], pos: POSITIONS[(i + Math.floor(i / 25)) % 4], extra: C_EXTRAS[i % 3], eq, bands, module, workflow };
  }
  const [shape, pos, extra, eq, bands, module, workflow] = D_ROWS[num - 131].split('|');
  return { shape, pos, extra, eq, bands: Number(bands), module, workflow };
}

export const EDITIONS = Array.from({ length: 70 }, (_, k) => 81 + k);

// The program of edition num in dist/bin.
export function program(num) {
  const prefix = `player-${String(num).padStart(3, '0')}-`;
  const dir = path.join(DIST, 'bin');
  const name = fs.existsSync(dir) && fs.readdirSync(dir).find((f) => f.startsWith(prefix));
  if (!name) throw new Error(`no program ${prefix}* in ${dir}; run make first`);
  return name;
}

// Runs fn(player) with edition num's program started, and stops it afterwards.
export async function withPlayer(num, fn) {
  const player = await startPlayer(program(num));
  try {
    return await fn(player);
  } finally {
    await player.stop();
  }
}

// A browser whose requests beyond the loopback address are answered here with 404 and recorded.
export async function launchLocal() {
  const browser = await launch();
  browser.openLocal = async (url, viewport = { width: 1280, height: 900 }) => {
    const context = await browser.newContext({ viewport });
    context.outside = [];
    await context.route((u) => u.hostname !== '127.0.0.1', (route) => {
      context.outside.push(route.request().url());
      route.fulfill({ status: 404, body: '' });
    });
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    await page.goto(url, { waitUntil: 'load' });
    return page;
  };
  return browser;
}

export const SECTIONS = ['art', 'deck', 'eq', 'mod', 'list'];

// Layout boxes (before transforms, so a shape's slight turn does not count) of the five sections and main's
// content box, in page pixels; minWidth: each section's min-content width.
export function boxes(page) {
  return page.evaluate((ids) => {
    const box = (e) => {
      let left = 0; let top = 0;
      for (let p = e; p; p = p.offsetParent) { left += p.offsetLeft; top += p.offsetTop; }
      return { left, top, right: left + e.offsetWidth, bottom: top + e.offsetHeight };
    };
    const out = {};
    out.minWidth = {};
    for (const id of ids) {
      const e = document.getElementById(`sec-${id}`);
      out[id] = box(e);
      e.style.width = 'min-content'; // the least width its content allows
      out.minWidth[id] = e.offsetWidth;
      e.style.width = '';
    }
    const main = document.querySelector('main');
    const s = getComputedStyle(main);
    const m = box(main);
    const inset = (side) => Math.round(parseFloat(s[`padding${side}`]) + parseFloat(s[`border${side}Width`]));
    out.main = { ...m, left: m.left + inset('Left'), right: m.right - inset('Right') };
    return out;
  }, SECTIONS);
}

// The cell span of each area in a grid-template-areas value: { name: { r0, r1, c0, c1 } }, end exclusive.
export function areaCells(areas) {
  const rows = [...areas.matchAll(/"([^"]*)"/g)].map((m) => m[1].trim().split(/\s+/));
  const cells = {};
  rows.forEach((row, r) => row.forEach((name, c) => {
    const a = cells[name] ??= { r0: r, r1: r + 1, c0: c, c1: c + 1 };
    a.r0 = Math.min(a.r0, r); a.r1 = Math.max(a.r1, r + 1); a.c0 = Math.min(a.c0, c); a.c1 = Math.max(a.c1, c + 1);
  }));
  return cells;
}

export const POS_AREAS = {
  bottom: '"art eq" "art mod" "deck deck" "list list"',
  top: '"deck deck" "art eq" "art mod" "list list"',
  left: '"deck art" "deck eq" "list mod" "list mod"',
  right: '"art deck" "eq deck" "mod list" "mod list"',
};
