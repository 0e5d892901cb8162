// The two-deck page against the two build settings: only the title, the header's sub line and the footer
// show them, and the page script and skin script take the fallback base address; nothing else changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { ROOT, DIST } from '../lib/player.mjs';

const ASSEMBLE = process.env.ASSEMBLE || path.join(ROOT, 'build', 'editions', 'assemble');

function page(fallback, contact) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'twodeck-settings-'));
  try {
    const r = spawnSync(ASSEMBLE, ['--catalogue', path.join(ROOT, 'editions', 'catalogue.json'), '--root', ROOT,
      '--skins', path.join(DIST, 'skins'), '--fallback', fallback, '--contact', contact, '--edition', '1', '--out', out],
    { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    return fs.readFileSync(path.join(out, 'page.html'), 'utf8');
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
}

test('build settings reach the title, the sub line, the footer and the fallback address only', () => {
  const settings = [
    ['https://wavorn.example.org/', 'wavorn.example.org', 'players@wavorn.example.org'],
    ['https://tracks-2.example.net:8443/', 'tracks-2.example.net', 'help@mail.example.com'],
  ];
  const pages = settings.map(([base, , contact]) => page(base, contact));
  for (const [i, [base, host, contact]] of settings.entries()) {
    const p = pages[i];
    const lines = p.split('\n');
    const where = (s) => lines.flatMap((l, n) => (l.includes(s) ? [n] : []));
    assert.equal(where(`<title>WAVORN Vantrel — ${host}</title>`).length, 1, `${host}: title`);
    assert.equal(where(`<div class="sub">player-001 · ${host} · dual players · EQ · speed · binaural</div>`).length, 1, `${host}: sub line`);
    assert.equal(where(`<footer><span>— WAVORN</span><span>${contact}</span></footer>`).length, 1, `${contact}: footer`);
    assert.equal(p.split(contact).length - 1, 1, `${contact} once`);
    // every other occurrence of the host is inside the fallback base address: the page script's and the skin script's
    const bare = p.split(contact).join('').split(base).join('');
    assert.equal(bare.split(host).length - 1, 2, `${host}: title and sub line`);
    assert.equal(p.split(base).length - 1, 2, `${base}: page script and skin script`);
    assert.ok(p.includes(`const FALLBACK = '${base}';`), `${base}: page script`);
  }
  const [a, b] = settings;
  const moved = pages[0].split(a[2]).join(b[2]).split(a[0]).join(b[0]).split(a[1]).join(b[1]);
  assert.equal(moved, pages[1], 'nothing else differs');
});
