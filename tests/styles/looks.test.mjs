// Computed styles of fixture pages built from the real sources: palettes and decorations, what the skin
// block overrides, the layout grids and the narrow-screen rule, shapes, and the widget classes' geometry.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from '../lib/browser.mjs';
import { page as fixturePage } from './pages.mjs';

const ORIGIN = 'http://fixture.test';
let browser;
before(async () => { browser = await launch(); });
after(() => browser?.close());

// Opens `html` at a fixture address; photos answer 404 locally and remotely, so no picture is drawn.
async function show(html, { width = 1280, height = 900 } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url === `${ORIGIN}/`) return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
    return route.fulfill({ status: 404, body: '' });
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(`${ORIGIN}/`);
  return page;
}
const done = (page) => page.context().close();
const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;
const css = (page, sel, props, pseudo) => page.evaluate(([s, p, ps]) => {
  const cs = getComputedStyle(document.querySelector(s), ps);
  return Object.fromEntries(p.map((k) => [k, cs.getPropertyValue(k).trim()]));
}, [sel, props, pseudo]);

test('palette by the body data-theme; the root keeps the defaults', async (t) => {
  const rows = [
    // [data-theme, --a, --canvas, --soft]
    ['dracula', '#8be9fd', '#21222c', 'rgba(52,55,70,.55)'],
    ['github-light', '#0969da', '#eef2f6', '#ffffff'],
    ['toy', '#1d4ed8', '#fefce8', '#ffffff'],
    ['vintage-radio', '#ffb347', '#3a2413', 'rgba(43,26,16,.55)'],
    [null, '#58a6ff', '#010409', 'rgba(13,17,23,.55)'],
    ['Dracula', '#58a6ff', '#010409', 'rgba(13,17,23,.55)'],
    ['no-such-theme', '#58a6ff', '#010409', 'rgba(13,17,23,.55)'],
  ];
  for (const [theme, a, canvas, soft] of rows) {
    await t.test(String(theme), async () => {
      const page = await show(fixturePage('b', { theme }));
      assert.deepEqual(await css(page, 'body', ['--a', '--canvas', '--soft']), { '--a': a, '--canvas': canvas, '--soft': soft });
      assert.deepEqual(await css(page, 'html', ['--a', '--canvas']), { '--a': '#58a6ff', '--canvas': '#010409' });
      // page styles reach the colours through the variables
      assert.equal((await css(page, 'canvas', ['background-color']))['background-color'], rgb(canvas));
      assert.equal((await css(page, '#speed', ['accent-color']))['accent-color'], rgb(a));
      await done(page);
    });
  }
});

test('decorations: toy buttons, vintage-radio controls and font, flower art tile; the play button keeps its own', async () => {
  let page = await show(fixturePage('b', { theme: 'toy' }));
  assert.deepEqual(await css(page, '.pad', ['border-top-width', 'border-top-left-radius', 'font-weight']),
    { 'border-top-width': '2px', 'border-top-left-radius': '14px', 'font-weight': '700' });
  assert.deepEqual(await css(page, '#binBtn', ['border-top-width', 'border-top-color']), { 'border-top-width': '2px', 'border-top-color': rgb('#f59e0b') });
  assert.deepEqual(await css(page, '#play', ['border-top-style', 'border-top-left-radius', 'width']),
    { 'border-top-style': 'none', 'border-top-left-radius': '50%', width: '76px' });
  await done(page);

  page = await show(fixturePage('c', { theme: 'vintage-radio', module: '<div class="jog" id="jog">◉</div>' }));
  assert.match((await css(page, 'body', ['font-family']))['font-family'], /^Georgia, "Times New Roman", serif$/);
  assert.match((await css(page, '#theme', ['background-image']))['background-image'], /^linear-gradient\(rgb\(255, 243, 214\), rgb\(227, 200, 150\)\)$/);
  assert.equal((await css(page, '#speed', ['accent-color']))['accent-color'], rgb('#ffb347'));
  assert.equal((await css(page, '.playlist li.on', ['background-color']))['background-color'], 'rgba(255, 243, 214, 0.12)');
  assert.match((await css(page, '.jog', ['background-image']))['background-image'], /^radial-gradient\(circle at 35% 28%, rgb\(255, 250, 240\)/);
  assert.equal((await css(page, '.jog', ['content'], '::after')).content, 'none', 'the jog has no marker');
  assert.deepEqual(await css(page, '#play', ['border-top-style', 'color']), { 'border-top-style': 'none', color: 'rgb(255, 255, 255)' });
  await done(page);

  page = await show(fixturePage('c', { theme: 'toy', module: '<div class="jog" id="jog">◉</div>' }));
  assert.deepEqual(await css(page, '.jog', ['border-top-width', 'border-top-color']), { 'border-top-width': '4px', 'border-top-color': rgb('#f59e0b') });
  await done(page);

  // the decoration outranks the shape: car-stereo gives the tile a 6px radius
  page = await show(fixturePage('c', { theme: 'flower', shape: 'car-stereo' }));
  assert.deepEqual(await css(page, '.art', ['border-top-left-radius', 'border-top-width', 'height']),
    { 'border-top-left-radius': '50%', 'border-top-width': '4px', height: '150px' });
  assert.deepEqual(page.errors, []);
  await done(page);
});

test('the skin block wins over page backgrounds and widths, and over shapes', async (t) => {
  const rows = [
    // [generation, options, theme]
    ['a', {}, 'muscle-car'],
    ['b', {}, 'vintage-radio'],
    ['c', { shape: 'guitar-amp' }, 'flower'],
    ['d', { shape: 'stadium-bowl' }, 'github-light'],
  ];
  for (const [gen, opts, theme] of rows) {
    await t.test(`${gen} ${theme}`, async () => {
      const page = await show(fixturePage(gen, { ...opts, theme }), { width: 1600 });
      assert.deepEqual(await css(page, 'body', ['background-color', 'background-image']), { 'background-color': rgb('#101216'), 'background-image': 'none' });
      for (const sel of ['header', 'main']) {
        const box = await page.evaluate((s) => document.querySelector(s).getBoundingClientRect().width, sel);
        assert.equal(box, 1180, `${sel} width`);
      }
      assert.deepEqual(await css(page, '.panel', ['background-color', 'background-image']),
        { 'background-color': 'rgba(10, 12, 16, 0.6)', 'background-image': 'none' });
      assert.equal((await css(page, 'header h1 small', ['color'])).color, rgb('#f4f7fb'));
      assert.equal((await css(page, 'main li.on', ['color'])).color, rgb('#17202b'));
      await done(page);
    });
  }
  await t.test('guitar-amp keeps its border and radius', async () => {
    const page = await show(fixturePage('c', { shape: 'guitar-amp' }));
    assert.deepEqual(await css(page, '#sec-eq', ['border-top-width', 'border-top-left-radius']), { 'border-top-width': '4px', 'border-top-left-radius': '8px' });
    await done(page);
  });
});

// Section boxes of a C/D page, rounded, by id.
const boxes = (page) => page.evaluate(() => Object.fromEntries(['art', 'deck', 'eq', 'mod', 'list'].map((n) => {
  const r = document.getElementById(`sec-${n}`).getBoundingClientRect();
  return [n, { x: Math.round(r.x), y: Math.round(r.y), w: Math.round(r.width) }];
})));
const oneColumn = (b) => {
  const order = ['art', 'deck', 'eq', 'mod', 'list'];
  return order.every((n, i) => b[n].x === b.art.x && b[n].w === b.art.w && (i === 0 || b[n].y > b[order[i - 1]].y));
};

test('layout grids and the narrow-screen rule', async (t) => {
  const cols = (page) => page.evaluate(() => getComputedStyle(document.querySelector('main')).gridTemplateColumns.split(' ').length);
  for (const gen of ['a', 'b']) {
    await t.test(`${gen}: two columns above 900px, one at 900px`, async () => {
      let page = await show(fixturePage(gen), { width: 1000 });
      assert.equal(await cols(page), 2);
      const [l, r] = await page.evaluate(() => [...document.querySelectorAll('main > section')].map((s) => s.getBoundingClientRect().width));
      assert.ok(Math.abs(l / r - 1.25) < 0.02, `column ratio ${l / r}`);
      await done(page);
      page = await show(fixturePage(gen), { width: 900 });
      assert.equal(await cols(page), 1);
      await done(page);
    });
  }
  for (const [gen, shape, pos] of [['c', 'rack-unit', 'left'], ['d', 'windmill', 'top']]) {
    await t.test(`${gen} ${shape} ${pos}: the position's two columns at 1000px, one column in order at 900px`, async () => {
      let page = await show(fixturePage(gen, { shape, pos }), { width: 1000 });
      const b = await boxes(page);
      assert.equal(await cols(page), 2);
      assert.ok(!oneColumn(b));
      if (pos === 'left') assert.ok(b.deck.x < b.art.x && b.list.y > b.deck.y && b.eq.y > b.art.y, JSON.stringify(b));
      else assert.ok(b.deck.y < b.art.y && b.art.x < b.eq.x && b.list.y > b.mod.y, JSON.stringify(b));
      await done(page);
      page = await show(fixturePage(gen, { shape, pos }), { width: 900 });
      assert.ok(oneColumn(await boxes(page)));
      await done(page);
    });
  }
  for (const shape of ['handheld', 'phone']) {
    await t.test(`${shape}: one column at any width`, async () => {
      const page = await show(fixturePage('c', { shape, pos: 'right' }), { width: 1400 });
      assert.ok(oneColumn(await boxes(page)));
      await done(page);
    });
  }
});

test('shapes apply by body class only', async (t) => {
  const rows = [
    // [generation, body class, selector, expected computed values]
    ['c', 'shape-turntable', '.art', { width: '260px', height: '260px', 'border-top-left-radius': '50%', 'animation-name': 'spin', 'animation-duration': '9s' }],
    ['c', 'shape-jukebox', '#sec-art', { 'border-top-left-radius': '220px', 'border-bottom-left-radius': '20px' }],
    ['c', 'shape-wall-jukebox', '#sec-art', { 'border-top-left-radius': '160px', 'border-top-width': '3px' }],
    ['c', 'shape-synth-keyboard', '#sec-deck', { 'border-bottom-width': '34px', 'border-image-slice': '34' }],
    ['c', 'shape-studio-console', '.feat input', 'full width'],
    ['c', 'shape-mixer-strip', '.feat input', '82%'],
    ['c', 'shape-pedalboard', '.pad', { 'border-top-left-radius': '8px', 'box-shadow': 'rgba(0, 0, 0, 0.4) 0px 6px 0px 0px' }],
    ['c', 'shape-windmill', '.art', { height: '210px', 'animation-name': 'none' }],
    ['c', 'shape-nothing', '.art', { height: '210px', 'border-top-left-radius': '16px' }],
    ['c', '', '.art', { height: '210px' }],
    ['d', 'shape-windmill', '.art', { width: '260px', 'animation-name': 'spin', 'animation-duration': '11s' }],
    ['d', 'shape-suitcase-player', '#sec-mod', { 'border-top-width': '5px', 'border-top-left-radius': '20px' }],
    ['d', 'shape-stadium-bowl', '#sec-art', { 'border-top-left-radius': '50% 90px' }],
    ['d', 'shape-turntable', '.art', { height: '210px', 'animation-name': 'none' }],
  ];
  for (const [gen, cls, sel, want] of rows) {
    await t.test(`${gen} ${cls || '(no class)'} ${sel}`, async () => {
      const page = await show(fixturePage(gen, { bodyClass: cls }));
      if (typeof want === 'string') {
        // share of the feature row that the slider takes
        const share = await page.evaluate((s) => { const i = document.querySelector(s); return i.getBoundingClientRect().width / i.parentElement.getBoundingClientRect().width; }, sel);
        assert.ok(Math.abs(share - (want === 'full width' ? 1 : 0.82)) < 0.005, `share ${share}`);
      } else {
        assert.deepEqual(await css(page, sel, Object.keys(want)), want);
      }
      await done(page);
    });
  }
});

test('pointing feedback in A and B only; sliders without a rule of their own', async (t) => {
  for (const [gen, feedback] of [['a', true], ['c', false]]) {
    await t.test(gen, async () => {
      const page = await show(fixturePage(gen, { theme: 'dracula' }));
      const entry = page.locator('.playlist li').nth(1);
      await entry.hover();
      assert.equal((await css(page, '.playlist li:nth-child(2)', ['background-color']))['background-color'],
        feedback ? rgb('#3d4054') : 'rgba(0, 0, 0, 0)');
      const pad = page.locator('.pad').first();
      const b = await pad.boundingBox();
      await page.mouse.move(b.x + 5, b.y + 5);
      await page.mouse.down();
      assert.equal((await css(page, '.pad', ['background-color']))['background-color'], feedback ? rgb('#8be9fd') : 'rgba(0, 0, 0, 0)');
      await page.mouse.up();
      assert.equal((await css(page, '#speed', ['accent-color']))['accent-color'], feedback ? rgb('#8be9fd') : 'auto');
      await done(page);
    });
  }
});

test('EQ and D widget geometry', async () => {
  const freqs = [60, 250, 1000, 4000, 12000];
  let page = await show(fixturePage('d', { eq: ['drawbar', freqs] }));
  assert.equal((await css(page, '.drawbars input', ['direction'])).direction, 'ltr');
  await done(page);
  page = await show(fixturePage('c', { eq: ['vertical-slider', freqs] }));
  assert.deepEqual(await css(page, '.eqv input', ['direction', 'writing-mode']), { direction: 'rtl', 'writing-mode': 'vertical-lr' });
  // the inline column count gives one column per band
  const ys = await page.evaluate(() => [...document.querySelectorAll('.eqv label')].map((l) => Math.round(l.getBoundingClientRect().y)));
  assert.equal(new Set(ys).size, 1);
  await done(page);

  const steps = `<div class="steps">${Array.from({ length: 32 }, (_, k) => `<i class="${k % 4 ? '' : 'on'}"></i>`).join('')}</div>`;
  page = await show(fixturePage('d', { eq: ['parametric', [80, 400, 2000, 10000]], module: steps }));
  const rows = await page.evaluate(() => ({
    bands: [...document.querySelectorAll('.paraband')].map((e) => Math.round(e.getBoundingClientRect().y)),
    cells: [...document.querySelectorAll('.steps i')].map((e) => Math.round(e.getBoundingClientRect().y)),
    on: getComputedStyle(document.querySelector('.steps i.on')).backgroundColor,
  }));
  assert.deepEqual(new Set(rows.bands.slice(0, 3)).size, 1);
  assert.ok(rows.bands[3] > rows.bands[0], 'fourth band box on a second row');
  assert.deepEqual([new Set(rows.cells.slice(0, 16)).size, new Set(rows.cells.slice(16)).size], [1, 1]);
  assert.ok(rows.cells[16] > rows.cells[15], 'two rows of 16 steps');
  assert.equal(rows.on, rgb('#58a6ff'));
  await done(page);
});
