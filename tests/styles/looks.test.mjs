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

const PALETTES = [
  // [theme, --bg, --panel, --panel2, --line, --txt, --mut, --a, --b, --acc, --ok, --glow1, --glow2, --canvas, --soft]
  ['github-dark', '#0d1117', '#161b22', '#21262d', '#30363d', '#e6edf3', '#9da7b3', '#58a6ff', '#f778ba', '#bc8cff', '#3fb950', 'rgba(31,111,235,.35)', 'rgba(188,140,255,.28)', '#010409', 'rgba(13,17,23,.55)'],
  ['one-dark', '#282c34', '#21252b', '#2c313a', '#3e4451', '#d7dae0', '#9da5b4', '#61afef', '#e06c75', '#c678dd', '#98c379', 'rgba(97,175,239,.30)', 'rgba(198,120,221,.25)', '#1e2127', 'rgba(33,37,43,.55)'],
  ['dracula', '#282a36', '#343746', '#3d4054', '#6272a4', '#f8f8f2', '#b8c0e0', '#8be9fd', '#ff79c6', '#bd93f9', '#50fa7b', 'rgba(139,233,253,.28)', 'rgba(255,121,198,.25)', '#21222c', 'rgba(52,55,70,.55)'],
  ['monokai', '#272822', '#33342c', '#3e3f36', '#75715e', '#f8f8f2', '#cfcaba', '#66d9ef', '#f92672', '#a6e22e', '#a6e22e', 'rgba(102,217,239,.28)', 'rgba(249,38,114,.25)', '#1e1f1a', 'rgba(51,52,44,.55)'],
  ['tokyo-night', '#1a1b26', '#24283b', '#2f354d', '#414868', '#c0caf5', '#9aa5ce', '#7aa2f7', '#f7768e', '#bb9af7', '#9ece6a', 'rgba(122,162,247,.32)', 'rgba(247,118,142,.25)', '#16161e', 'rgba(36,40,59,.55)'],
  ['catppuccin-mocha', '#1e1e2e', '#313244', '#45475a', '#585b70', '#cdd6f4', '#a6adc8', '#89b4fa', '#f38ba8', '#cba6f7', '#a6e3a1', 'rgba(137,180,250,.30)', 'rgba(243,139,168,.25)', '#181825', 'rgba(49,50,68,.55)'],
  ['nord', '#2e3440', '#3b4252', '#434c5e', '#4c566a', '#eceff4', '#b8c2d4', '#88c0d0', '#ebcb8b', '#81a1c1', '#a3be8c', 'rgba(136,192,208,.30)', 'rgba(235,203,139,.22)', '#242933', 'rgba(59,66,82,.55)'],
  ['solarized-dark', '#002b36', '#073642', '#0a4453', '#586e75', '#eee8d5', '#a8b8b8', '#2aa7e0', '#e05a9b', '#8b90d8', '#9bb300', 'rgba(38,139,210,.35)', 'rgba(211,54,130,.25)', '#00212b', 'rgba(7,54,66,.55)'],
  ['gruvbox-dark', '#282828', '#3c3836', '#504945', '#665c54', '#ebdbb2', '#c9b896', '#83a598', '#fb4934', '#d3869b', '#b8bb26', 'rgba(250,189,47,.25)', 'rgba(251,73,52,.22)', '#1d2021', 'rgba(60,56,54,.55)'],
  ['github-light', '#f6f8fa', '#ffffff', '#eaeef2', '#d0d7de', '#1f2328', '#59636e', '#0969da', '#bf3989', '#8250df', '#1a7f37', 'rgba(9,105,218,.18)', 'rgba(130,80,223,.16)', '#eef2f6', '#ffffff'],
  ['catppuccin-latte', '#eff1f5', '#e6e9ef', '#dce0e8', '#bcc0cc', '#4c4f69', '#5c5f77', '#1e66f5', '#d20f39', '#8839ef', '#2e7d32', 'rgba(30,102,245,.16)', 'rgba(234,118,203,.20)', '#e6e9ef', '#ffffff'],
  ['solarized-light', '#fdf6e3', '#eee8d5', '#f5edd6', '#b8ad8f', '#073642', '#4d6470', '#0b6fa4', '#b51f6e', '#5558b8', '#5f7300', 'rgba(38,139,210,.18)', 'rgba(211,54,130,.16)', '#eee8d5', '#fffdf4'],
  ['flower', '#fff0f6', '#fffafc', '#ffe4ef', '#f9a8c9', '#571c3a', '#8a4a68', '#c2185b', '#e65100', '#2e7d32', '#2e7d32', 'rgba(236,72,153,.28)', 'rgba(74,222,128,.30)', '#fff7fa', '#ffffff'],
  ['toy', '#fff3b0', '#ffffff', '#e0f2fe', '#f59e0b', '#172554', '#475569', '#1d4ed8', '#dc2626', '#b45309', '#15803d', 'rgba(37,99,235,.22)', 'rgba(220,38,38,.20)', '#fefce8', '#ffffff'],
  ['hot-pink', '#ffe0f0', '#fff5fa', '#ffd1e8', '#ff6eb4', '#4a0e2e', '#8a2a5a', '#c4006e', '#d6006d', '#a21caf', '#15803d', 'rgba(255,20,147,.35)', 'rgba(255,110,180,.30)', '#fff0f7', '#ffffff'],
  ['boy-blue', '#dbeafe', '#eff6ff', '#bfdbfe', '#60a5fa', '#0b2a4a', '#335d7e', '#0369a1', '#1d4ed8', '#0e7490', '#15803d', 'rgba(2,132,199,.28)', 'rgba(37,99,235,.22)', '#e0f2fe', '#ffffff'],
  ['muscle-car', '#0c0c0d', '#1a1a1c', '#26262a', '#52525b', '#fafafa', '#c4c4cc', '#fb923c', '#f87171', '#facc15', '#4ade80', 'rgba(249,115,22,.35)', 'rgba(239,68,68,.28)', '#111113', 'rgba(26,26,28,.65)'],
  ['candy', '#fdf4ff', '#ffffff', '#fae8ff', '#e879f9', '#4a044e', '#86198f', '#a21caf', '#c2185b', '#0e7490', '#15803d', 'rgba(217,70,239,.25)', 'rgba(34,211,238,.22)', '#fdf4ff', '#ffffff'],
  ['rainbow', '#fff7ed', '#ffffff', '#ffedd5', '#fb923c', '#431407', '#7c2d12', '#1d4ed8', '#dc2626', '#7e22ce', '#15803d', 'rgba(249,115,22,.28)', 'rgba(59,130,246,.25)', '#fffbeb', '#ffffff'],
  ['vintage-radio', '#2b1a10', '#4a2e1b', '#5d3a21', '#b08d57', '#fff3d6', '#e8cfa0', '#ffb347', '#ff9e57', '#ffd27d', '#b7c97e', 'rgba(255,170,60,.32)', 'rgba(180,90,30,.30)', '#3a2413', 'rgba(43,26,16,.55)'],
];
const VARS = ['--bg', '--panel', '--panel2', '--line', '--txt', '--mut', '--a', '--b', '--acc', '--ok', '--glow1', '--glow2', '--canvas', '--soft'];

test('every palette: 14 variables on the body, rules in theme-list order after the root defaults', async () => {
  const page = await show(fixturePage('b'));
  const read = (theme) => page.evaluate(([t, vars]) => {
    document.body.setAttribute('data-theme', t);
    const at = (el) => vars.map((v) => getComputedStyle(el).getPropertyValue(v).trim());
    return { body: at(document.body), root: at(document.documentElement) };
  }, [theme, VARS]);
  for (const [theme, ...values] of PALETTES) {
    assert.deepEqual(await read(theme), { body: values, root: PALETTES[0].slice(1) }, theme);
  }
  const selectors = await page.evaluate(() => [...document.styleSheets[0].cssRules].slice(0, 21).map((r) => r.selectorText));
  assert.deepEqual(selectors, [':root', ...PALETTES.map(([t]) => `body[data-theme="${t}"]`)]);
  await done(page);
});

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

test('decorations that reach single-deck targets, under the skin block', async (t) => {
  const rows = [
    // [theme, generation, selector, expected computed values]
    ['flower', 'b', '.art', { 'border-top-left-radius': '50%', 'border-top-width': '4px', 'border-top-color': rgb('#f9a8c9') }],
    ['toy', 'b', '.art', { 'border-top-width': '3px', 'border-top-color': rgb('#ffffff'), 'box-shadow': 'rgba(23, 37, 84, 0.2) 0px 5px 0px 0px' }],
    ['toy', 'c', '#theme', { 'border-top-width': '2px', 'border-top-left-radius': '14px', 'font-weight': '700' }],
    ['boy-blue', 'd', '.art', { 'border-top-width': '3px', 'border-top-color': rgb('#93c5fd') }],
    ['muscle-car', 'b', 'header', { 'border-bottom-width': '4px', 'border-bottom-color': rgb('#f97316') }],
    ['muscle-car', 'c', 'h1', { 'font-style': 'italic', 'text-transform': 'uppercase', 'letter-spacing': '1px' }],
    ['candy', 'a', 'header', { 'border-bottom-width': '6px', 'border-image-slice': '6' }],
    ['rainbow', 'd', 'header', { 'border-bottom-width': '7px', 'border-image-slice': '7' }],
    ['vintage-radio', 'b', 'header', { 'border-bottom-width': '4px', 'border-bottom-color': rgb('#b08d57'), 'box-shadow': 'rgba(255, 220, 160, 0.45) 0px 1px 0px 0px inset, rgba(0, 0, 0, 0.5) 0px 6px 18px 0px' }],
    ['vintage-radio', 'c', 'h1', { 'letter-spacing': '2px' }],
    ['vintage-radio', 'd', '.art', { 'border-top-width': '3px', 'border-top-color': rgb('#c9a24d'), 'border-top-left-radius': '50%' }],
    ['vintage-radio', 'a', '#file', { 'border-top-width': '2px', 'border-top-color': rgb('#8a6a2f'), 'font-family': 'Georgia, serif', 'font-weight': '700' }],
    ['vintage-radio', 'c', '.playlist li', { 'border-bottom-color': rgb('#b08d57') }],
    // the same targets in a theme without decorations keep the page styles
    ['nord', 'b', 'header', { 'border-bottom-width': '1px', 'border-bottom-color': rgb('#4c566a') }],
    ['nord', 'c', 'h1', { 'font-style': 'normal', 'text-transform': 'none', 'letter-spacing': 'normal' }],
    ['nord', 'b', '.art', { 'border-top-left-radius': '16px', 'border-top-width': '0px' }],
  ];
  for (const [theme, gen, sel, want] of rows) {
    await t.test(`${theme} ${gen} ${sel}`, async () => {
      const page = await show(fixturePage(gen, { theme }));
      assert.deepEqual(await css(page, sel, Object.keys(want)), want);
      await done(page);
    });
  }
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
