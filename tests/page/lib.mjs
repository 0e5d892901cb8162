// Shared set-up of the page tests: a real player program on a free port, its own temp folders, the fallback web
// site answered locally, and test-side instrumentation of the audio graph.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startPlayer } from '../lib/player.mjs';
import { launch as launchBrowser, openPage } from '../lib/browser.mjs';

export const TONE = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures', 'tone.mp3');
export const FALLBACK = process.env.FALLBACK_BASE || 'https://wavorn.example.org/';
export const TONE_BYTES = fs.readFileSync(TONE);

// Editions that the suites use, with what the catalogue fixes for them.
export const EDITIONS = {
  A_mixer: { program: 'player-007-gastrel', gen: 'A', theme: 'nord' },
  A_timer: { program: 'player-008-holvane', gen: 'A', theme: 'hot-pink' },
  A_gauge: { program: 'player-004-drusket', gen: 'A', theme: 'muscle-car' },
  B: { program: 'player-029-dalvero', gen: 'B', theme: 'nord' },
  C_vslider5: { program: 'player-081-fontrela', gen: 'C', theme: 'vintage-radio' },
  C_gauge: { program: 'player-082-galvorio', gen: 'C', theme: 'solarized-light' },
  C_tone3: { program: 'player-085-jendrava', gen: 'C', theme: 'rainbow' },
  C_para3: { program: 'player-088-melvaro', gen: 'C', theme: 'candy' },
  D_stepped5: { program: 'player-139-nostrevi', gen: 'D', theme: 'catppuccin-latte' },
  D_tone5: { program: 'player-142-qualvetro', gen: 'D', theme: 'boy-blue' },
  D_scanner: { program: 'player-140-orvaldri', gen: 'D', theme: 'candy' },
};

// Chromium that resolves no host name but the loopback address: nothing of a test reaches outside.
// strict: sound only after a user action, as desktop browsers hold a page nobody has clicked yet.
export function launch({ strict = false } = {}) {
  const args = ['--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1'];
  if (strict) args.push('--autoplay-policy=document-user-activation-required');
  return launchBrowser({ autoplay: !strict, args });
}

// Records the audio graph the page builds: every connected node, every connection, oscillator starts and stops,
// and the media element that the page plays.
export function audioProbe() {
  const probe = { nodes: [], edges: [], media: null, plays: 0 };
  window.__probe = probe;
  const id = (n) => {
    if (!n.__pid) { n.__pid = probe.nodes.length + 1; probe.nodes.push(n); }
    return n.__pid;
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (dest, output = 0, input = 0) {
    probe.edges.push({ from: id(this), to: dest instanceof AudioNode ? id(dest) : 'param', output, input });
    return connect.apply(this, arguments);
  };
  const start = AudioScheduledSourceNode.prototype.start, stop = AudioScheduledSourceNode.prototype.stop;
  AudioScheduledSourceNode.prototype.start = function () { id(this); this.__started = true; return start.apply(this, arguments); };
  AudioScheduledSourceNode.prototype.stop = function () { this.__stopped = true; return stop.apply(this, arguments); };
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () { probe.media = this; probe.plays++; return play.apply(this, arguments); };
  probe.describe = () => ({
    edges: probe.edges,
    nodes: probe.nodes.map((n) => {
      const d = { id: n.__pid, kind: n.constructor.name };
      if (n instanceof BiquadFilterNode) Object.assign(d, { type: n.type, freq: n.frequency.value, gain: n.gain.value, Q: n.Q.value });
      if (n instanceof OscillatorNode) Object.assign(d, { type: n.type, freq: n.frequency.value, started: !!n.__started, stopped: !!n.__stopped });
      if (n instanceof GainNode) d.gain = n.gain.value;
      if (n instanceof AnalyserNode) d.fftSize = n.fftSize;
      if (n instanceof ChannelMergerNode) d.inputs = n.numberOfInputs;
      return d;
    }),
  });
}

// Graph helpers over probe.describe().
export function graph(desc) {
  const byId = new Map(desc.nodes.map((n) => [n.id, n]));
  const out = (n) => desc.edges.filter((e) => e.from === n.id).map((e) => ({ ...e, node: byId.get(e.to) }));
  const ofKind = (k) => desc.nodes.filter((n) => n.kind === k);
  // follows single connections from a node to the destination
  const chainFrom = (n) => {
    const seen = [n];
    for (let cur = n; cur.kind !== 'AudioDestinationNode';) {
      const next = out(cur);
      if (next.length !== 1) throw new Error(`${cur.kind} ${cur.id} has ${next.length} outputs`);
      cur = next[0].node;
      seen.push(cur);
    }
    return seen;
  };
  return { byId, out, ofKind, chainFrom };
}

// Starts the edition's program with empty temp folders and opens `pathAndQuery` in a new page.
// library: 'tone' puts the fixture under every playlist file name of the page; 'none' leaves the folder empty,
// so the server redirects track requests to the fallback web site.
// fallback(url): the answer (route.fulfill options) to a request for any host other than the player's; the default
// answers 404. rewrite(html): changes the page as served, for markup that no edition has.
export async function openEdition(browser, edition, {
  query = '', pathname = '/', library = 'tone', fallback, init = [], clock = false, viewport, rewrite,
} = {}) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-'));
  const lib = path.join(tmp, 'lib'), skins = path.join(tmp, 'skins');
  fs.mkdirSync(lib); fs.mkdirSync(skins);
  const player = await startPlayer(edition.program, { cwd: tmp, env: { WAVORN_LIBRARY_DIR: lib, WAVORN_SKINS_DIR: skins } });
  const external = { requests: [] };
  const page = await openPage(browser, null, { viewport });
  const context = page.context();
  // Requests to other hosts get the fallback's answer. A redirect of the player to another host is not
  // intercepted (the browser follows it on its own) and fails, as the host name does not resolve.
  await context.route((url) => url.hostname !== '127.0.0.1', (route) => {
    const url = route.request().url();
    external.requests.push(url);
    return route.fulfill((fallback || notFound)(url)).catch(() => {});
  });
  if (rewrite) {
    // fetched before the browser connects: the player serves one connection at a time
    const html = rewrite(await (await fetch(player.base + pathname)).text());
    await context.route((url) => url.hostname === '127.0.0.1' && url.pathname === pathname,
      (route) => route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }).catch(() => {}));
  }
  if (clock) {
    // timers stand still until the test moves the clock
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
  }
  for (const fn of init) await page.addInitScript(fn);
  // the playlist's file names from the page as served, not through the browser: an evaluation in the page
  // counts as a user action there
  const files = async (p) => [...(await (await fetch(player.base + p)).text()).matchAll(/data-file="([^"]+)"/g)].map((m) => m[1]);
  const load = async (q = query, p = pathname) => {
    if (library === 'tone') for (const f of await files(p)) fs.copyFileSync(TONE, path.join(lib, f));
    await page.goto(`${player.base}${p}${q}`);
  };
  await load();
  return {
    page, player, external, lib, load,
    async close() {
      await context.unrouteAll({ behavior: 'ignoreErrors' });
      await context.close();
      await player.stop();
      fs.rmSync(tmp, { recursive: true, force: true });
    },
  };
}

export const notFound = () => ({ status: 404, body: '' });

// The fallback site with every track: the fixture, readable across origins.
export function serveTone(url) {
  if (!new URL(url).pathname.startsWith('/library/')) return notFound();
  return { status: 200, body: TONE_BYTES, headers: { 'Content-Type': 'audio/mpeg', 'Access-Control-Allow-Origin': '*' } };
}

// Waits until fn (evaluated in the page) returns a truthy value; returns it.
export async function until(page, fn, arg, timeout = 8000) {
  const h = await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  return h.jsonValue();
}
