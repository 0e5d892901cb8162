// Where the five panels stand, measured from their boxes in Chromium: the position grid rule of every edition of
// 081-150 at 1280px and 1000px, the narrow-screen order at 900px, and the single-column shapes at any width.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { EDITIONS, expectedLayout, withPlayer, launchLocal, boxes, areaCells, POS_AREAS, SECTIONS } from './lib.mjs';

const SINGLE_COLUMN = ['handheld', 'phone'];
const NARROW = '"art" "deck" "eq" "mod" "list"';
const PX = 1; // rounding slack

let browser;
before(async () => { browser = await launchLocal(); });
after(async () => { await browser?.close(); });

// Every pair of panels: equal grid lines give equal edges, later lines give edges further right or down; a panel
// on the first column line starts at main's content edge, and on the last line ends there unless the columns
// are tight (see tight()).
function assertPlacement(b, areas, at, isTight = false) {
  const cells = areaCells(areas);
  const edges = [['c0', 'left'], ['c1', 'right'], ['r0', 'top'], ['r1', 'bottom']];
  const lastCol = Math.max(...Object.values(cells).map((c) => c.c1));
  for (const x of SECTIONS) {
    if (cells[x].c0 === 0) assert.ok(Math.abs(b[x].left - b.main.left) <= PX, `${at}: ${x} starts at main's left`);
    if (cells[x].c1 === lastCol && !isTight) assert.ok(Math.abs(b[x].right - b.main.right) <= PX, `${at}: ${x} ends at main's right`);
    for (const y of SECTIONS) {
      if (x === y) continue;
      for (const [line, edge] of edges) {
        const d = b[y][edge] - b[x][edge];
        if (cells[x][line] === cells[y][line]) assert.ok(Math.abs(d) <= PX, `${at}: ${x} and ${y} share the ${edge} edge (${d}px apart)`);
        else if (cells[x][line] < cells[y][line]) assert.ok(d > 8, `${at}: ${y}'s ${edge} edge lies beyond ${x}'s (${d}px)`);
      }
    }
  }
}

const FR = { bottom: [1.2, 1], top: [1.2, 1], left: [0.85, 1.4], right: [1.4, 0.85] };

// Whether a panel's content needs more than its column's share of the width (a many-band vertical EQ in a
// narrow column): the grid then gives that column its content's width and the fractions no longer hold.
function tight(b, pos) {
  const cells = areaCells(POS_AREAS[pos]);
  const [f0, f1] = FR[pos];
  const free = b.main.right - b.main.left - 16;
  const share = [(free * f0) / (f0 + f1), (free * f1) / (f0 + f1)];
  return SECTIONS.some((x) => cells[x].c1 - cells[x].c0 === 1 && b.minWidth[x] > share[cells[x].c0] + PX);
}

// The wide column is the wide one; with room to spare (exact) the columns keep the ratio of their fractions.
function assertColumns(b, pos, at, exact) {
  const cells = areaCells(POS_AREAS[pos]);
  const width = (x) => b[x].right - b[x].left;
  const inCol = (c) => SECTIONS.filter((x) => cells[x].c0 === c && cells[x].c1 === c + 1);
  const [w0, w1] = [width(inCol(0)[0]), width(inCol(1)[0])];
  const want = { bottom: 1.2, top: 1.2, left: 0.85 / 1.4, right: 1.4 / 0.85 }[pos];
  const msg = `${at}: columns ${w0}px and ${w1}px, ratio ${want.toFixed(2)} wanted`;
  if (exact) assert.ok(Math.abs(w0 / w1 - want) < 0.06 * want, msg);
  else assert.ok(w0 / w1 > 1 === want > 1, msg);
}

// Runs fn on the page of every edition; reports the faults of all editions together.
async function eachEdition(fn) {
  const faults = [];
  for (const num of EDITIONS) {
    await withPlayer(num, async (p) => {
      const page = await browser.openLocal(p.base + '/');
      try {
        await fn(num, page, expectedLayout(num));
        if (page.errors.length) faults.push(`edition ${num}: script errors ${page.errors}`);
      } catch (e) {
        if (!(e instanceof assert.AssertionError)) throw e;
        faults.push(e.message);
      } finally {
        await page.context().close();
      }
    });
  }
  assert.deepEqual(faults, []);
}

test('panels stand where the transport position says, and stack at 900px', async () => {
  await eachEdition(async (num, page, want) => {
    const single = SINGLE_COLUMN.includes(want.shape);
    for (const width of [1280, 1000]) {
      await page.setViewportSize({ width, height: 900 });
      const at = `edition ${num} (${want.shape}, ${want.pos}) at ${width}px`;
      const b = await boxes(page);
      if (single) {
        assertPlacement(b, NARROW, at);
      } else {
        const isTight = tight(b, want.pos);
        assertPlacement(b, POS_AREAS[want.pos], at, isTight);
        if (!isTight) assertColumns(b, want.pos, at, width === 1280);
      }
    }
    await page.setViewportSize({ width: 900, height: 900 });
    assertPlacement(await boxes(page), NARROW, `edition ${num} at 900px`);
  });
});
