// Theme at load and from the address, the address rewrite and the theme picker.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { EDITIONS, launch, openEdition } from './lib.mjs';

const THEMES = ['github-dark', 'one-dark', 'dracula', 'monokai', 'tokyo-night', 'catppuccin-mocha', 'nord',
  'solarized-dark', 'gruvbox-dark', 'github-light', 'catppuccin-latte', 'solarized-light', 'flower', 'toy',
  'hot-pink', 'boy-blue', 'muscle-car', 'candy', 'rainbow', 'vintage-radio'];

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const state = (page) => page.evaluate(() => ({
  search: location.search, hash: location.hash, path: location.pathname, history: history.length,
  theme: document.body.dataset.theme, picked: document.querySelector('#theme').value,
  selected: document.querySelector('#theme').selectedIndex,
  options: [...document.querySelectorAll('#theme option')].map((o) => [o.text, o.value]),
  bg: getComputedStyle(document.body).getPropertyValue('--bg').trim(),
}));

// one edition of each generation
for (const key of ['A_mixer', 'B', 'C_vslider5', 'D_tone5']) {
  const ed = EDITIONS[key];
  test(`${ed.gen}: default theme, picker options and a plain rewrite`, async () => {
    const s = await openEdition(browser, ed, { library: 'none' });
    try {
      const st = await state(s.page);
      assert.equal(st.theme, ed.theme);
      assert.equal(st.picked, ed.theme);
      assert.equal(st.search, `?theme=${ed.theme}`);
      assert.deepEqual(st.options, THEMES.map((t) => [t, t]));
      assert.deepEqual(s.page.errors, []);
    } finally { await s.close(); }
  });
}

test('address rewrite: keys, order, encoding, dropped keys and fragment', async () => {
  const ed = EDITIONS.B;
  const s = await openEdition(browser, ed, { library: 'none' });
  try {
    const cases = [
      // loaded query, rewritten query, applied theme
      ['?demo&theme=dracula&skin=wood-03', '?theme=dracula&skin=wood-03&demo', 'dracula'],
      ['?theme=&skin=', `?theme=${ed.theme}&skin=`, ed.theme],
      ['?skin', `?theme=${ed.theme}&skin=`, ed.theme],
      ['?demo=0', `?theme=${ed.theme}&demo`, ed.theme],
      ['?x=1&theme=monokai&y=2&skin=rust-01&skin=rust-02#frag', '?theme=monokai&skin=rust-01', 'monokai'],
      ['?theme=Dracula', '?theme=Dracula', 'Dracula'],
      ['?theme=a+b%26c%3D%23&skin=%C3%A9+%2B', null, 'a b&c=#'],
    ];
    for (const [loaded, rewritten, theme] of cases) {
      await s.load(loaded);
      const st = await state(s.page);
      if (rewritten !== null) assert.equal(st.search, rewritten, loaded);
      assert.equal(st.hash, '', loaded);
      assert.equal(st.path, '/');
      assert.equal(st.theme, theme, loaded);
      const back = await s.page.evaluate(() => Object.fromEntries(new URLSearchParams(location.search)));
      assert.equal(back.theme, theme, loaded);
      if (loaded.includes('%C3%A9')) assert.equal(back.skin, 'é +');
      assert.deepEqual(Object.keys(back), ['theme', ...(loaded.includes('skin') ? ['skin'] : []), ...(/[?&]demo/.test(loaded) ? ['demo'] : [])], loaded);
    }
    // a name outside the list: default palette, blank picker
    await s.load('?theme=Dracula');
    const st = await state(s.page);
    assert.equal(st.selected, -1);
    assert.equal(st.bg, '#0d1117');
  } finally { await s.close(); }
});

test('theme picker applies the pick and keeps skin and demo of the loaded address', async () => {
  const s = await openEdition(browser, EDITIONS.C_gauge, { query: '?demo&theme=dracula&skin=wood-03&z=9#x', library: 'none' });
  try {
    const before = await state(s.page);
    await s.page.selectOption('#theme', 'nord');
    let st = await state(s.page);
    assert.equal(st.search, '?theme=nord&skin=wood-03&demo');
    assert.equal(st.theme, 'nord');
    assert.equal(st.history, before.history, 'no new history entry');
    const nordBg = st.bg;
    await s.page.selectOption('#theme', 'github-light');
    st = await state(s.page);
    assert.equal(st.search, '?theme=github-light&skin=wood-03&demo');
    assert.notEqual(st.bg, nordBg, 'the palette follows the pick');
  } finally { await s.close(); }
});
