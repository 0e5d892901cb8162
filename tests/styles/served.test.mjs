// The built programs serve their pages with the theme block, the page styles of their generation (position
// grid rule and shape comment filled for their layout) and the skin layer exactly as the sources hold them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch } from '../lib/browser.mjs';
import { startPlayer, DIST } from '../lib/player.mjs';
import { mainStyles, skinStyle, skinScript, source, themeBlock } from './pages.mjs';
import { rules } from './css.mjs';

const FALLBACK = process.env.FALLBACK_BASE || 'https://wavorn.example.org/';
const shapesOf = (gen) => source(`page/styles-${gen}-shapes.css`).trim().split('\n').map((l) => l.match(/^\.shape-([a-z-]+) /)[1]);
const C_SHAPES = shapesOf('c');
const D_SHAPES = shapesOf('d');

// Generation and layout of edition n, from its number.
function layout(n) {
  if (n <= 20) return { gen: 'a' };
  if (n <= 80) return { gen: 'b' };
  if (n <= 130) {
    const i = n - 81;
    return { gen: 'c', shape: C_SHAPES[i % 25], pos: ['bottom', 'top', 'left', 'right'][(i + Math.floor(i / 25)) % 4] };
  }
  const j = n - 131;
  return { gen: 'd', shape: D_SHAPES[j], pos: ['right', 'bottom', 'left', 'top'][j % 4] };
}

const programs = fs.readdirSync(path.join(DIST, 'bin')).filter((p) => /^player-\d{3}-[a-z]+$/.test(p));
const program = (nnn) => {
  const p = programs.find((x) => x.startsWith(`player-${nnn}-`));
  assert.ok(p, `player-${nnn} is built`);
  return p;
};

let browser;
before(async () => { browser = await launch(); });
after(() => browser?.close());

async function fetchPage(nnn) {
  const player = await startPlayer(program(nnn));
  try {
    const html = await (await fetch(`${player.base}/`)).text();
    return { html, player, def: player.url.match(/[?&]skin=([a-z0-9-]+)/)[1], base: player.base };
  } finally {
    await player.stop();
  }
}

test('single-deck pages: main style element and skin layer as the sources hold them', async (t) => {
  for (const nnn of ['002', '020', '021', '080', '081', '106', '130', '131', '150']) {
    await t.test(nnn, async () => {
      const { gen, shape, pos } = layout(Number(nnn));
      const { html, def } = await fetchPage(nnn);
      const styles = mainStyles(gen, { shape, pos });
      // the main style element opens on the title's line, and the skin style block follows it last in the head
      assert.ok(html.includes(`</title><style>${styles}</style>${skinStyle()}</head>`), 'head styles');
      assert.ok(html.endsWith(`${skinScript(def, FALLBACK)}</body></html>`), 'skin script last in the body');
      if (gen === 'c' || gen === 'd') assert.ok(html.includes(`<body data-theme="`) && html.includes(` class="shape-${shape}">`));
    });
  }
});

test('two-deck page: the theme block lines and the skin layer', async () => {
  const { html, def } = await fetchPage('001');
  const lines = html.split('\n');
  let at = -1;
  for (const line of themeBlock().trim().split('\n')) {
    const k = lines.indexOf(line, at + 1);
    assert.ok(k > at, `theme line in order: ${line.slice(0, 40)}`);
    at = k;
  }
  const deco = source('page/theme-decorations.css').split('\n')[0];
  const radio = source('page/theme-radio.css').split('\n')[0];
  assert.ok(html.includes(`}\n\n/* ---- playful / kids / specialty skins (bright, readable) ---- */\n${deco}\n`));
  assert.ok(html.includes(`}\n/* ---- vintage-radio: old radio, wood cabinet / brass dial / amber scale / cream knobs ---- */\n${radio}\n`));
  assert.ok(html.includes(`</style>${skinStyle()}</head>`) || html.includes(`</style>\n${skinStyle()}\n</head>`));
  assert.ok(html.replace(/\n$/, '').endsWith(`${skinScript(def, FALLBACK)}</body></html>`));
});

test('served pages keep every rule of their main style element in Chromium', async (t) => {
  for (const nnn of ['005', '029', '090', '142']) {
    await t.test(nnn, async () => {
      const { gen, shape, pos } = layout(Number(nnn));
      const player = await startPlayer(program(nnn));
      const context = await browser.newContext();
      await context.route(`${FALLBACK}**`, (r) => r.fulfill({ status: 404, body: '' }));
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      try {
        await page.goto(`${player.base}/`);
        const counts = await page.evaluate(() => [...document.styleSheets].map((s) => s.cssRules.length));
        assert.deepEqual(counts, [rules(mainStyles(gen, { shape, pos })).length, 11]);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
        await player.stop();
      }
    });
  }
});
