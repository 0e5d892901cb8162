const $ = (s) => document.querySelector(s);
const FALLBACK = '{{fallback}}';
const THEMES = ['github-dark', 'one-dark', 'dracula', 'monokai', 'tokyo-night', 'catppuccin-mocha', 'nord', 'solarized-dark', 'gruvbox-dark', 'github-light', 'catppuccin-latte', 'solarized-light', 'flower', 'toy', 'hot-pink', 'boy-blue', 'muscle-car', 'candy', 'rainbow', 'vintage-radio'];
const THEME_KEY = 'wavorn-theme';
const bands = [31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000];
const presets = {
  flat: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
  bass: [8, 7, 5, 2, 0, 0, 0, 0, 0, 0],
  vocal: [-3, -2, 0, 3, 5, 5, 4, 2, 0, -2],
  club: [7, 6, 3, 0, -2, 0, 2, 4, 5, 6],
  night: [4, 3, 1, 0, 0, -1, -2, -3, -4, -5]
};
// title, credit, deck, BPM text, track file name
const TRACKS = [
  ['Vantrel Warmup', 'WAVORN', 'A', '106 BPM', 'vantrel-warmup-wavorn.mp3'],
  ['Neon Harbor Lights', 'The Velvet Static', 'B', '120 BPM', 'neon-harbor-lights-the-velvet-static.mp3'],
  ['Midnight Tram', 'Ola Brightwater', 'A', '112 BPM', 'midnight-tram-ola-brightwater.mp3'],
  ['Copper Sunrise', 'Kites Over Lisbon', 'B', '103 BPM', 'copper-sunrise-kites-over-lisbon.mp3'],
  ["Rock's Not Dead Yet", 'DJ Marrow', 'A', '104 BPM', 'rock-s-not-dead-yet-dj-marrow.mp3'],
  ['No. 9 Groove', 'The WAVORN House Band', 'B', '123 BPM', 'no-9-groove-the-wavorn-house-band.mp3']
].map(([title, credit, deck, bpm, file]) => ({ title, text: title + ' — ' + credit, deck, bpm, file, src: '../library/' + file }));

const MASTER_GAIN = 0.85;
const EQ_Q = 1.1;
const FFT_SIZE = 2048;
const SPEC_W = 640, SPEC_H = 300, SPEC_BARS = 56, VU_BARS = 28;
const SPEC_BINS = 1024, SPEC_REACH = 0.72, SPEC_CURVE = 1.6; // bars sample bins 0 … 716, denser at the low end
const SPEC_IDLE_PEAK = 8; // below this the analyser is taken as silent and the idle pattern shows
const WAVE_W = 760, WAVE_H = 184, WAVE_STEP = 6;
const SEEK_STEP = 10; // seconds for ⏮ and ⏭
const BEAT_LEVEL_DIV = 500; // level slider 0-100 → gain 0-0.2
const DEMO_DELAY = 400; // ms
const VINTAGE = 'vintage-radio';

let ctx = null, master = null, analyser = null, eqNodes = [], beatNodes = null, bins = null;
const decks = {};

// ---- audio graph ----

function audio() {
  if (ctx) return;
  const AC = window.AudioContext || window.webkitAudioContext;
  const c = new AC();
  const m = c.createGain();
  m.gain.value = MASTER_GAIN;
  const eq = bands.map((f, i) => {
    const n = c.createBiquadFilter();
    n.type = i === 0 ? 'lowshelf' : i === bands.length - 1 ? 'highshelf' : 'peaking';
    n.frequency.value = f;
    n.Q.value = EQ_Q;
    return n;
  });
  const an = c.createAnalyser();
  an.fftSize = FFT_SIZE;
  m.connect(eq[0]);
  for (let i = 1; i < eq.length; i++) eq[i - 1].connect(eq[i]);
  eq[eq.length - 1].connect(an);
  an.connect(c.destination);
  ctx = c; master = m; eqNodes = eq; analyser = an;
  bins = new Uint8Array(an.frequencyBinCount);
  drawSpectrum();
}

function applyXfade() {
  const x = $('#xfade').value / 100;
  $('#xfv').textContent = Math.round(x * 100) + '%';
  const a = decks.A, b = decks.B;
  if (a && a.gain) a.gain.gain.value = Math.cos(x * Math.PI / 2) * ($('#gainA').value / 100);
  if (b && b.gain) b.gain.gain.value = Math.sin(x * Math.PI / 2) * ($('#gainB').value / 100);
}

// ---- decks ----

function deckHTML(id, name, art) {
  const range = (stem, min, max, value) => `<input type="range" id="${stem}${id}" min="${min}" max="${max}" value="${value}">`;
  return `<div class="deckhead"><div class="art ${art}">♫</div>` +
    `<div><div class="sub">DECK ${name}</div><div class="title" id="t${id}">No track loaded</div><div class="artist" id="a${id}">Load an MP3 or demo tone</div></div>` +
    `<div class="bpm"><b id="bpm${id}">--</b><div class="sub">BPM · <span id="rate${id}">1.00×</span></div></div></div>` +
    `<canvas class="wave" id="w${id}" width="${WAVE_W}" height="${WAVE_H}"></canvas>` +
    `<div class="times"><span id="cur${id}">0:00</span><span id="dur${id}">0:00</span></div>` +
    `<div class="transport"><button id="back${id}">⏮</button><button class="play" id="play${id}">▶</button><button id="fwd${id}">⏭</button><button id="cue${id}">CUE</button><div class="jog" id="jog${id}"></div></div>` +
    `<label>Speed / pitch <span class="val" id="spv${id}">1.00×</span></label>${range('speed', 50, 200, 100)}` +
    `<div class="grid3"><div><label>Low</label>${range('low', -15, 15, 0)}</div><div><label>Mid</label>${range('mid', -15, 15, 0)}</div><div><label>High</label>${range('high', -15, 15, 0)}</div></div>` +
    `<label>Deck gain</label>${range('gain', 0, 100, 90)}` +
    `<label>Load MP3 <input type="file" id="file${id}" accept="audio/*"></label>`;
}

// Sets a deck's source; an object URL of a local file it replaces is released. The times read 0:00 until the
// new source's metadata arrive: a second source in a row cuts the first one's time update short.
function setSrc(d, url) {
  const old = d.el.src;
  d.el.src = url;
  if (old.startsWith('blob:') && old !== url) URL.revokeObjectURL(old);
  $('#cur' + d.id).textContent = $('#dur' + d.id).textContent = '0:00';
  drawWave(d.id);
}

// The files of a pick. The input is emptied, so that picking the same file again is a change too.
function picked(input) {
  const files = [...input.files];
  input.value = '';
  return files;
}

function makeDeck(id) {
  const el = document.createElement('audio');
  if (location.protocol.startsWith('http')) el.crossOrigin = 'anonymous';
  const d = {
    id, el, src: null, gain: null, filters: [], cue: 0,
    ensure() {
      audio();
      if (d.src) return;
      const src = ctx.createMediaElementSource(el);
      const filters = [['lowshelf', 200], ['peaking', 1000], ['highshelf', 6000]].map(([type, f]) => {
        const n = ctx.createBiquadFilter();
        n.type = type;
        n.frequency.value = f;
        return n;
      });
      const gain = ctx.createGain();
      src.connect(filters[0]);
      filters[0].connect(filters[1]);
      filters[1].connect(filters[2]);
      filters[2].connect(gain);
      gain.connect(master);
      d.src = src; d.filters = filters; d.gain = gain;
      applyXfade();
    }
  };
  decks[id] = d;
  const play = $('#play' + id), jog = $('#jog' + id);
  play.onclick = () => {
    d.ensure();
    // behind a suspended context the press acts as the deck stood when pressed, so presses queued
    // until it resumes (the demo start's among them) cannot cancel one another
    const held = ctx.state !== 'running', pausedAtPress = el.paused;
    ctx.resume().then(() => {
      if (!(held ? pausedAtPress : el.paused)) return el.pause();
      // a deck that ⏭ moved to its end is not ended to the browser, which would play on from there
      if (el.currentTime >= el.duration) el.currentTime = 0;
      el.play().catch(() => {});
    });
  };
  el.onplay = () => { play.textContent = '⏸'; jog.classList.add('spin'); };
  // a new source stops the element without a pause event, but empties it
  el.onpause = el.onemptied = () => { play.textContent = '▶'; jog.classList.remove('spin'); };
  // only a source with its metadata moves: before them a seek sets where the next source starts
  const seek = (t) => { if (el.readyState >= el.HAVE_METADATA) el.currentTime = t; };
  $('#back' + id).onclick = () => seek(Math.max(0, el.currentTime - SEEK_STEP));
  $('#fwd' + id).onclick = () => seek(el.currentTime + SEEK_STEP);
  $('#cue' + id).onclick = () => seek(d.cue);
  $('#speed' + id).oninput = (e) => {
    const r = e.target.value / 100;
    // the default rate carries the slider's rate over to the next source
    el.defaultPlaybackRate = r;
    el.playbackRate = r;
    $('#spv' + id).textContent = $('#rate' + id).textContent = r.toFixed(2) + '×';
  };
  ['low', 'mid', 'high'].forEach((stem, i) => {
    $('#' + stem + id).oninput = (e) => { d.ensure(); d.filters[i].gain.value = +e.target.value; };
  });
  $('#gain' + id).oninput = applyXfade;
  $('#file' + id).onchange = (e) => loadFile(id, picked(e.target)[0]);
  el.ontimeupdate = () => { $('#cur' + id).textContent = fmt(el.currentTime); drawWave(id); };
  el.onloadedmetadata = () => { $('#dur' + id).textContent = fmt(el.duration); drawWave(id); };
  drawWave(id);
  return d;
}

function fmt(s) {
  if (!Number.isFinite(s)) return '0:00';
  return Math.floor(s / 60) + ':' + String(Math.floor(s % 60)).padStart(2, '0');
}

// A load that fails leaves a pending play unpaused; pausing it lets the next press start the deck.
function halt(e) {
  e.target.pause();
}

function loadFile(id, file) {
  if (!file) return;
  const d = decks[id];
  d.el.onerror = halt;
  setSrc(d, URL.createObjectURL(file));
  $('#t' + id).textContent = file.name.replace(/\.[^.]+$/, '');
  $('#a' + id).textContent = 'Local MP3 · ' + (file.size / 1048576).toFixed(1) + ' MB';
  $('#bpm' + id).textContent = '128';
  addToPlaylist(file.name, id);
}

// ---- binaural beats ----

function beatLabel(h) {
  if (h < 4) return 'Delta — deep sleep';
  if (h < 8) return 'Theta — meditation';
  if (h < 14) return 'Alpha — relaxed focus';
  if (h < 30) return 'Beta — alert focus';
  return 'Gamma — peak cognition';
}

function beatUI() {
  const carrier = +$('#carrier').value, beat = +$('#beat').value, level = +$('#beatVol').value;
  $('#beatHz').textContent = beat.toFixed(1);
  $('#carV').textContent = carrier + ' Hz';
  $('#beatName').textContent = beatLabel(beat) + ' · headphones required';
  if (beatNodes) {
    beatNodes.l.frequency.value = carrier;
    beatNodes.r.frequency.value = carrier + beat;
    beatNodes.g.gain.value = level / BEAT_LEVEL_DIV;
  }
}

// ---- drawing ----

function themeColor(name) {
  return getComputedStyle(document.body).getPropertyValue(name).trim();
}

function drawWave(id) {
  const d = decks[id];
  const g = $('#w' + id).getContext('2d');
  g.clearRect(0, 0, WAVE_W, WAVE_H);
  let played, unplayed, head;
  if (document.body.dataset.theme === VINTAGE) {
    played = id === 'A' ? '#5b3413' : '#7c2d12'; unplayed = 'rgba(90,50,10,.45)'; head = '#3b2415';
  } else {
    played = themeColor(id === 'A' ? '--a' : '--b'); unplayed = themeColor('--mut'); head = themeColor('--txt');
  }
  // a fixed pseudo-random pattern per deck: the same bars at every redraw and for every track
  let s = id === 'A' ? 7 : 13;
  const dur = d.el.duration;
  const p = d.el.currentTime / (!dur || Number.isNaN(dur) ? 1 : dur);
  for (let x = 0; x < WAVE_W; x += WAVE_STEP) {
    const a = Math.abs(Math.sin(0.021 * x + s));
    s = (s * 1103515245 + 12345) % 2147483648;
    const h = 18 + a * 120 * (s / 2147483648) + 28 * Math.sin(0.004 * x);
    g.fillStyle = x / WAVE_W < p ? played : unplayed;
    g.fillRect(x, (WAVE_H - h) / 2, 4, h);
  }
  g.fillStyle = head;
  g.fillRect(WAVE_W * p, 0, 2, WAVE_H);
}

function drawSpectrum() {
  requestAnimationFrame(drawSpectrum);
  const g = $('#spectrum').getContext('2d');
  g.clearRect(0, 0, SPEC_W, SPEC_H);
  analyser.getByteFrequencyData(bins);
  let peak = 0;
  for (let i = 0; i < bins.length; i++) if (bins[i] > peak) peak = bins[i];
  const t = performance.now();
  const grad = g.createLinearGradient(0, SPEC_H, 0, 0);
  const cols = document.body.dataset.theme === VINTAGE ? ['#5b3413', '#7c4a16', '#3b2415']
    : [themeColor('--a'), themeColor('--acc'), themeColor('--b')];
  grad.addColorStop(0, cols[0]);
  grad.addColorStop(0.6, cols[1]);
  grad.addColorStop(1, cols[2]);
  g.fillStyle = grad;
  for (let i = 0; i < SPEC_BARS; i++) {
    const v = peak < SPEC_IDLE_PEAK ? 0.12 + 0.1 * Math.abs(Math.sin(t / 600 + 0.55 * i)) * Math.exp(-i / 38)
      : bins[Math.floor(Math.pow(i / SPEC_BARS, SPEC_CURVE) * SPEC_BINS * SPEC_REACH)] / 255;
    const h = Math.max(3, v * SPEC_H);
    g.fillRect(i * SPEC_W / SPEC_BARS + 2, SPEC_H - h, SPEC_W / SPEC_BARS - 4, h);
  }
  const vu = $('#vu').children;
  for (let i = 0; i < vu.length; i++) vu[i].style.height = (4 + 34 * Math.abs(Math.sin(t / 280 + i))) + 'px';
}

// ---- playlist ----

function entry(deck, name, sub) {
  const li = document.createElement('li');
  const tag = document.createElement('span');
  tag.className = deck === 'B' ? 'tag b' : 'tag';
  tag.textContent = deck;
  const b = document.createElement('b');
  b.textContent = name;
  const s = document.createElement('span');
  s.className = 'sub';
  s.textContent = sub;
  li.append(tag, b, s);
  $('#playlist').appendChild(li);
  return li;
}

function addToPlaylist(name, deck) {
  entry(deck, name, 'MP3');
}

function fixedEntry(tr) {
  const li = entry(tr.deck, tr.text, tr.bpm + ' · MP3');
  li.style.cursor = 'pointer';
  li.title = 'Play ' + tr.text + ' on Deck ' + tr.deck + ' — real MP3 file';
  li.onclick = () => {
    const d = decks[tr.deck], el = d.el;
    el.onerror = (e) => {
      if (el.dataset.fb) return halt(e);
      el.dataset.fb = '1';
      setSrc(d, FALLBACK + 'library/' + tr.file);
      el.play().catch(() => {});
    };
    delete el.dataset.fb;
    setSrc(d, tr.src);
    el.loop = false;
    $('#t' + tr.deck).textContent = tr.file;
    $('#a' + tr.deck).textContent = tr.text;
    $('#bpm' + tr.deck).textContent = tr.bpm.split(' ')[0];
    d.ensure();
    ctx.resume();
    el.play().catch(() => {});
  };
}

// ---- theme ----

function setTheme(t) {
  if (!THEMES.includes(t)) t = 'github-dark';
  document.body.dataset.theme = t;
  $('#theme').value = t;
  try { localStorage.setItem(THEME_KEY, t); } catch (e) {}
  drawWave('A');
  drawWave('B');
}

// ---- start-up ----

const query = new URLSearchParams(location.search);
$('#deckA').innerHTML = deckHTML('A', 'A', 'artA');
$('#deckB').innerHTML = deckHTML('B', 'B', 'artB');
makeDeck('A');
makeDeck('B');

$('#xfade').oninput = applyXfade;
$('#master').oninput = (e) => { audio(); master.gain.value = e.target.value / 100; };
bands.forEach((f, i) => {
  const cell = document.createElement('div');
  const input = document.createElement('input');
  input.type = 'range';
  input.min = -12;
  input.max = 12;
  input.value = 0;
  input.dataset.i = i;
  const label = document.createElement('label');
  label.textContent = f < 1000 ? String(f) : f / 1000 + 'k';
  cell.append(input, label);
  $('#eq').appendChild(cell);
});
$('#eq').oninput = (e) => { audio(); eqNodes[e.target.dataset.i].gain.value = +e.target.value; };
for (const b of $('#eq + .presets').children) {
  b.onclick = () => {
    audio();
    const gains = presets[b.dataset.eq], sliders = $('#eq').querySelectorAll('input');
    gains.forEach((v, i) => { eqNodes[i].gain.value = v; sliders[i].value = v; });
  };
}

$('#carrier').oninput = $('#beat').oninput = $('#beatVol').oninput = beatUI;
for (const b of $('#beatVol + .presets').children) {
  b.onclick = () => { $('#beat').value = b.dataset.beat; beatUI(); };
}
$('#beatToggle').onclick = () => {
  audio();
  const btn = $('#beatToggle');
  ctx.resume().then(() => {
    if (beatNodes) {
      beatNodes.l.stop();
      beatNodes.r.stop();
      beatNodes.g.disconnect();
      beatNodes = null;
      btn.textContent = '▶ Start binaural beats';
      return;
    }
    const g = ctx.createGain(), merger = ctx.createChannelMerger(2);
    const l = ctx.createOscillator(), r = ctx.createOscillator();
    l.connect(merger, 0, 0);
    r.connect(merger, 0, 1);
    merger.connect(g);
    g.connect(master);
    beatNodes = { l, r, g };
    beatUI();
    l.start();
    r.start();
    btn.textContent = '⏸ Stop binaural beats';
  });
};
beatUI();

for (let i = 0; i < VU_BARS; i++) $('#vu').appendChild(document.createElement('i'));

TRACKS.forEach(fixedEntry);
$('#files').onchange = (e) => {
  picked(e.target).forEach((f, i) => loadFile(i % 2 ? 'B' : 'A', f));
};

$('#demo').onclick = () => {
  [['A', TRACKS[0], '128'], ['B', TRACKS[1], '122']].forEach(([id, tr, bpm]) => {
    const d = decks[id];
    d.el.onerror = halt;
    setSrc(d, tr.src);
    d.el.loop = true;
    $('#t' + id).textContent = tr.file;
    $('#a' + id).textContent = tr.title + ' · WAVORN';
    $('#bpm' + id).textContent = bpm;
  });
};

$('#theme').onchange = (e) => setTheme(e.target.value);
let startTheme = query.get('theme');
if (!startTheme) {
  try { startTheme = localStorage.getItem(THEME_KEY); } catch (e) {}
}
setTheme(startTheme || 'github-dark');

try { audio(); } catch (e) {}

if (query.has('demo')) {
  $('#demo').click();
  setTimeout(() => { $('#playA').click(); $('#playB').click(); }, DEMO_DELAY);
}
