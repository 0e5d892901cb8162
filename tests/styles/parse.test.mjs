// Every rule and declaration of the theme block, the page styles of each generation and the skin style block
// survives Chromium's parser: nothing is dropped as invalid, and !important lands where it is written.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from '../lib/browser.mjs';
import { mainStyles, skinStyle, source, themeBlock } from './pages.mjs';
import { rules, split, declarations } from './css.mjs';

let browser; let page;
before(async () => {
  browser = await launch();
  page = await browser.newPage();
});
after(() => browser?.close());

// What the browser kept of each written rule: selector text, or for a declaration the value it holds.
async function check(cssText) {
  const written = rules(cssText).map((r) => {
    const { selector, body } = split(r);
    if (selector.startsWith('@media') || selector.startsWith('@keyframes')) {
      return { selector, inner: rules(body).map((x) => ({ ...split(x), decls: declarations(split(x).body) })) };
    }
    return { selector, decls: declarations(body) };
  });
  const report = await page.evaluate(([css, written]) => {
    document.head.innerHTML = '';
    const el = document.createElement('style');
    el.textContent = css;
    document.head.appendChild(el);
    const kept = [...el.sheet.cssRules];
    const faults = [];
    if (kept.length !== written.length) faults.push(`rule count ${kept.length} of ${written.length}`);
    // each declaration alone on a scratch element: invalid ones leave it empty; the longhands it sets
    // must carry the written priority in the kept rule
    const scratch = document.createElement('div').style;
    const decls = (style, list, where) => {
      for (const [prop, value, important] of list) {
        scratch.cssText = `${prop}:${value}`;
        const longhands = [...scratch];
        if (!longhands.length) { faults.push(`${where}: ${prop} invalid`); continue; }
        if (where.startsWith('@keyframes')) continue;
        for (const l of longhands) {
          if ((style.getPropertyPriority(l) === 'important') !== important) faults.push(`${where}: ${l} priority`);
        }
      }
    };
    written.forEach((w, i) => {
      const k = kept[i];
      if (!k) return;
      if (w.inner) {
        const inner = [...k.cssRules];
        if (inner.length !== w.inner.length) faults.push(`${w.selector}: ${inner.length} of ${w.inner.length} inner rules`);
        w.inner.forEach((x, j) => inner[j] && decls(inner[j].style, x.decls, `${w.selector} ${x.selector}`));
      } else {
        decls(k.style, w.decls, w.selector);
      }
    });
    return faults;
  }, [cssText, written]);
  return { count: written.length, faults: report };
}

test('theme block: 63 rules, one to a line, all kept', async () => {
  const text = themeBlock();
  assert.equal(text.split('\n').filter(Boolean).length, 63);
  assert.ok(text.endsWith('}\n') && !/[ ;]\}|\{ | \{|: /.test(text), 'compact form');
  const { count, faults } = await check(text);
  assert.equal(count, 63);
  assert.deepEqual(faults, []);
});

test('page styles of every generation are kept whole', async (t) => {
  for (const gen of ['a', 'c', 'd']) {
    await t.test(gen, async () => {
      const { faults } = await check(mainStyles(gen, { pos: 'left', shape: gen === 'c' ? 'phone' : 'windmill' }));
      assert.deepEqual(faults, []);
    });
  }
});

test('skin style block: eleven rules, priorities as written', async () => {
  const html = skinStyle();
  const m = html.match(/^<style id="wavorn-skin-css">\n([\s\S]*)\n<\/style>$/);
  assert.ok(m, 'one line break after the opening tag and before the closing tag');
  assert.equal(m[1].split('\n').length, 9, 'one line per rule, rules 7 to 9 on one line');
  const { count, faults } = await check(m[1]);
  assert.equal(count, 11);
  assert.deepEqual(faults, []);
  // the declarations written without !important, rule by rule; all others carry it
  const plain = rules(m[1]).map((r) => declarations(split(r).body).filter((d) => !d[2]).map((d) => d[0]).join(' '));
  assert.deepEqual(plain, ['', 'box-shadow', '', '', '', 'max-width margin text-align', '', 'text-shadow', 'text-shadow',
    'position right bottom z-index background color border border-radius padding font display gap align-items box-shadow',
    'max-width background color border border-radius padding']);
});
