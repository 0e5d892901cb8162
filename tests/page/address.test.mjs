// Two editions served one after the other at one address, in one browser: a new tab of the printed address
// shows the edition that serves it now, never the page the browser kept from the one before.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './lib.mjs';
import { startPlayer } from '../lib/player.mjs';

// pairs with the same default theme and skin, so that both print the very same address
const PAIRS = [['player-040-olbrena', 'player-140-orvaldri'], ['player-018-rastiva', 'player-118-rostavel']];

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const shown = (page) => page.evaluate(() => ({ title: document.title, header: document.querySelector('header h1').textContent }));
const expected = (program) => {
  const [, num, word] = program.match(/^player-(\d{3})-([a-z]+)$/);
  return { title: `WAVORN ${word[0].toUpperCase()}${word.slice(1)} — `, header: `Player ${num} · ` };
};

for (const [first, second] of PAIRS) {
  test(`${first} then ${second} on one port`, async () => {
    const context = await browser.newContext();
    try {
      const one = await startPlayer(first);
      const { port, url } = one;
      const page1 = await context.newPage();
      await page1.goto(url);
      const before = await shown(page1);
      assert.ok(before.title.startsWith(expected(first).title), before.title);
      await one.stop();

      const two = await startPlayer(second, { args: ['--port', String(port)] });
      try {
        assert.equal(two.url, url, 'both editions print the same address');
        const page2 = await context.newPage();
        await page2.goto(url);
        const now = await shown(page2);
        assert.ok(now.title.startsWith(expected(second).title), `${second} serves, the tab shows ${now.title}`);
        assert.ok(now.header.includes(expected(second).header), now.header);
      } finally {
        await two.stop();
      }
    } finally {
      await context.close();
    }
  });
}
