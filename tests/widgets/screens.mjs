// Screenshots of the C and D shapes (one edition each) for looking at, not a test:
//   node tests/widgets/screens.mjs [out-dir] [edition...]
// Default: editions 081-105 and 131-150 (every shape once, all four positions) into build/screens/.
import fs from 'node:fs';
import path from 'node:path';
import { ROOT } from '../lib/player.mjs';
import { withPlayer, launchLocal, expectedLayout } from './lib.mjs';

const [outArg, ...nums] = process.argv.slice(2);
const out = path.resolve(outArg || path.join(ROOT, 'build', 'screens'));
const editions = nums.length ? nums.map(Number) : [...Array(25).keys()].map((k) => 81 + k).concat([...Array(20).keys()].map((k) => 131 + k));
fs.mkdirSync(out, { recursive: true });

const browser = await launchLocal();
try {
  for (const num of editions) {
    const { shape, pos } = expectedLayout(num);
    await withPlayer(num, async (p) => {
      const page = await browser.openLocal(p.base + '/', { width: 1280, height: 900 });
      await page.waitForTimeout(300);
      const file = path.join(out, `${String(num).padStart(3, '0')}-${shape}-${pos}.png`);
      await page.screenshot({ path: file, fullPage: true });
      if (page.errors.length) console.log(num, page.errors);
      console.log(file);
      await page.context().close();
    });
  }
} finally {
  await browser.close();
}
