// Screenshots for looking at, from the built programs in dist/bin (else fixture pages from the sources):
//   node tests/styles/screens.mjs [out-dir]          one page per generation in a dark, a light, a kids theme and vintage-radio
//   node tests/styles/screens.mjs --shapes [out-dir]  one edition per shape (081-105, 131-150), on contact sheets of nine
// Default out-dir: build/screens/styles.
import fs from 'node:fs';
import path from 'node:path';
import { launch } from '../lib/browser.mjs';
import { startPlayer, DIST, ROOT } from '../lib/player.mjs';
import { page as fixturePage } from './pages.mjs';

const shapes = process.argv[2] === '--shapes';
const out = path.resolve(process.argv[shapes ? 3 : 2] || path.join(ROOT, 'build/screens/styles'));
fs.mkdirSync(out, { recursive: true });
const THEMES = ['dracula', 'github-light', 'toy', 'vintage-radio'];
const EDITIONS = { a: '005', b: '029', c: '090', d: '142' };
const FIXTURE = { a: {}, b: {}, c: { shape: 'orb', pos: 'top' }, d: { shape: 'windmill', pos: 'top', eq: ['arc-fader', [40, 120, 400, 1000, 3000, 8000, 16000]] } };
const WIDTHS = [1280, 860];

const programs = fs.existsSync(path.join(DIST, 'bin')) ? fs.readdirSync(path.join(DIST, 'bin')) : [];
const browser = await launch();
if (shapes) {
  const nums = [...Array(25).keys()].map((i) => 81 + i).concat([...Array(20).keys()].map((j) => 131 + j));
  const tiles = [];
  for (const n of nums) {
    const nnn = String(n).padStart(3, '0');
    const program = programs.find((p) => p.startsWith(`player-${nnn}-`));
    if (!program) continue;
    const player = await startPlayer(program);
    const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
    await context.route('https://**/*', (r) => r.fulfill({ status: 404, body: '' }));
    const page = await context.newPage();
    await page.goto(`${player.base}/`);
    await page.waitForTimeout(300);
    const shape = await page.evaluate(() => document.body.className);
    const file = path.join(out, `shape-${nnn}.png`);
    await page.screenshot({ path: file });
    tiles.push([file, `${nnn} ${shape}`]);
    await context.close();
    await player.stop();
  }
  for (let k = 0; k < tiles.length; k += 9) {
    const sheet = await browser.newPage({ viewport: { width: 1920, height: 1560 } });
    const cells = tiles.slice(k, k + 9).map(([f, label]) => `<figure><img src="data:image/png;base64,${fs.readFileSync(f).toString('base64')}"><figcaption>${label}</figcaption></figure>`).join('');
    await sheet.setContent(`<style>body{margin:0;display:grid;grid-template-columns:repeat(3,1fr);background:#222;color:#fff;font:16px sans-serif}figure{margin:4px}img{width:100%}</style>${cells}`);
    const file = path.join(out, `shapes-sheet-${k / 9 + 1}.png`);
    await sheet.screenshot({ path: file, fullPage: true });
    console.log(file);
    await sheet.close();
  }
  await browser.close();
  process.exit(0);
}
for (const [gen, num] of Object.entries(EDITIONS)) {
  const program = programs.find((p) => p.startsWith(`player-${num}-`));
  let player = null;
  if (program) player = await startPlayer(program);
  for (const theme of THEMES) {
    for (const width of WIDTHS) {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      await context.route('https://**/*', (r) => r.fulfill({ status: 404, body: '' }));
      if (!player) {
        await context.route('http://fixture.test/**', (r) => {
          const url = new URL(r.request().url());
          const photo = url.pathname.match(/^\/skins\/([a-z0-9-]+\.jpg)$/);
          if (photo) {
            const file = path.join(DIST, 'skins', photo[1]);
            return fs.existsSync(file) ? r.fulfill({ status: 200, contentType: 'image/jpeg', body: fs.readFileSync(file) }) : r.fulfill({ status: 404, body: '' });
          }
          return r.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: fixturePage(gen, { ...FIXTURE[gen], theme }) });
        });
      }
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(player ? `${player.base}/?theme=${theme}` : 'http://fixture.test/');
      await page.waitForTimeout(300);
      const file = path.join(out, `${gen}-${theme}-${width}.png`);
      await page.screenshot({ path: file, fullPage: true });
      console.log(file, player ? program : 'fixture', errors.length ? errors : '');
      await context.close();
    }
  }
  await player?.stop();
}
await browser.close();
