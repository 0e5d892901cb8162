// Page load to first frame: each edition's page served by its own program, and a blank page served over loopback
// as the peer, loaded in turn in one headless Chromium; prints the medians and the ratios.
//   node firstframe.mjs PROGRAM...   LOADS (15)
import http from 'node:http';
import { startPlayer } from '../../tests/lib/player.mjs';
import { launch } from '../../tests/lib/browser.mjs';

const LOADS = Number(process.env.LOADS || 15);
const names = process.argv.slice(2);

const blank = http.createServer((req, res) => {
  const body = '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>blank</title></head><body></body></html>';
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Length': Buffer.byteLength(body), Connection: 'close' });
  res.end(body);
});
await new Promise((r) => blank.listen(0, '127.0.0.1', r));

// time from the start of navigation to the first animation frame after the first paint
function probe() {
  window.__frame = new Promise((resolve) => {
    const first = () => requestAnimationFrame(() => resolve(performance.now()));
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', first);
    else first();
  });
}

const browser = await launch({ args: ['--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1'] });
const servers = { blank: `http://127.0.0.1:${blank.address().port}/` };
const players = [];
for (const n of names) {
  const p = await startPlayer(n);
  players.push(p);
  servers[n] = `${p.base}/`;
}
const times = Object.fromEntries(Object.keys(servers).map((k) => [k, []]));
for (let i = 0; i < LOADS; i++) {
  for (const [name, url] of Object.entries(servers)) { // taking turns, so that other work on the machine hits all alike
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(probe);
    await page.goto(url, { waitUntil: 'commit' });
    times[name].push(await page.evaluate(() => window.__frame));
    await context.close();
  }
}
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const base = median(times.blank);
console.log(`${'blank page (peer)'.padEnd(26)} ${base.toFixed(1).padStart(7)} ms`);
for (const n of names) {
  const m = median(times[n]);
  console.log(`${n.padEnd(26)} ${m.toFixed(1).padStart(7)} ms   ${(m / base).toFixed(2)} x blank`);
}
await browser.close();
for (const p of players) await p.stop();
blank.close();
