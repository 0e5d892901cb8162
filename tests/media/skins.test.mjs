// The skin photos: the built set in dist/skins, and the painter's behaviour on good and bad input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { DIST } from '../lib/player.mjs';
import { launch } from '../lib/browser.mjs';

const SKINGEN = process.env.SKINGEN;
const SKINS_DIR = path.join(DIST, 'skins');
const SKIN_LIST = 'cement-01 cement-02 cement-03 cement-04 cement-05 rust-01 rust-02 rust-03 rust-04 rust-05 wood-01 wood-02 wood-03 wood-04 wood-05 plants-01 plants-02 plants-03 plants-04 plants-05 vinyl-01 vinyl-02 vinyl-03 vinyl-04 vinyl-05 stainless-01 stainless-02 stainless-03 stainless-04 stainless-05 sand-01 sand-02 sand-03 sand-04 sand-05 marble-01 marble-02 marble-03 marble-04 marble-05 leather-01 leather-02 leather-03 leather-04 leather-05 carbon-01 carbon-02 carbon-03 carbon-04 carbon-05 brick-01 brick-02 brick-03 brick-04 brick-05 granite-01 granite-02 granite-03 granite-04 granite-05 slate-01 slate-02 slate-03 slate-04 slate-05 copper-01 copper-02 copper-03 copper-04 copper-05 brass-01 brass-02 brass-03 brass-04 brass-05 denim-01 denim-02 denim-03 denim-04 denim-05 paper-01 paper-02 paper-03 paper-04 paper-05 glass-01 glass-02 glass-03 glass-04 glass-05 water-01 water-02 water-03 water-04 water-05 bark-01 bark-02 bark-03 bark-04 bark-05'.split(' ');
const MIN_BYTES = 14 * 1024, MAX_BYTES = 100 * 1024;

// JPEG markers up to the start of the scan: the JFIF header and the frame header.
function jpegInfo(buf) {
  assert.equal(buf.readUInt16BE(0), 0xffd8, 'starts with SOI');
  const info = { markers: [] };
  for (let p = 2; p + 4 <= buf.length;) {
    assert.equal(buf[p], 0xff, `marker at ${p}`);
    const marker = buf[p + 1], len = buf.readUInt16BE(p + 2);
    info.markers.push(marker);
    if (marker === 0xe0) info.jfif = buf.toString('latin1', p + 4, p + 9);
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      info.sof = marker;
      info.precision = buf[p + 4];
      info.height = buf.readUInt16BE(p + 5);
      info.width = buf.readUInt16BE(p + 7);
      info.components = buf[p + 9];
    }
    if (marker === 0xda) break;
    p += 2 + len;
  }
  assert.equal(buf.readUInt16BE(buf.length - 2), 0xffd9, 'ends with EOI');
  return info;
}

test('dist/skins holds exactly the 100 photos of the skin list, each a baseline JFIF of 640 x 400 in range', () => {
  const files = fs.readdirSync(SKINS_DIR).filter((f) => !f.startsWith('.')).sort();
  assert.deepEqual(files, SKIN_LIST.map((n) => `${n}.jpg`).sort());
  for (const name of SKIN_LIST) {
    const buf = fs.readFileSync(path.join(SKINS_DIR, `${name}.jpg`));
    assert.ok(buf.length >= MIN_BYTES && buf.length <= MAX_BYTES, `${name}: ${buf.length} bytes`);
    const info = jpegInfo(buf);
    assert.equal(info.markers[0], 0xe0, `${name}: APP0 first`);
    assert.equal(info.jfif, 'JFIF\0', name);
    assert.equal(info.sof, 0xc0, `${name}: baseline frame`);
    assert.deepEqual([info.precision, info.width, info.height, info.components], [8, 640, 400, 3], name);
  }
});

test('the painter lists the skin list in order and repaints the same bytes', () => {
  assert.deepEqual(execFileSync(SKINGEN, ['--list'], { encoding: 'utf8' }).trim().split('\n'), SKIN_LIST);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skingen-'));
  try {
    for (const name of ['cement-01', 'stainless-04', 'bark-05']) {
      const out = path.join(dir, `${name}.jpg`);
      execFileSync(SKINGEN, [name, out]);
      assert.ok(fs.readFileSync(out).equals(fs.readFileSync(path.join(SKINS_DIR, `${name}.jpg`))), name);
    }
    assert.deepEqual(fs.readdirSync(dir).sort(), ['bark-05.jpg', 'cement-01.jpg', 'stainless-04.jpg'], 'no temporary files left');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('bad input to the painter: clear error, non-zero status, no file', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skingen-'));
  try {
    const cases = [
      { args: ['cement-06', path.join(dir, 'a.jpg')], status: 2, message: /unknown skin name 'cement-06'/ },
      { args: ['Wood-01', path.join(dir, 'a.jpg')], status: 2, message: /unknown skin name 'Wood-01'/ },
      { args: ['wood-1', path.join(dir, 'a.jpg')], status: 2, message: /unknown skin name/ },
      { args: ['', path.join(dir, 'a.jpg')], status: 2, message: /unknown skin name ''/ },
      { args: ['wood-01 ', path.join(dir, 'a.jpg')], status: 2, message: /unknown skin name/ },
      { args: ['wood-01', path.join(dir, 'missing', 'a.jpg')], status: 1, message: /output folder .*missing.* does not exist/ },
      { args: ['wood-01'], status: 2, message: /usage/ },
    ];
    for (const c of cases) {
      const r = spawnSync(SKINGEN, c.args, { encoding: 'utf8' });
      assert.equal(r.status, c.status, JSON.stringify(c.args));
      assert.match(r.stderr, c.message, JSON.stringify(c.args));
    }
    assert.deepEqual(fs.readdirSync(dir), []);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// Decoded in Chromium: mean colour, contrast and fine detail of each photo. The five photos of one
// material must differ visibly from each other in at least one of them.
test('photos decode at 640 x 400 and the five of each material differ visibly', async () => {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const stats = {};
    for (const name of SKIN_LIST) {
      const data = fs.readFileSync(path.join(SKINS_DIR, `${name}.jpg`)).toString('base64');
      stats[name] = await page.evaluate(async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.naturalWidth;
        c.height = img.naturalHeight;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        const px = g.getImageData(0, 0, c.width, c.height).data;
        let r = 0, gg = 0, b = 0, l2 = 0, detail = 0;
        const n = px.length / 4;
        for (let i = 0; i < px.length; i += 4) {
          r += px[i]; gg += px[i + 1]; b += px[i + 2];
          const l = 0.3 * px[i] + 0.59 * px[i + 1] + 0.11 * px[i + 2];
          l2 += l * l;
          if (i + 4 < px.length) detail += Math.abs(l - (0.3 * px[i + 4] + 0.59 * px[i + 5] + 0.11 * px[i + 6]));
        }
        const lum = (0.3 * r + 0.59 * gg + 0.11 * b) / n;
        return { w: c.width, h: c.height, mean: [r / n, gg / n, b / n], contrast: Math.sqrt(l2 / n - lum * lum), detail: detail / n };
      }, `data:image/jpeg;base64,${data}`);
    }
    const materials = [...new Set(SKIN_LIST.map((n) => n.replace(/-\d\d$/, '')))];
    for (const m of materials) {
      const five = SKIN_LIST.filter((n) => n.startsWith(`${m}-`));
      for (const n of five) assert.deepEqual([stats[n].w, stats[n].h], [640, 400], n);
      for (let i = 0; i < 5; i++)
        for (let j = i + 1; j < 5; j++) {
          const a = stats[five[i]], b = stats[five[j]];
          const colour = Math.hypot(...a.mean.map((v, k) => v - b.mean[k]));
          const texture = Math.abs(a.contrast - b.contrast) + Math.abs(a.detail - b.detail);
          assert.ok(colour > 8 || texture > 4, `${five[i]} and ${five[j]} look alike: colour ${colour.toFixed(1)}, texture ${texture.toFixed(1)}`);
        }
    }
  } finally {
    await browser.close();
  }
});
