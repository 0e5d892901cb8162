// Screenshots of one page per generation in a dark, a light and a kids theme (and vintage-radio), for looking at.
//   node tests/styles/screens.mjs [out-dir]     default: build/screens/styles
// Uses the built programs in dist/bin when they are there, else fixture pages from the sources.
import fs from 'node:fs';
import path from 'node:path';
import { launch } from '../lib/browser.mjs';
import { startPlayer, DIST, ROOT } from '../lib/player.mjs';
import { page as fixturePage } from './pages.mjs';

const out = path.resolve(process.argv[2] || path.join(ROOT, 'build/screens/styles'));
fs.mkdirSync(out, { recursive: true });
const THEMES = ['dracula', 'github-light', 'toy', 'vintage-radio'];
const EDITIONS = { a: '005', b: '029', c: '090', d: '142' };
const FIXTURE = { a: {}, b: {}, c: { shape: 'orb', pos: 'top' }, d: { shape: 'windmill', pos: 'top', eq: ['arc-fader', [40, 120, 400, 1000, 3000, 8000, 16000]] } };
const WIDTHS = [1280, 860];

const programs = fs.existsSync(path.join(DIST, 'bin')) ? fs.readdirSync(path.join(DIST, 'bin')) : [];
const browser = await launch();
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
