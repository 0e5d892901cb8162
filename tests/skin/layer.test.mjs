// Skin layer in Chromium: start skin, storage per page path, picker, local probe and remote fallback,
// the latest-call rule, and the local photo folder by page path.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from '../lib/browser.mjs';
import { page as fixturePage, FALLBACK } from '../styles/pages.mjs';
import { startSite } from './server.mjs';

const SKINS = 'cement rust wood plants vinyl stainless sand marble leather carbon brick granite slate copper brass denim paper glass water bark'
  .split(' ').flatMap((m) => [1, 2, 3, 4, 5].map((i) => `${m}-0${i}`));

let browser; let site; let def = 'brick-03';
before(async () => {
  browser = await launch();
  site = await startSite(() => fixturePage('b', { def }));
});
after(async () => { await browser?.close(); await site?.close(); });

// A fresh browser context (own storage and cache) whose fallback site answers every photo.
async function open(url, { stored, init } = {}) {
  const context = await browser.newContext();
  const remote = [];
  await context.route(`${FALLBACK}**`, (route) => {
    remote.push(route.request().url());
    route.fulfill({ status: 200, contentType: 'image/jpeg', body: site.picture });
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.remote = remote;
  if (stored) {
    // seed storage for the page path before the page runs
    await page.addInitScript(([k, v]) => { if (!sessionStorage.getItem('seeded')) { localStorage.setItem(k, v); sessionStorage.setItem('seeded', 1); } }, stored);
  }
  if (init) await page.addInitScript(init);
  if (url) await page.goto(site.base + url, { waitUntil: 'domcontentloaded' });
  return page;
}

const state = (page) => page.evaluate(() => {
  let stored = null;
  try { stored = localStorage.getItem('wavorn-skin:' + location.pathname); } catch {}
  return {
    skin: document.body.getAttribute('data-skin'),
    img: document.documentElement.style.getPropertyValue('--skin-img'),
    select: document.getElementById('skin-select')?.value,
    stored,
  };
});

// Waits until the layer shows `name` (data-skin and --skin-img both on it).
const shown = (page, name) => page.waitForFunction((n) => document.body.getAttribute('data-skin') === n
  && document.documentElement.style.getPropertyValue('--skin-img').includes(`/${n}.jpg`), name, { timeout: 10000 });

const localImg = (name) => `url('skins/${name}.jpg')`;
const remoteImg = (name) => `url('${FALLBACK}skins/${name}.jpg')`;

test('start skin: address first, then storage, else the default; the start skin is stored', async (t) => {
  const rows = [
    // [query, stored value, expected skin]
    ['?skin=wood-01', null, 'wood-01'],
    ['?skin=wood-01', 'marble-02', 'wood-01'],
    ['?skin=wood-01&skin=rust-01', null, 'wood-01'],
    ['?theme=nord&skin=wood%2D04', null, 'wood-04'],
    ['?skin=', 'marble-02', 'marble-02'],
    ['?skin=', null, def],
    ['', 'marble-02', 'marble-02'],
    ['', 'Marble-02', def],
    ['', null, def],
    ['?skin=Wood-01', 'marble-02', def],
    ['?skin=wood-01+', 'marble-02', def],
  ];
  for (const [query, stored, want] of rows) {
    await t.test(`${query || '(no query)'} stored ${stored}`, async () => {
      const page = await open(`/${query}`, { stored: stored && ['wavorn-skin:/', stored] });
      await shown(page, want);
      assert.deepEqual(await state(page), { skin: want, img: localImg(want), select: want, stored: want });
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});

test('picker: last child of the body, labelled, 100 skins in list order; globals', async () => {
  const page = await open('/?skin=glass-02', {
    init: () => { window.__before = new Set(Object.getOwnPropertyNames(window)); },
  });
  await shown(page, 'glass-02');
  const picker = await page.evaluate(() => {
    const box = document.body.lastElementChild;
    const sel = box.querySelector('select');
    return {
      id: box.id, tag: box.tagName, children: [...box.children].map((e) => e.tagName),
      labelFor: box.querySelector('label').getAttribute('for'), label: box.querySelector('label').textContent,
      selId: sel.id, aria: sel.getAttribute('aria-label'),
      options: [...sel.options].map((o) => [o.value, o.textContent]),
      added: Object.getOwnPropertyNames(window).filter((n) => !window.__before.has(n) && n !== '__before').sort(),
      sameArray: window.WAVORN_SKINS.length === 100 && typeof window.wavornApplySkin === 'function',
      fixed: getComputedStyle(box).position,
    };
  });
  assert.deepEqual(picker, {
    id: 'skin-picker', tag: 'DIV', children: ['LABEL', 'SELECT'], labelFor: 'skin-select',
    label: '\u{1F3A8} Skin (100 real photos)', selId: 'skin-select', aria: 'Real-photo skin',
    options: SKINS.map((s) => [s, s]), added: ['WAVORN_SKINS', 'wavornApplySkin'], sameArray: true, fixed: 'fixed',
  });
  // WAVORN_SKINS is the list the layer checks names against, not a copy
  await page.evaluate(() => { window.WAVORN_SKINS.push('test-99'); window.wavornApplySkin('test-99'); });
  await shown(page, 'test-99');
  assert.ok(site.requests.includes('/skins/test-99.jpg'));
  await page.context().close();
});

test('a pick is stored at once, shown when its photo arrives; invalid outside names become the default', async () => {
  const page = await open('/?skin=cement-02');
  await shown(page, 'cement-02');
  const release = site.hold('wood-03');
  await page.selectOption('#skin-select', 'wood-03');
  let s = await state(page);
  assert.equal(s.stored, 'wood-03');
  assert.equal(s.skin, 'cement-02');
  release();
  await shown(page, 'wood-03');
  assert.deepEqual(await state(page), { skin: 'wood-03', img: localImg('wood-03'), select: 'wood-03', stored: 'wood-03' });

  for (const bad of ['nope', 'WOOD-03', '', 42, null]) {
    await page.evaluate(() => window.wavornApplySkin('granite-01'));
    await shown(page, 'granite-01');
    await page.evaluate((b) => window.wavornApplySkin(b), bad);
    await shown(page, def);
    s = await state(page);
    assert.deepEqual(s, { skin: def, img: localImg(def), select: def, stored: def }, `name ${bad}`);
  }
  await page.context().close();
});

test('a photo missing locally comes from the fallback site; the picker stays on its previous value', async () => {
  site.missing.add('rust-03');
  site.missing.add('copper-05');
  try {
    const page = await open('/?skin=paper-01');
    await shown(page, 'paper-01');
    await page.evaluate(() => window.wavornApplySkin('rust-03'));
    await shown(page, 'rust-03');
    assert.deepEqual(await state(page), { skin: 'rust-03', img: remoteImg('rust-03'), select: 'paper-01', stored: 'rust-03' });
    // the header draws the remote photo under the dark veil
    await page.waitForFunction(() => getComputedStyle(document.querySelector('header')).backgroundImage.includes('wavorn.example.org/skins/rust-03.jpg'));
    assert.match(await page.evaluate(() => getComputedStyle(document.querySelector('header')).backgroundImage),
      /^linear-gradient\(rgba\(8, 10, 14, 0\.52\), rgba\(8, 10, 14, 0\.64\)\), url\("https:\/\/wavorn\.example\.org\/skins\/rust-03\.jpg"\)$/);
    await page.context().close();

    // a start skin missing locally: remote photo, the picker still shows the start skin
    const p2 = await open('/?skin=copper-05');
    await shown(p2, 'copper-05');
    assert.deepEqual(await state(p2), { skin: 'copper-05', img: remoteImg('copper-05'), select: 'copper-05', stored: 'copper-05' });
    assert.deepEqual(p2.errors, []);
    await p2.context().close();
  } finally {
    site.missing.delete('rust-03');
    site.missing.delete('copper-05');
  }
});

test('only the latest call takes effect, whichever probe finishes last', async (t) => {
  const rows = [
    // [slow name, slow one missing locally?]
    ['slate-01', false],
    ['slate-02', true],
  ];
  for (const [slow, missing] of rows) {
    await t.test(`${slow} ${missing ? 'failing' : 'loading'} late`, async () => {
      if (missing) site.missing.add(slow);
      const release = site.hold(slow);
      const page = await open('/?skin=denim-01');
      try {
        await shown(page, 'denim-01');
        await page.selectOption('#skin-select', slow);
        await page.selectOption('#skin-select', 'denim-04');
        await shown(page, 'denim-04');
        release();
        // let the slow probe finish and its outcome run
        await page.waitForFunction((n) => performance.getEntriesByType('resource').some((e) => e.name.endsWith(`/skins/${n}.jpg`)), slow);
        await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
        assert.deepEqual(await state(page), { skin: 'denim-04', img: localImg('denim-04'), select: 'denim-04', stored: 'denim-04' });
        assert.deepEqual(page.remote, []);
      } finally {
        release();
        site.missing.delete(slow);
        await page.context().close();
      }
    });
  }
});

test('local photo folder and storage key follow the page path', async (t) => {
  const rows = [
    // [page path, photo path asked for locally, found locally?]
    ['/', '/skins/', true],
    ['/listen', '/skins/', true],
    ['/index.html', '/skins/', true],
    ['/player-029-dalvero/', '/skins/', true],
    ['/player-029-dalvero.html', '/skins/', true],
    ['/players/player-029-dalvero.html', '/skins/', true],
    ['/a/', '/a/skins/', false],
    ['/a/b/', '/a/b/skins/', false],
    ['/a/b/c.html', '/a/skins/', false],
  ];
  for (const [p, folder, found] of rows) {
    await t.test(p, async () => {
      const page = await open(`${p}?skin=sand-02`);
      await shown(page, 'sand-02');
      const s = await page.evaluate(() => ({
        img: document.documentElement.style.getPropertyValue('--skin-img'),
        key: Object.keys(localStorage),
        asked: performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.endsWith('sand-02.jpg')),
      }));
      assert.ok(s.asked.includes(`${site.base}${folder}sand-02.jpg`), JSON.stringify(s.asked));
      assert.deepEqual(s.key, [`wavorn-skin:${p}`]);
      if (found) assert.equal(new URL(s.img.slice(5, -2), site.base + p).href, `${site.base}/skins/sand-02.jpg`);
      else assert.equal(s.img, remoteImg('sand-02'));
      await page.context().close();
    });
  }
});

test('no photo before the first probe ends; storage that fails is ignored', async () => {
  const release = site.hold(def);
  let page;
  try {
    page = await open('/');
    const before = await page.evaluate(() => ({
      img: document.documentElement.style.getPropertyValue('--skin-img'),
      skin: document.body.getAttribute('data-skin'),
      header: getComputedStyle(document.querySelector('header')).backgroundImage,
    }));
    assert.deepEqual(before, { img: '', skin: null, header: 'none' });
    release();
    await shown(page, def);
  } finally {
    release();
    await page?.context().close();
  }

  const denied = await open('/', {
    stored: ['wavorn-skin:/', 'wood-05'],
    init: () => {
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError'); } });
    },
  });
  await shown(denied, def);
  assert.equal(await denied.evaluate(() => document.getElementById('skin-select').value), def);
  await denied.evaluate(() => window.wavornApplySkin('wood-02'));
  await shown(denied, 'wood-02');
  assert.deepEqual(denied.errors, []);
  await denied.context().close();
});

test('editions served one after another on one address share the pick; another port does not', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${site.base}/?demo`);
  await shown(page, def);
  await page.selectOption('#skin-select', 'leather-04');
  await shown(page, 'leather-04');
  const other = def;
  def = 'vinyl-02'; // the next edition on the same port
  try {
    await page.goto(`${site.base}/?demo`);
    await shown(page, 'leather-04');
    const second = await startSite(() => fixturePage('b', { def: 'vinyl-02' }));
    await page.goto(`${second.base}/?demo`);
    await shown(page, 'vinyl-02');
    await second.close();
  } finally {
    def = other;
    await context.close();
  }
});
