// Fixture pages built from the real style and skin sources, for suites that run before (or apart from)
// the assembled editions. Markup follows the single-deck page's structure with the widgets the checks need.
import fs from 'node:fs';
import path from 'node:path';
import { ROOT } from '../lib/player.mjs';

export const FALLBACK = 'https://wavorn.example.org/';

// {{include:PATH}} with one trailing line feed dropped, nested; then every {{slot}} from `slots`.
export function expand(text, slots = {}) {
  const inc = (t, depth) => t.replace(/\{\{include:([^}]+)\}\}/g, (_, p) => {
    if (depth > 8) throw new Error(`include loop at ${p}`);
    return inc(fs.readFileSync(path.join(ROOT, p), 'utf8').replace(/\n$/, ''), depth + 1);
  });
  return inc(text, 0).replace(/\{\{(\w+)\}\}/g, (m, name) => {
    if (!(name in slots)) throw new Error(`unfilled slot ${name}`);
    return slots[name];
  });
}

export const source = (p) => fs.readFileSync(path.join(ROOT, p), 'utf8');

// The theme block as the pages carry it: 63 rule lines and a final line feed.
export const themeBlock = () => `${expand('{{include:page/theme.css}}')}\n`;

export const POS_AREAS = {
  bottom: ['"art eq" "art mod" "deck deck" "list list"', '1.2fr 1fr'],
  top: ['"deck deck" "art eq" "art mod" "list list"', '1.2fr 1fr'],
  left: ['"deck art" "deck eq" "list mod" "list mod"', '0.85fr 1.4fr'],
  right: ['"art deck" "eq deck" "mod list" "mod list"', '1.4fr 0.85fr'],
};
export const posRule = (pos) =>
  `main{display:grid;grid-template-areas:${POS_AREAS[pos][0]};grid-template-columns:${POS_AREAS[pos][1]};gap:16px;padding:20px 28px;max-width:1380px;margin:auto}`;

// The text of the main style element for a generation ('a', 'b', 'c', 'd').
export function mainStyles(gen, { shape = 'car-stereo', pos = 'bottom' } = {}) {
  const file = gen === 'a' || gen === 'b' ? 'page/styles-ab.css' : `page/styles-${gen}.css`;
  return expand(`{{include:page/theme.css}}\n{{include:${file}}}`, {
    pos_rule: posRule(pos), shape_comment: `/* ---- shape: ${shape} ---- */`,
  });
}

export const skinStyle = () => expand('{{include:skin/style.html}}');
export const skinScript = (def = 'cement-01', fallback = FALLBACK) => expand('{{include:skin/script.html}}', { def, fallback });

const PLAYLIST = ['Neon Harbor Lights — The Velvet Static', 'Midnight Tram — Ola Brightwater', 'Copper Sunrise — Kites Over Lisbon']
  .map((t, i) => `<li${i ? '' : ' class="on"'}>▶ ${t}</li>`).join('');
const FEATS = (vals, named) => vals.map((v, i) =>
  `<div class="feat"><label>Feature ${i + 1}</label><input type="range" min="0" max="100" value="${v}" class="fx"${named ? ` data-name="Feature ${i + 1}"` : ''}><span class="val">${v}%</span></div>`).join('');
const TRANSPORT = (ids) => `<div class="transport"><button class="btn"${ids ? ' id="prev"' : ''}>⏮</button><button id="play">▶</button><button class="btn"${ids ? ' id="next"' : ''}>⏭</button><label>Speed <input id="speed" type="range" min="0.5" max="2" step="0.05" value="1"> <b id="speedVal">1.00×</b></label></div>`
  + '<div class="row"><input type="file" id="file" accept="audio/*"><span>Load your MP3, or click any playlist track — every track is a real MP3 file</span></div>';
const BINAURAL = '<h2>Binaural beats</h2><div class="row"><label>Carrier <input id="carrier" type="range" min="60" max="500" value="200"></label><label>Beat <input id="beat" type="range" min="1" max="40" value="10"></label><button class="btn" id="binBtn">Start binaural</button></div>';
const band = (f) => `<input class="eqin" type="range" min="-12" max="12" value="0" data-freq="${f}">`;
const label = (f) => (f < 1000 ? String(f) : `${Math.floor(f / 1000)}k`);

// Equalizer widgets of C and D by kind, for the few band sets the checks use.
export const EQ = {
  'vertical-slider': (fs_) => `<div class="eqv" style="grid-template-columns:repeat(${fs_.length},1fr)">${fs_.map((f) => `<label>${band(f)}${label(f)}</label>`).join('')}</div>`,
  'rotary-knob': (fs_) => `<div class="knobrow">${fs_.map((f) => `<label class="knob">${band(f)}<span>${label(f)}</span></label>`).join('')}</div>`,
  'horizontal-fader': (fs_) => `<div class="eqh">${fs_.map((f) => `<label><span>${label(f)}</span>${band(f)}</label>`).join('')}</div>`,
  parametric: (fs_) => `<div class="para">${fs_.map((f, k) => `<div class="paraband"><b>Band ${k + 1}</b><label>Freq <input type="range" min="40" max="16000" value="${f}" class="pfreq"></label><label>Gain ${band(f)}</label><label>Q <input type="range" min="1" max="10" value="4"></label></div>`).join('')}</div>`,
  drawbar: (fs_) => `<div class="drawbars">${fs_.map((f) => `<label>${band(f)}${label(f)}</label>`).join('')}</div><p class="mut">Organ drawbars — pull down to boost</p>`,
  'arc-fader': (fs_) => `<div class="arc">${fs_.map((f, k) => `<label style="transform:rotate(${(k - (fs_.length - 1) / 2) * 12}deg)">${band(f)}${label(f)}</label>`).join('')}</div>`,
};

const head = (styles, title) => `<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<meta name="viewport" content="width=device-width,initial-scale=1">\n<title>WAVORN ${title} — wavorn.example.org</title><style>${styles}</style>${skinStyle()}</head>\n`;
const foot = (count, def, fallback) => `<footer>WAVORN · players@wavorn.example.org · <a href="../">All ${count} players</a> · <a href="article.html">Article</a></footer>\n${skinScript(def, fallback)}</body></html>`;

// A single-deck page of generation A/B or C/D.
//   theme: body data-theme (null: no attribute); shape, pos: C and D layout; eq: [kind, freqs]; module: markup
export function page(gen, { theme = 'github-dark', shape = 'car-stereo', pos = 'bottom', eq = ['vertical-slider', [100, 1000, 8000]],
  module = '<div class="pads"><button class="pad">One</button><button class="pad">Two</button><button class="pad">Three</button><button class="pad">Four</button></div>',
  widget = '<div class="pads"><button class="pad">Kick</button><button class="pad">Snare</button><button class="pad">Hat</button><button class="pad">Bass</button></div>',
  def = 'cement-01', fallback = FALLBACK, bodyClass } = {}) {
  const themeAttr = theme === null ? '' : ` data-theme="${theme}"`;
  if (gen === 'a' || gen === 'b') {
    const eqTen = `<div class="eq">${[31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000].map((f) => `<label><input type="range" min="-12" max="12" value="0">${label(f)}</label>`).join('')}</div>`;
    return head(mainStyles(gen), 'Fixture') + `<body${themeAttr}>\n`
      + '<header><h1>🎧 Fixture<small>Player 002 · A fixture tagline · by WAVORN</small></h1><label>Theme <select id="theme"></select></label></header>\n'
      + `<main>\n<section class="panel">\n<h2>Now playing</h2>\n<div class="art">🎵</div>\n<h3 id="track">Neon Harbor Lights — The Velvet Static</h3>\n<canvas id="viz" width="760" height="170"></canvas>\n${TRANSPORT(false)}\n<h2 style="margin-top:20px">10-band equalizer</h2>\n${eqTen}\n</section>\n`
      + `<section class="panel">\n<h2>Fixture features</h2>\n${widget}\n${FEATS([30, 45, 60, 75], true)}\n${BINAURAL.replace('<h2>', '<h2 style="margin-top:20px">')}\n<h2 style="margin-top:20px">Playlist</h2>\n<ul class="playlist">${PLAYLIST}</ul>\n</section>\n</main>\n`
      + foot(20, def, fallback);
  }
  const [kind, freqs] = eq;
  const cls = bodyClass === undefined ? `shape-${shape}` : bodyClass;
  return head(mainStyles(gen, { shape, pos }), 'Fixture') + `<body${themeAttr}${cls ? ` class="${cls}"` : ''}>\n`
    + `<header><h1>🎛️ Fixture<small>Player 081 · A fixture tagline · ${shape} layout, transport ${pos} · by WAVORN</small></h1><label>Theme <select id="theme"></select></label></header>\n<main>\n`
    + '<section class="panel" id="sec-art"><h2>Now playing</h2><div class="art">🎛️</div><h3 id="track">Neon Harbor Lights — The Velvet Static</h3><canvas id="viz" width="760" height="160"></canvas></section>\n'
    + `<section class="panel" id="sec-deck"><h2>Transport · ${pos}</h2>${TRANSPORT(true)}<p class="mut">Workflow: crate-digging queue</p>${BINAURAL}</section>\n`
    + `<section class="panel" id="sec-eq"><h2>${freqs.length}-band ${kind} EQ</h2>${EQ[kind](freqs)}</section>\n`
    + `<section class="panel" id="sec-mod"><h2>Module</h2>${module}<h2 style="margin-top:18px">Fixture expanded options</h2>${FEATS([25, 41, 57, 73], false)}</section>\n`
    + `<section class="panel" id="sec-list"><h2>Playlist · crate-digging queue</h2><ul class="playlist">${PLAYLIST}</ul></section>\n</main>\n`
    + foot(gen === 'c' ? 130 : 150, def, fallback);
}
