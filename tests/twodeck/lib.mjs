// Shared pieces of the two-deck page tests: the real program of edition 001, a browser, audio-graph
// recording injected before the page runs, and tracks served with byte ranges so that the decks can seek.
import fs from 'node:fs';
import path from 'node:path';
import { launch, openPage } from '../lib/browser.mjs';
import { startPlayer, DIST } from '../lib/player.mjs';

export const PROGRAM = 'player-001-vantrel';
export const FALLBACK = process.env.FALLBACK_BASE || 'https://wavorn.example.org/';
export const CONTACT = process.env.CONTACT || 'players@wavorn.example.org';

// The six fixed entries: display text, deck, BPM text, track file name.
export const ENTRIES = [
  ['Vantrel Warmup — WAVORN', 'A', '106 BPM', 'vantrel-warmup-wavorn.mp3'],
  ['Neon Harbor Lights — The Velvet Static', 'B', '120 BPM', 'neon-harbor-lights-the-velvet-static.mp3'],
  ['Midnight Tram — Ola Brightwater', 'A', '112 BPM', 'midnight-tram-ola-brightwater.mp3'],
  ['Copper Sunrise — Kites Over Lisbon', 'B', '103 BPM', 'copper-sunrise-kites-over-lisbon.mp3'],
  ["Rock's Not Dead Yet — DJ Marrow", 'A', '104 BPM', 'rock-s-not-dead-yet-dj-marrow.mp3'],
  ['No. 9 Groove — The WAVORN House Band', 'B', '123 BPM', 'no-9-groove-the-wavorn-house-band.mp3'],
].map(([text, deck, bpm, file]) => ({ text, deck, bpm, file }));

export const THEMES = ['github-dark', 'one-dark', 'dracula', 'monokai', 'tokyo-night', 'catppuccin-mocha', 'nord',
  'solarized-dark', 'gruvbox-dark', 'github-light', 'catppuccin-latte', 'solarized-light', 'flower', 'toy',
  'hot-pink', 'boy-blue', 'muscle-car', 'candy', 'rainbow', 'vintage-radio'];

// A real MP3 of the library, as the track generator writes it.
export function trackBytes(file = ENTRIES[0].file) {
  return fs.readFileSync(path.join(DIST, 'library', file));
}

// Runs before any page script: records every audio context, node, connection and media element.
// window.__rec.summary() returns plain data: nodes {id, kind, type, freq, q, gain, channels} and
// edges [from, to, output, input], with 'out' for a context's destination.
export function recorder() {
  const rec = { ctxs: [], nodes: [], edges: [], media: [], revoked: [], started: [], stopped: [] };
  window.__rec = rec;
  const tag = (node, kind) => { node.__id = rec.nodes.length; node.__kind = kind; rec.nodes.push(node); return node; };
  const B = BaseAudioContext.prototype;
  for (const [m, kind] of [['createGain', 'gain'], ['createBiquadFilter', 'biquad'], ['createAnalyser', 'analyser'],
    ['createOscillator', 'osc'], ['createChannelMerger', 'merger']]) {
    const orig = B[m];
    B[m] = function (...a) { return tag(orig.apply(this, a), kind); };
  }
  const mes = AudioContext.prototype.createMediaElementSource;
  AudioContext.prototype.createMediaElementSource = function (el) {
    const n = tag(mes.call(this, el), 'media');
    n.__el = rec.media.indexOf(el);
    return n;
  };
  const Orig = window.AudioContext;
  window.AudioContext = class extends Orig { constructor(...a) { super(...a); rec.ctxs.push(this); } };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (dst, output = 0, input = 0) {
    rec.edges.push([this, dst, output, input]);
    return connect.apply(this, arguments);
  };
  const disconnect = AudioNode.prototype.disconnect;
  AudioNode.prototype.disconnect = function (...a) {
    if (a.length === 0) rec.edges = rec.edges.filter((e) => e[0] !== this);
    return disconnect.apply(this, a);
  };
  const start = AudioScheduledSourceNode.prototype.start, stop = AudioScheduledSourceNode.prototype.stop;
  AudioScheduledSourceNode.prototype.start = function (...a) { rec.started.push(this.__id); return start.apply(this, a); };
  AudioScheduledSourceNode.prototype.stop = function (...a) { rec.stopped.push(this.__id); return stop.apply(this, a); };
  const create = Document.prototype.createElement;
  Document.prototype.createElement = function (name, ...a) {
    const el = create.call(this, name, ...a);
    if (String(name).toLowerCase() === 'audio') rec.media.push(el);
    return el;
  };
  const revoke = URL.revokeObjectURL;
  URL.revokeObjectURL = (u) => { rec.revoked.push(u); return revoke.call(URL, u); };
  const id = (n) => (n instanceof AudioDestinationNode ? 'out' : n.__id);
  rec.summary = () => ({
    ctxs: rec.ctxs.length,
    nodes: rec.nodes.map((n) => ({
      id: n.__id, kind: n.__kind, type: n.type, el: n.__el,
      freq: n.frequency && n.frequency.value, q: n.Q && n.Q.value, gain: n.gain && n.gain.value,
      fft: n.fftSize, inputs: n.numberOfInputs,
    })),
    edges: rec.edges.map(([a, b, o, i]) => [id(a), id(b), o, i]),
    started: rec.started.slice(), stopped: rec.stopped.slice(),
  });
}

// Walks a chain from node `from` along single outgoing edges; returns the kinds/types met.
export function chainFrom(g, from) {
  const out = [];
  let cur = from;
  for (let guard = 0; guard < 40 && cur !== 'out'; guard++) {
    const next = g.edges.filter((e) => e[0] === cur);
    if (next.length !== 1) throw new Error(`node ${cur} has ${next.length} outgoing edges`);
    cur = next[0][1];
    out.push(cur === 'out' ? 'out' : cur);
  }
  return out;
}

// Serves /library/ requests from the given bytes, honouring byte ranges as a seekable server would.
export async function serveRanged(page, { bytes = trackBytes(), log = [] } = {}) {
  await page.route('**/library/**', (route) => {
    const req = route.request();
    log.push(req.url());
    const range = req.headers().range;
    const m = range && /bytes=(\d+)-(\d*)/.exec(range);
    if (!m) {
      return route.fulfill({ status: 200, body: bytes,
        headers: { 'Content-Type': 'audio/mpeg', 'Accept-Ranges': 'bytes', 'Access-Control-Allow-Origin': '*' } });
    }
    const from = Number(m[1]);
    const to = m[2] ? Math.min(Number(m[2]), bytes.length - 1) : bytes.length - 1;
    return route.fulfill({ status: 206, body: bytes.subarray(from, to + 1),
      headers: { 'Content-Type': 'audio/mpeg', 'Accept-Ranges': 'bytes', 'Access-Control-Allow-Origin': '*',
        'Content-Range': `bytes ${from}-${to}/${bytes.length}` } });
  });
  return log;
}

// One program and one browser per test file; `open` gives a fresh recorded page (in another browser with `in`).
// library: a folder the program serves its tracks from instead of dist/library.
export async function setup({ library } = {}) {
  const player = await startPlayer(PROGRAM, { env: library ? { WAVORN_LIBRARY_DIR: library } : {} });
  const browser = await launch();
  const open = async (query = '', { viewport, route, before, in: where = browser } = {}) => {
    const page = await openPage(where, null, { viewport });
    await page.addInitScript(recorder);
    if (before) await page.addInitScript(before);
    if (route !== false) await serveRanged(page, route || {});
    // nothing leaves the machine: the fallback site is answered here unless a test routes it itself
    await page.context().route((u) => !u.href.startsWith(player.base), (r) => r.fulfill({ status: 404, body: '' }));
    await page.goto(player.base + '/' + query, { waitUntil: 'domcontentloaded' });
    return page;
  };
  const close = async () => { await browser.close(); await player.stop(); };
  return { player, browser, open, close };
}

export const graph = (page) => page.evaluate(() => window.__rec.summary());

// Waits until fn (evaluated in the page) returns a truthy value; returns it.
export async function until(page, fn, arg, timeout = 10000) {
  const h = await page.waitForFunction(fn, arg, { timeout, polling: 20 });
  return h.jsonValue();
}

// The page expression of a deck's media element.
export const element = (d) => `window.__rec.media[${d === 'A' ? 0 : 1}]`;

// Clicks a transport button (id ending in its deck letter) and resolves to the deck's position once the seek is done.
export const press = (page, id) => page.evaluate(([id, i]) => new Promise((r) => {
  const m = window.__rec.media[i];
  m.addEventListener('seeked', () => r(m.currentTime), { once: true });
  document.getElementById(id).click();
}), [id, id.endsWith('A') ? 0 : 1]);

// A time as the decks show it: m:ss, "0:00" for a value that is not finite.
export const fmt = (s) => (Number.isFinite(s) ? Math.floor(s / 60) + ':' + String(Math.floor(s % 60)).padStart(2, '0') : '0:00');
