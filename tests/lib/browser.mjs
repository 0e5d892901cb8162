// Headless Chromium from PATH (or $CHROMIUM), driven by playwright-core.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH; set CHROMIUM');
}

// Extra flags keep Chromium off the network and let audio start without a gesture when asked.
export async function launch({ autoplay = true, args = [] } = {}) {
  const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio', ...args];
  if (autoplay) flags.push('--autoplay-policy=no-user-gesture-required');
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: flags });
}

// A page that collects script errors and console lines; `errors` is checked by the caller. The console lets a
// test follow a page without evaluating in it, which would count as a user action there.
export async function openPage(browser, url, { init, viewport = { width: 1280, height: 900 } } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  page.errors = [];
  page.console = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => page.console.push(m.text()));
  if (init) await page.addInitScript(init);
  if (url) await page.goto(url);
  return page;
}
