// The fixed markup of the single-deck pages as their programs serve it: header, transport, file row, equalizer,
// feature sliders, binaural row, footer, and the feature widget of every generation-A kind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { ROOT, startPlayer } from '../lib/player.mjs';
import { expectations, HOST } from '../editions/expect.mjs';

const CATALOGUE = JSON.parse(fs.readFileSync(path.join(ROOT, 'editions', 'catalogue.json'), 'utf8'));
const record = (num) => CATALOGUE.records.find((r) => r.num === num);
const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#x27;');
const title = (r) => r.word[0].toUpperCase() + r.word.slice(1);
const program = (r) => `player-${String(r.num).padStart(3, '0')}-${r.word}`;

async function served(num) {
  const p = await startPlayer(program(record(num)));
  try {
    return await (await fetch(p.base + '/')).text();
  } finally { await p.stop(); }
}
const once = (html, fragment, what) => assert.equal(html.split(fragment).length, 2, `${what}: ${fragment}`);

const speed = '<label>Speed <input id="speed" type="range" min="0.5" max="2" step="0.05" value="1"> <b id="speedVal">1.00×</b></label>';
const fileRow = '<div class="row"><input type="file" id="file" accept="audio/*"><span>Load your MP3, or click any playlist track — every track is a real MP3 file</span></div>';
const band = (l) => `<label><input type="range" min="-12" max="12" value="0">${l}</label>`;
const feats = (r, values, named) => r.features.map((f, i) => `<div class="feat"><label>${esc(f)}</label><input type="range" min="0" max="100" value="${values[i]}" class="fx"${named ? ` data-name="${esc(f)}"` : ''}><span class="val">${values[i]}%</span></div>`);
const footer = (count) => new RegExp(`<footer>WAVORN · [^<]+ · <a href="\\.\\./">All ${count} players</a> · <a href="article\\.html">Article</a></footer>`);

test('generations A and B: header, left panel, feature sliders, binaural row, footer, scripts', async () => {
  for (const [num, count] of [[7, 20], [21, 40]]) {
    const r = record(num), html = await served(num), T = title(r);
    const emoji = num < 21 ? '🎧' : r.emoji;
    once(html, `<header><h1>${emoji} ${T}<small>Player ${String(num).padStart(3, '0')} · ${esc(r.tagline)} · by WAVORN</small></h1><label>Theme <select id="theme"></select></label></header>`, num);
    once(html, `<h2>Now playing</h2>\n<div class="art">${num < 21 ? '🎵' : r.emoji}</div>`, num);
    once(html, `<canvas id="viz" width="760" height="170"></canvas>`, num);
    once(html, `<div class="transport"><button class="btn">⏮</button><button id="play">▶</button><button class="btn">⏭</button>${speed}</div>`, num);
    once(html, fileRow, num);
    once(html, `<h2 style="margin-top:20px">10-band equalizer</h2>\n<div class="eq">${['31', '62', '125', '250', '500', '1k', '2k', '4k', '8k', '16k'].map(band).join('')}</div>`, num);
    once(html, `<h2>${T} features</h2>`, num);
    once(html, feats(r, [30, 45, 60, 75], true).join('\n'), num);
    once(html, '<h2 style="margin-top:20px">Binaural beats</h2>\n<div class="row"><label>Carrier <input id="carrier" type="range" min="60" max="500" value="200"></label><label>Beat <input id="beat" type="range" min="1" max="40" value="10"></label><button class="btn" id="binBtn">Start binaural</button></div>', num);
    once(html, '<h2 style="margin-top:20px">Playlist</h2>\n<ul class="playlist"><li class="on" ', num);
    assert.match(html, footer(count));
    const scripts = html.match(/<script[^>]*>/g);
    assert.deepEqual(scripts, num < 21 ? ['<script>', '<script>', '<script id="wavorn-skin-js">'] : ['<script>', '<script id="wavorn-skin-js">']);
    assert.ok(html.includes('</footer>\n<script>const THEMES='), `${num}: main script right after the footer`);
  }
});

test('generations C and D: sections and their fixed parts', async () => {
  for (const [num, count] of [[82, 130], [142, 150]]) {
    const r = record(num), html = await served(num), T = title(r);
    const pos = html.match(/<h2>Transport · (\w+)<\/h2>/)[1];
    const shape = html.match(/<body data-theme="[a-z-]+" class="shape-([a-z-]+)">/)[1];
    once(html, `<small>Player ${String(num).padStart(3, "0")} · ${esc(r.tagline)} · ${shape} layout, transport ${pos} · by WAVORN</small>`, num);
    once(html, `<section class="panel" id="sec-art"><h2>Now playing</h2><div class="art">${r.emoji}</div><h3 id="track">`, num);
    once(html, '<canvas id="viz" width="760" height="160"></canvas></section>', num);
    once(html, `<div class="transport"><button class="btn" id="prev">⏮</button><button id="play">▶</button><button class="btn" id="next">⏭</button>${speed}</div>`, num);
    once(html, fileRow, num);
    assert.match(html, /<p class="mut">Workflow: [^<]+<\/p>\n<h2>[^<]+<\/h2><div class="row">/);
    assert.match(html, /<\/section>\n<section class="panel" id="sec-eq"><h2>/);
    once(html, `<h2 style="margin-top:18px">${T} expanded options</h2>\n${feats(r, [25, 41, 57, 73], false).join('\n')}\n</section>`, num);
    assert.match(html, /<section class="panel" id="sec-list"><h2>Playlist · [^<]+<\/h2><ul class="playlist"><li class="on" /);
    assert.match(html, footer(count));
    assert.equal(html.includes('class="eq"'), false);
    assert.deepEqual(html.match(/<script[^>]*>/g), ['<script>', '<script id="wavorn-skin-js">']);
  }
});

// generation A feature widgets, one edition of each kind
const SHARED = CATALOGUE.shared_playlist.map(([t]) => esc(t));
const WIDGETS = [
  [2, '<div class="dial"><span>88</span><span>92</span><span>96</span><span>100</span><span>104</span><span>108 FM</span><i id="needle"></i></div>'],
  [3, `<div class="pads">${['Kick', 'Snare', 'Hat', 'Bass', 'Chord', 'Vox', 'FX', 'Drop'].map((l, i) => `<button class="pad" data-pad="${i}">${l}</button>`).join('')}</div>`],
  [4, '<div class="gauge"><span id="rpm">0</span><small>RPM / BPM</small></div>'],
  [6, `<ol class="chapters">${[['0', 'Opening', '0:00'], ['180', 'Deep dive', '3:00'], ['360', 'Stories', '6:00'], ['540', 'Q and A', '9:00'], ['720', 'Finale', '12:00']].map(([t, n, m], i) => `<li data-t="${t}">Chapter ${i + 1} — ${n} <span>${m}</span></li>`).join('')}</ol>`],
  [7, `<div class="mixer">${[['Rain', 60], ['Ocean', 35], ['Wind', 20], ['Fire', 45]].map(([n, v]) => `<label>${n}<input type="range" class="mix" value="${v}"></label>`).join('')}</div>`],
  [8, '<div class="bigtimer" id="timer">25:00</div><button class="btn" id="timerBtn">Start timer</button>'],
  [9, '<div class="lyrics" id="lyrics">♪ Sing along — lyrics scroll here ♪<br>Golden hour, we are shining<br>Every heart is aligning ♪</div>'],
  [10, '<div class="readout">Hall: Vienna Musikverein · Reverb 2.1s · Dynamics: Concert</div>'],
  [14, `<ol class="chapters" id="queue">${[[0, 12], [2, 9], [3, 7]].map(([e, v]) => `<li>Guest request — ${SHARED[e]} <b>▲ ${v}</b></li>`).join('')}</ol>`],
  [18, '<canvas id="lufs" width="520" height="90"></canvas><div class="readout">LUFS-I -14.2 · True peak -1.0 dB · Phase OK</div>'],
  [19, '<div class="pads"><button class="pad">✈ Flight pack</button><button class="pad">🚆 Train pack</button><button class="pad">🏖 Beach pack</button><button class="pad">🏔 Mountain pack</button></div>'],
  [20, `<div class="pads">${(record(20).keywords || []).map((k) => `<button class="pad">${esc(k)}</button>`).join('')}</div>`],
];
test('generation A: every feature widget kind, between its heading and the sliders', async () => {
  for (const [num, widget] of WIDGETS) {
    const html = await served(num);
    once(html, `<h2>${title(record(num))} features</h2>\n${widget}\n<div class="feat">`, num);
  }
});

// The head up to the main style element, and the playlist as bytes: entries in order, class on entry 1 alone,
// attributes data-src, data-file, title in this order, texts escaped (the apostrophe as &#x27;).
const EXPECT = [...expectations().values()];
test('head and playlist markup, byte for byte', async () => {
  for (const num of [7, 22, 63, 83, 105, 142]) {
    const e = EXPECT.find((x) => x.num === num), html = await served(num);
    assert.ok(html.startsWith(`<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<meta name="viewport" content="width=device-width,initial-scale=1">\n<title>WAVORN ${e.title} — ${HOST}</title><style>:root{`), `${num}: head`);
    const items = e.entries.map(({ text, file }, i) =>
      `<li${i === 0 ? ' class="on"' : ''} data-src="../library/${file}" data-file="${file}" title="Play ${esc(text)} — real MP3 file">▶ ${esc(text)}</li>`);
    once(html, `<ul class="playlist">${items.join('')}</ul>`, num);
    once(html, `<h3 id="track">${esc(e.entries[0].text)}</h3>`, num);
    assert.equal(html.split('<li class=').length, 2, `${num}: one list item with a class`);
  }
  // the texts that hold an apostrophe stand escaped in both places
  const html = await served(22);
  assert.ok(html.includes('title="Play Grandpa&#x27;s Old Reel No. 3 — Holt Barrowman — real MP3 file">▶ Grandpa&#x27;s Old Reel No. 3 — Holt Barrowman</li>'));
  assert.equal(html.includes("Grandpa's"), false);
});
