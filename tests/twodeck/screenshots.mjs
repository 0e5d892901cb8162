// Screenshots of the two-deck page for looking at, not a test:
//   node tests/twodeck/screenshots.mjs [out folder, default build/twodeck-shots]
// Each theme is taken empty and with both decks loaded and playing (demo mode), at 1440 and 900 px wide.
import fs from 'node:fs';
import path from 'node:path';
import { setup } from './lib.mjs';
import { ROOT } from '../lib/player.mjs';

const out = path.resolve(process.argv[2] || path.join(ROOT, 'build', 'twodeck-shots'));
fs.mkdirSync(out, { recursive: true });
const env = await setup();
for (const theme of ['github-dark', 'github-light', 'toy', 'vintage-radio']) {
  for (const [state, query] of [['empty', `?theme=${theme}`], ['playing', `?demo&theme=${theme}`]]) {
    for (const width of [1440, 900]) {
      const page = await env.open(query, { viewport: { width, height: 900 } });
      if (state === 'playing') {
        await page.waitForFunction(() => window.__rec.media.every((el) => !el.paused && el.currentTime > 1), null, { timeout: 8000 });
      } else {
        await page.waitForTimeout(300);
      }
      const file = path.join(out, `${theme}-${state}-${width}.png`);
      await page.screenshot({ path: file, fullPage: true });
      if (page.errors.length) console.log(file, page.errors);
      await page.close();
    }
  }
}
await env.close();
console.log(out);
