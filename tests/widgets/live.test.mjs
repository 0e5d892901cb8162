// The widgets of generations C and D in the served pages: the few the script drives, the display-only ones
// that must stay put, and the generated sequences as drawn.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPlayer, launchLocal } from './lib.mjs';

let browser;
before(async () => { browser = await launchLocal(); });
after(async () => { await browser?.close(); });

async function onPage(num, fn) {
  await withPlayer(num, async (p) => {
    const page = await browser.openLocal(p.base + '/');
    try {
      await fn(page);
      assert.deepEqual(page.errors, [], `edition ${num}: script errors`);
    } finally {
      await page.context().close();
    }
  });
}

const text = (page, sel) => page.locator(sel).textContent();
const values = (page, sel) => page.$$eval(sel, (els) => els.map((e) => e.value));

test('the tempo gauge runs, the BPM tap stays at 124', async () => {
  await onPage(82, async (page) => { // Tempo gauge
    await page.waitForFunction(() => document.getElementById('rpm').textContent !== '124', null, { timeout: 10000 });
    const rpm = Number(await text(page, '#rpm'));
    assert.ok(rpm >= 104 && rpm <= 132, `rpm ${rpm}`);
  });
  await onPage(137, async (page) => { // BPM tap
    await page.click('#tapBtn');
    await page.click('#tapBtn');
    await page.waitForTimeout(700);
    assert.equal(await text(page, '#tapBpm'), '124');
    assert.equal(await text(page, '#tapBtn'), 'TAP');
  });
});

test('the session timer counts down from 25:00', async () => {
  await onPage(88, async (page) => {
    assert.equal(await text(page, '#timer'), '25:00');
    await page.click('#timerBtn');
    assert.equal(await text(page, '#timerBtn'), 'Pause timer');
    await page.waitForFunction(() => document.getElementById('timer').textContent === '24:59', null, { timeout: 6000 });
  });
});

test('the sleep-fade read-outs follow their sliders', async () => {
  for (const num of [134, 138, 142, 146, 150]) {
    await onPage(num, async (page) => {
      const sliders = page.locator('#sec-deck input.fx');
      const vals = page.locator('#sec-deck input.fx + .val');
      assert.deepEqual(await vals.allTextContents(), ['15%', '4%'], `edition ${num} at load`);
      for (const [k, v, shown] of [[0, '60', '60%'], [1, '12', '12%'], [0, '0', '0%'], [1, '7', '7%']]) {
        await sliders.nth(k).fill(v);
        assert.equal(await vals.nth(k).textContent(), shown, `edition ${num} slider ${k} at ${v}`);
      }
    });
  }
});

test('chips without a preset and the display-only controls change no band', async () => {
  for (const [num, chips] of [[140, ['Scan', 'Hold', 'Bank']], [143, ['Up', 'Down', 'Up-Down', 'Random']]]) {
    await onPage(num, async (page) => {
      await page.$$eval('.eqin', (els) => els.forEach((e, k) => { e.value = String((k % 5) - 2); }));
      const before = await values(page, '.eqin');
      for (const name of chips) await page.click(`#sec-mod .chip:text-is("${name}")`);
      const sliders = page.locator('#sec-mod .mixer input');
      for (let k = 0; k < await sliders.count(); k++) await sliders.nth(k).fill('90');
      assert.deepEqual(await values(page, '.eqin'), before, `edition ${num}`);
    });
  }
});

test('binaural controls only with the binaural deck extra', async () => {
  for (const [num, has] of [[131, true], [132, false], [133, false], [134, false], [81, true], [82, false]]) {
    await onPage(num, async (page) => {
      const n = await page.locator('#carrier, #beat, #binBtn').count();
      assert.equal(n, has ? 3 : 0, `edition ${num}`);
    });
  }
});

test('the stepped switches start at 0 and offer five steps', async () => {
  for (const [num, bands] of [[139, 5], [149, 7]]) {
    await onPage(num, async (page) => {
      const selects = page.locator('select.eqin');
      assert.equal(await selects.count(), bands);
      assert.deepEqual(await values(page, 'select.eqin'), Array(bands).fill('0'));
      for (let k = 0; k < bands; k++)
        assert.deepEqual(await selects.nth(k).locator('option').allTextContents(), ['-12', '-6', '0', '6', '12']);
    });
  }
});

test('the arc fader fans its bands from -36 to 36 degrees', async () => {
  await onPage(141, async (page) => {
    const angles = await page.$$eval('.arc label', (els) => els.map((e) => {
      const m = new DOMMatrix(getComputedStyle(e).transform);
      return Math.round((Math.atan2(m.b, m.a) * 180) / Math.PI);
    }));
    assert.deepEqual(angles, [-36, -24, -12, 0, 12, 24, 36]);
  });
});

test('the generated sequences: 28 waveform bars, 32 steps in two rows of 16, parametric bands wrapping', async () => {
  await onPage(133, async (page) => {
    const heights = await page.$$eval('.wave i', (els) => els.map((e) => Math.round(e.getBoundingClientRect().height)));
    assert.equal(heights.length, 28);
    assert.deepEqual(heights.slice(0, 5), [18, 55, 22, 59, 26]);
    assert.ok(heights.every((h) => h >= 18 && h <= 87), heights.join(' '));
  });
  await onPage(142, async (page) => {
    const cells = await page.$$eval('.steps i', (els) => els.map((e) => ({ on: e.classList.contains('on'), top: Math.round(e.getBoundingClientRect().top) })));
    assert.equal(cells.length, 32);
    assert.deepEqual(cells.flatMap((c, k) => (c.on ? [k] : [])), [0, 4, 8, 12, 16, 20, 24, 28]);
    assert.equal(new Set(cells.map((c) => c.top)).size, 2, 'two rows');
    assert.ok(cells.slice(0, 16).every((c) => c.top === cells[0].top) && cells[16].top > cells[0].top);
  });
  for (const [num, bands] of [[88, 3], [147, 4], [135, 5]]) {
    await onPage(num, async (page) => {
      const tops = await page.$$eval('.paraband', (els) => els.map((e) => Math.round(e.getBoundingClientRect().top)));
      assert.equal(tops.length, bands);
      assert.equal(new Set(tops).size, bands > 3 ? 2 : 1, `edition ${num}: rows of band boxes`);
    });
  }
});
