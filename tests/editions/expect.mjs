// What each edition's program and page must show, worked out here from catalogue.json by the catalogue's rules,
// independently of the assembly.
import fs from 'node:fs';
import path from 'node:path';
import { ROOT, DIST } from '../lib/player.mjs';

export const CATALOGUE = process.env.CATALOGUE || path.join(ROOT, 'editions/catalogue.json');
export const EDITIONS_OUT = process.env.EDITIONS_OUT || path.join(ROOT, 'build/editions');
export const FALLBACK = process.env.FALLBACK_BASE || 'https://wavorn.example.org/';
export const CONTACT = process.env.CONTACT || 'players@wavorn.example.org';
export const HOST = new URL(FALLBACK).hostname;

export const SKINS = 'cement rust wood plants vinyl stainless sand marble leather carbon brick granite slate copper brass denim paper glass water bark'
  .split(' ').flatMap((m) => [1, 2, 3, 4, 5].map((i) => `${m}-0${i}`));

// The programs this tree builds (written by the build), in edition order.
export function programs() {
  const file = process.env.PROGRAMS || path.join(EDITIONS_OUT, 'programs.txt');
  return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean);
}

export const fold = (title, credit) =>
  `${title} ${credit}`.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase()
    .replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '') + '.mp3';

const C_SHAPES = ['car-stereo', 'boombox', 'turntable', 'cassette-deck', 'jukebox', 'handheld', 'rack-unit', 'dashboard',
  'tower', 'orb', 'radio-cabinet', 'dj-controller', 'studio-console', 'phone', 'arcade-cabinet', 'guitar-amp',
  'spaceship-console', 'vending-machine', 'train-window', 'gramophone', 'synth-keyboard', 'mixer-strip', 'pedalboard',
  'smart-speaker', 'wall-jukebox'];
const C_ROWS = [
  ['vertical-slider', 5, null, 'crate-digging queue'], ['rotary-knob', 3, 'Tempo gauge', 'focus session'],
  ['horizontal-fader', 7, 'Channel mixer', 'loop lab'], ['vertical-slider', 15, 'Jog wheel', 'side A / side B tape'],
  ['tone presets', 3, 'Lyrics', 'chapter jump'], ['rotary-knob', 5, 'Chapters', 'mood queue'],
  ['vertical-slider', 3, 'Crossfader', 'radio presets'], ['parametric', 3, 'Session timer', 'request line'],
  ['horizontal-fader', 5, 'Tuning dial', 'party vote queue'], ['vertical-slider', 7, 'Readout', 'setlist builder']];
const POS = ['bottom', 'top', 'left', 'right'];
const C_EXTRAS = ['binaural beats', 'loop lab', 'stereo field'];

const eqTitle = (eq, n) => eq === 'parametric' ? `${n}-band parametric EQ (freq / gain / Q)`
  : eq === 'tone presets' ? `Tone presets + ${n}-band knobs`
    : eq === 'drawbar' ? `${n}-drawbar organ EQ` : `${n}-band ${eq} EQ`;
const extraTitle = { 'binaural beats': 'Binaural beats', 'loop lab': 'Loop lab', 'stereo field': 'Stereo field',
  'sleep fade + crossfade': 'Sleep fade + crossfade' };

export function expectations() {
  const cat = JSON.parse(fs.readFileSync(CATALOGUE, 'utf8'));
  const out = new Map();
  for (const r of cat.records) {
    const N = r.num, NNN = String(N).padStart(3, '0');
    const title = r.word[0].toUpperCase() + r.word.slice(1);
    const gen = N === 1 ? '1' : N <= 20 ? 'A' : N <= 80 ? 'B' : N <= 130 ? 'C' : 'D';
    let playlist = N >= 2 && N <= 20 ? cat.shared_playlist : r.playlist;
    if (N >= 101) {
      const first = r.tagline.split(',')[0];
      playlist = [[`${title} Heart`, 'WAVORN All-Stars'], [r.features[0], `${title} Avenue`],
        [`${r.keywords[0]} ${r.keywords[1]}`, `The ${title} Club`], [first, `${title} Sisters`],
        [`Encore ${title}`, 'WAVORN'], ['Next Player', `${title} Radio`]];
    }
    let layout = null;
    if (gen === 'C') {
      const i = N - 81, row = C_ROWS[i % 10];
      layout = { shape: C_SHAPES[i % 25], pos: POS[(i + Math.floor(i / 25)) % 4], extra: C_EXTRAS[i % 3],
        eq: row[0], bands: row[1], module: row[2] ?? `${title} pads`, workflow: row[3] };
    } else if (gen === 'D') {
      layout = { ...r.layout };
    }
    if (layout) {
      layout.eqTitle = eqTitle(layout.eq, layout.bands);
      layout.extraTitle = extraTitle[layout.extra];
    }
    out.set(`player-${NNN}-${r.word}`, {
      num: N, NNN, word: r.word, title, gen, theme: r.theme, skin: SKINS[(N - 1) % 100],
      count: { A: 20, B: N <= 40 ? 40 : N <= 60 ? 60 : 80, C: 130, D: 150 }[gen],
      tagline: r.tagline, emoji: r.emoji, layout,
      entries: playlist.map(([t, c]) => ({ text: `${t} — ${c}`, file: fold(t, c) })),
    });
  }
  return out;
}

export { DIST };
