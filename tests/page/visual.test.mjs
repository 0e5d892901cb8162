// Visualizer bars and colours, focus timer, gauge and fx read-outs, with a controlled clock where time matters.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { EDITIONS, launch, audioProbe, openEdition, until } from './lib.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

// Records the drawing of the canvas `viz`, one entry per frame (a frame begins with clearRect).
function canvasProbe() {
  const frames = [];
  window.__frames = frames;
  const C = CanvasRenderingContext2D.prototype;
  const isViz = (ctx) => ctx.canvas.id === 'viz';
  const clear = C.clearRect, fill = C.fillRect, grad = C.createLinearGradient, stop = CanvasGradient.prototype.addColorStop;
  C.clearRect = function (...a) { if (isViz(this)) frames.push({ clear: a, bars: [] }); return clear.apply(this, a); };
  C.createLinearGradient = function (...a) {
    const g = grad.apply(this, a);
    if (isViz(this)) { g.__args = a; g.__stops = []; }
    return g;
  };
  CanvasGradient.prototype.addColorStop = function (o, c) { if (this.__stops) this.__stops.push([o, c]); return stop.call(this, o, c); };
  C.fillRect = function (...a) {
    if (isViz(this)) {
      const g = this.fillStyle;
      frames.at(-1).bars.push({ rect: a, grad: g.__args, stops: g.__stops });
    }
    return fill.apply(this, a);
  };
}
const lastFrame = (page) => page.evaluate(() => ({ n: window.__frames.length, frame: window.__frames.at(-1) }));
const colours = (page) => page.evaluate(() => {
  const cs = getComputedStyle(document.body);
  return [cs.getPropertyValue('--a').trim(), cs.getPropertyValue('--b').trim()];
});
const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-6, `${what}: ${a} vs ${b}`);

// The idle bars follow the visualizer clock, which grows by 0.03 a frame.
function checkIdle(frame, frameCount, W, H, [lo, hi]) {
  const t = 0.03 * frameCount;
  assert.deepEqual(frame.clear, [0, 0, W, H]);
  assert.equal(frame.bars.length, 64);
  frame.bars.forEach(({ rect: [x, y, w, h], grad, stops }, i) => {
    const v = 0.25 + 0.65 * Math.abs(Math.sin(2 * t + 0.35 * i)) * Math.abs(Math.sin(0.7 * t + 0.11 * i));
    near(x, i * W / 64 + 1, `x ${i}`);
    near(w, W / 64 - 2, `width ${i}`);
    near(h, v * H, `height ${i}`);
    near(y, H - h, `top ${i}`);
    assert.deepEqual(grad, [0, H, 0, 0]);
    assert.deepEqual(stops, [[0, lo], [1, hi]]);
  });
}

for (const [ed, H, light] of [[EDITIONS.A_mixer, 170, 'github-light'], [EDITIONS.D_stepped5, 160, 'solarized-light']]) {
  test(`${ed.gen}: idle bars, their colours and a theme pick`, async () => {
    const s = await openEdition(browser, ed, { init: [canvasProbe], clock: true, library: 'none' });
    try {
      const { page } = s;
      assert.deepEqual(await page.$eval('#viz', (c) => [c.width, c.height]), [760, H]);
      await page.clock.runFor(500);
      let { n, frame } = await lastFrame(page);
      assert.ok(n > 10, `${n} frames`);
      checkIdle(frame, n, 760, H, await colours(page));
      const before = await colours(page);
      await page.selectOption('#theme', light);
      const after = await colours(page);
      assert.notDeepEqual(after, before);
      await page.clock.runFor(50);
      ({ n, frame } = await lastFrame(page));
      checkIdle(frame, n, 760, H, after);
      assert.deepEqual(page.errors, []);
    } finally { await s.close(); }
  });
}

test('bars follow the analyser while playing, and go idle when the list has ended', async () => {
  const s = await openEdition(browser, EDITIONS.C_gauge, { init: [canvasProbe, audioProbe] });
  try {
    const { page } = s;
    await page.locator('.playlist li').nth(5).click();
    await until(page, () => window.__probe.media.currentTime > 0.5);
    const { frame } = await lastFrame(page);
    const heights = frame.bars.map((b) => b.rect[3]);
    const peak = heights.indexOf(Math.max(...heights));
    // the fixture is a 440 Hz tone: with 128 bins over half the sample rate it lands in bin 1 to 3
    assert.ok(peak >= 1 && peak <= 3, `peak at bar ${peak}`);
    assert.ok(heights.slice(20).every((h) => h < heights[peak] / 2), 'high bars stay low');
    await page.evaluate(() => { const m = window.__probe.media; m.currentTime = m.duration - 0.1; });
    const stoppedAt = await until(page, () => window.__probe.media.ended && document.querySelector('#play').textContent === '▶' && window.__frames.length);
    await until(page, (n) => window.__frames.length > n, stoppedAt);
    const last = await lastFrame(page);
    checkIdle(last.frame, last.n, 760, 160, await colours(page));
  } finally { await s.close(); }
});

for (const ed of [EDITIONS.A_timer, EDITIONS.C_para3]) {
  test(`${ed.gen}: focus timer counts down, pauses, goes on and stops at 00:00`, async () => {
    // no animation frames: 25 minutes of frames would cost more than the test
    const noFrames = () => { window.requestAnimationFrame = () => 0; };
    const s = await openEdition(browser, ed, { clock: true, library: 'none', init: [noFrames] });
    try {
      const { page } = s;
      const timer = () => page.textContent('#timer');
      const btn = page.locator('#timerBtn');
      assert.equal(await timer(), '25:00');
      await btn.click();
      assert.equal(await btn.textContent(), 'Pause timer');
      await page.clock.runFor(999);
      assert.equal(await timer(), '25:00');
      await page.clock.runFor(1);
      assert.equal(await timer(), '24:59');
      await page.clock.runFor(9000);
      assert.equal(await timer(), '24:50');
      await btn.click();
      assert.equal(await btn.textContent(), 'Start timer');
      await page.clock.runFor(5000);
      assert.equal(await timer(), '24:50');
      await btn.click();
      await page.clock.runFor(1000);
      assert.equal(await timer(), '24:49');
      await page.clock.runFor(1489 * 1000);
      assert.equal(await timer(), '00:00');
      await page.clock.runFor(3000);
      assert.equal(await timer(), '00:00');
      assert.equal(await btn.textContent(), 'Pause timer');
      assert.deepEqual(page.errors, []);
    } finally { await s.close(); }
  });
}

for (const [ed, initial] of [[EDITIONS.A_gauge, '0'], [EDITIONS.C_gauge, '124']]) {
  test(`${ed.gen}: gauge every 300 ms from the visualizer clock`, async () => {
    const s = await openEdition(browser, ed, { init: [canvasProbe], clock: true, library: 'none' });
    try {
      const { page } = s;
      assert.equal(await page.textContent('#rpm'), initial);
      const seen = new Set();
      for (let k = 0; k < 20; k++) {
        await page.clock.runFor(300);
        const { n, text } = await page.evaluate(() => ({ n: window.__frames.length, text: document.querySelector('#rpm').textContent }));
        const value = Number(text);
        // a frame and a tick due at the same instant may run in either order
        const expected = [n, n - 1].map((f) => 118 + Math.round(14 * Math.sin(0.03 * f)));
        assert.ok(expected.includes(value), `tick ${k}: ${value}, expected one of ${expected}`);
        assert.ok(value >= 104 && value <= 132);
        seen.add(value);
      }
      assert.ok(seen.size > 5, 'the gauge moves');
    } finally { await s.close(); }
  });
}

test('fx read-outs: feature sliders and the sleep-fade extra', async () => {
  const s = await openEdition(browser, EDITIONS.D_tone5, { library: 'none' });
  try {
    const { page } = s;
    const readouts = () => page.$$eval('.fx', (els) => els.map((e) => e.nextElementSibling.textContent));
    assert.deepEqual(await readouts(), ['15%', '4%', '25%', '41%', '57%', '73%']);
    await page.$$eval('.fx', (els) => els.forEach((e, i) => {
      e.value = String([30, 12, 0, 100, 5, 64][i]);
      e.dispatchEvent(new Event('input', { bubbles: true }));
    }));
    assert.deepEqual(await readouts(), ['30%', '12%', '0%', '100%', '5%', '64%']);
  } finally { await s.close(); }
});
