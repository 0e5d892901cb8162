// The sweep: every built program serves its page; the page's bytes and document keep the edition's rules, the
// skin layer stands where it belongs with the edition's default skin, and loading it in demo mode raises no error.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPlayer } from '../lib/player.mjs';
import { launch } from '../lib/browser.mjs';
import { programs, expectations, FALLBACK, HOST, CONTACT } from './expect.mjs';

const PROGRAMS = programs();
const EXPECT = expectations();
const PARALLEL = 8;

// Grid areas of the position grid rule, by transport position.
const AREAS = {
  bottom: '"art eq" "art mod" "deck deck" "list list"',
  top: '"deck deck" "art eq" "art mod" "list list"',
  left: '"deck art" "deck eq" "list mod" "list mod"',
  right: '"art deck" "eq deck" "mod list" "mod list"',
};

let browser;
before(async () => {
  // no host resolves but the loopback address: the fallback web site is never reached
  browser = await launch({ args: ['--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1'] });
});
after(async () => browser && browser.close());

// Checks on the bytes the program serves; returns the skin layer with DEF blanked, for the comparison of all pages.
function checkBytes(name, e, bytes) {
  const where = (what) => `${name}: ${what}`;
  assert.ok(!bytes.includes(0), where('zero byte'));
  const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes); // throws on bad UTF-8
  assert.ok(text.startsWith('<!DOCTYPE html>'), where('doctype first'));
  assert.ok(!text.includes('\r') && !text.startsWith('\ufeff'), where('LF only, no BOM'));
  if (e.gen === '1') assert.ok(text.endsWith('</body></html>\n') && !text.endsWith('\n\n'), where('two-deck ending'));
  else assert.ok(text.endsWith('</body></html>'), where('single-deck ending'));
  assert.ok(!/\{\{[a-z_:]/.test(text), where('slot left unfilled'));

  const styles = text.match(/<style id="wavorn-skin-css">[\s\S]*?<\/style>/g) || [];
  assert.equal(styles.length, 1, where('one skin style block'));
  assert.ok(text.includes(styles[0] + '</head>'), where('skin style block last in the head'));
  assert.equal(text.split('</head>').length, 2, where('one head'));
  const scripts = text.match(/<script id="wavorn-skin-js">[\s\S]*?<\/script>/g) || [];
  assert.equal(scripts.length, 1, where('one skin script'));
  assert.ok(text.includes('</script>' + scripts[0] + '</body></html>'), where('skin script last in the body'));
  const def = scripts[0].match(/DEF='([a-z0-9-]+)'/);
  assert.ok(def, where('DEF in the skin script'));
  assert.equal(def[1], e.skin, where('DEF is the default skin'));

  const body = text.match(/<body[^>]*>/)[0];
  if (e.gen === '1') {
    assert.equal(body, '<body>', where('two-deck body tag without data-theme'));
    for (const entry of e.entries) assert.ok(text.includes(entry.file), where(`two-deck entry ${entry.file}`));
  } else if (e.gen === 'A' || e.gen === 'B') {
    assert.equal(body, `<body data-theme="${e.theme}">`, where('body tag'));
  } else {
    assert.equal(body, `<body data-theme="${e.theme}" class="shape-${e.layout.shape}">`, where('body tag'));
    assert.ok(text.includes(`/* ---- shape: ${e.layout.shape} ---- */`), where('shape comment'));
    const rules = text.match(/main\{display:grid;grid-template-areas:[^;]*;/g) || [];
    assert.deepEqual(rules, [`main{display:grid;grid-template-areas:${AREAS[e.layout.pos]};`], where('position grid rule'));
  }
  if (e.gen !== '1') {
    // the demo start names entry 1's file outside the playlist too
    const outside = text.replace(/<ul class="playlist">[\s\S]*?<\/ul>/, '');
    assert.ok(outside.includes(e.entries[0].file), where('demo file'));
  }
  return styles[0] + scripts[0].replace(def[0], "DEF=''");
}

// The document as the served markup makes it, parsed in the browser (the live page is changed by its scripts).
function snapshot(html) {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  const $ = (s) => doc.querySelector(s), $$ = (s) => [...doc.querySelectorAll(s)];
  const text = (el) => el && el.textContent;
  return {
    title: doc.title,
    scripts: doc.scripts.length,
    h1: text($('h1')), small: text($('h1 small')), art: text($('.art')), track: text($('#track')),
    h2: $$('h2').map(text), footer: text($('footer')),
    items: $$('ul.playlist > li').map((li) => ({ cls: li.getAttribute('class'), src: li.dataset.src, file: li.dataset.file, title: li.title, text: li.textContent })),
    sections: $$('main > section').map((s) => s.id),
    deck: $$('#sec-deck h2').map(text), eq: text($('#sec-eq h2')), mod: text($('#sec-mod h2')),
    list: text($('#sec-list h2')), workflow: text($('#sec-deck p.mut')),
    binaural: ['carrier', 'beat', 'binBtn'].filter((id) => doc.getElementById(id)).length,
  };
}

// Checks on the document in the browser.
async function checkDocument(name, e, page, html) {
  const where = (what) => `${name}: ${what}`;
  const d = await page.evaluate(snapshot, html);
  d.theme = await page.evaluate(() => document.body.dataset.theme);
  assert.equal(d.title, `WAVORN ${e.title} — ${HOST}`, where('title'));
  if (e.gen === '1') {
    assert.equal(d.theme, 'github-dark', where('two-deck theme at load'));
    return;
  }
  assert.equal(d.theme, e.theme, where('theme at load'));
  const emoji = e.gen === 'A' ? '🎧' : e.emoji;
  const layout = e.layout ? ` · ${e.layout.shape} layout, transport ${e.layout.pos}` : '';
  const subtitle = `Player ${e.NNN} · ${e.tagline}${layout} · by WAVORN`;
  assert.equal(d.small, subtitle, where('subtitle'));
  assert.equal(d.h1, `${emoji} ${e.title}${subtitle}`, where('header'));
  assert.equal(d.art, e.gen === 'A' ? '🎵' : e.emoji, where('art tile'));
  assert.equal(d.scripts, e.gen === 'A' ? 3 : 2, where('script elements'));
  assert.equal(d.track, e.entries[0].text, where('now playing'));
  assert.equal(d.footer, `WAVORN · ${CONTACT} · All ${e.count} players · Article`, where('footer'));
  assert.deepEqual(d.items, e.entries.map((x, i) => ({
    cls: i === 0 ? 'on' : null, src: `../library/${x.file}`, file: x.file,
    title: `Play ${x.text} — real MP3 file`, text: `▶ ${x.text}`,
  })), where('playlist'));
  if (e.gen === 'A' || e.gen === 'B') {
    assert.ok(d.h2.includes(`${e.title} features`), where('features heading'));
    assert.equal(d.binaural, 3, where('binaural row'));
    return;
  }
  const l = e.layout;
  assert.deepEqual(d.sections, ['sec-art', 'sec-deck', 'sec-eq', 'sec-mod', 'sec-list'], where('sections'));
  assert.ok(d.h2.includes(`${e.title} expanded options`), where('expanded options heading'));
  assert.deepEqual(d.deck, [`Transport · ${l.pos}`, l.extraTitle], where('transport panel headings'));
  assert.equal(d.workflow, `Workflow: ${l.workflow}`, where('workflow line'));
  assert.equal(d.list, `Playlist · ${l.workflow}`, where('playlist heading'));
  assert.equal(d.eq, l.eqTitle, where('EQ title'));
  assert.equal(d.mod, l.module, where('module title'));
  assert.equal(d.binaural, l.extra === 'binaural beats' ? 3 : 0, where('binaural controls'));
}

test('every built page, served by its program', async () => {
  assert.ok(PROGRAMS.length > 0, 'no programs built');
  const layers = new Map();
  const failures = [];
  let next = 0;
  await Promise.all(Array.from({ length: PARALLEL }, async () => {
    while (next < PROGRAMS.length) {
      const name = PROGRAMS[next++];
      const e = EXPECT.get(name);
      const player = await startPlayer(name);
      const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
      try {
        assert.ok(e, `${name}: no record`);
        const page = await context.newPage();
        const errors = [];
        page.on('pageerror', (err) => errors.push(String(err)));
        await page.route(`${FALLBACK}**`, (route) => route.fulfill({ status: 404, body: '' }));
        const response = await page.goto(`${player.base}/?demo`);
        const bytes = await response.body();
        layers.set(name, checkBytes(name, e, bytes));
        await page.waitForFunction((skin) => document.body.dataset.skin === skin, e.skin, { timeout: 20000 })
          .catch(() => assert.fail(`${name}: the default skin ${e.skin} was not shown`));
        await checkDocument(name, e, page, bytes.toString('utf8'));
        await page.waitForTimeout(600); // past the demo start
        assert.deepEqual(errors, [], `${name}: script errors`);
      } catch (err) {
        failures.push(err.message);
      } finally {
        await context.close();
        await player.stop();
      }
    }
  }));
  assert.deepEqual(failures, [], failures.join('\n'));
  // the same skin layer in every page, DEF aside
  const distinct = new Set(layers.values());
  assert.equal(distinct.size, 1, 'pages differ in their skin layer beyond DEF');
});
