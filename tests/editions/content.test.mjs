// The content of catalogue.json: the forms, counts and sharing of its records, worked out here independently of
// the catalogue tool, and the tool's track list against the file names folded here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { CATALOGUE, expectations } from './expect.mjs';

const cat = JSON.parse(fs.readFileSync(CATALOGUE, 'utf8'));
const records = new Map(cat.records.map((r) => [r.num, r]));
const range = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => a + i);
const chars = (s) => [...s].length;
const byNum = new Map([...expectations().values()].map((e) => [e.num, e]));

test('all 150 records, each once', () => {
  assert.deepEqual(cat.records.map((r) => r.num).sort((a, b) => a - b), range(1, 150));
});

test('taglines: 149, all different, 33 to 63 characters of the allowed kinds, 136 with a comma', () => {
  const lines = range(2, 150).map((n) => records.get(n).tagline);
  assert.equal(records.get(1).tagline, undefined);
  for (const [i, t] of lines.entries()) {
    const where = `edition ${i + 2}: ${t}`;
    assert.equal(typeof t, 'string', where);
    assert.ok(chars(t) >= 33 && chars(t) <= 63, `${where}: ${chars(t)} characters`);
    assert.match(t, /^[\p{Lu}0-9][\p{Script=Latin}0-9 +,:-]*$/u, where);
    assert.ok(!t.endsWith('.') && !t.includes(' · '), where);
  }
  assert.equal(new Set(lines).size, 149, 'taglines repeat');
  assert.equal(lines.filter((t) => t.includes(',')).length, 136);
});

test('emojis: 021-150 only, of the three forms; 25 shared by two to four editions; 068 has 🎧', () => {
  const forms = [/^\p{Extended_Pictographic}$/u, /^\p{Extended_Pictographic}\uFE0F$/u, /^\p{Regional_Indicator}{2}$/u];
  for (const n of range(1, 20)) assert.equal(records.get(n).emoji, undefined, `edition ${n}`);
  const users = new Map();
  for (const n of range(21, 150)) {
    const e = records.get(n).emoji;
    assert.ok(forms.some((f) => f.test(e ?? '')), `edition ${n}: ${e}`);
    users.set(e, [...(users.get(e) || []), n]);
  }
  const shared = [...users.values()].filter((u) => u.length > 1);
  assert.equal(shared.length, 25);
  for (const u of shared) assert.ok(u.length <= 4, u.join(' '));
  assert.equal(records.get(68).emoji, '\u{1F3A7}');
});

test('keyword and feature labels: forms, lengths, and no two editions alike', () => {
  const keywordSets = new Set(), featureSets = new Set();
  for (const n of range(2, 150)) {
    const r = records.get(n);
    assert.equal(r.features.length, 4, `edition ${n}`);
    for (const f of r.features) {
      assert.ok(chars(f) >= 9 && chars(f) <= 40, `edition ${n}: ${f}`);
      assert.match(f, /^[\p{Script=Latin}0-9 ()+\-./:]+$/u, `edition ${n}: ${f}`);
    }
    featureSets.add(r.features.join('|'));
    if (n < 20) {
      assert.equal(r.keywords, undefined, `edition ${n}`);
      continue;
    }
    assert.equal(r.keywords.length, 8, `edition ${n}`);
    for (const k of r.keywords) {
      assert.ok(chars(k) >= 3 && chars(k) <= 10, `edition ${n}: ${k}`);
      assert.match(k, /^[\p{Script=Latin}0-9-]+( [\p{Script=Latin}0-9-]+)?$/u, `edition ${n}: ${k}`);
    }
    keywordSets.add(r.keywords.join('|'));
  }
  assert.equal(featureSets.size, 149);
  assert.equal(keywordSets.size, 131);
});

test('playlists: six entries each, file names of the rule, 782 distinct, the longest 77 characters', () => {
  const owners = new Map();
  for (const n of range(1, 150)) {
    const entries = byNum.get(n).entries;
    assert.equal(entries.length, 6, `edition ${n}`);
    assert.equal(new Set(entries.map((e) => e.file)).size, 6, `edition ${n}: a file twice`);
    for (const e of entries) {
      assert.equal(e.text.split(' — ').length, 2, `edition ${n}: ${e.text}`);
      assert.match(e.file, /^[a-z0-9]+(-[a-z0-9]+)*\.mp3$/, `edition ${n}: ${e.file}`);
      owners.set(e.file, [...(owners.get(e.file) || []), n]);
    }
  }
  assert.equal(owners.size, 782);
  assert.equal(Math.max(...[...owners.keys()].map((f) => f.length)), 77);

  // shared: the list of 002-020 (five of its entries also in 001) and the finale entries of 060, 080 and 100
  const shared = [...owners.entries()].filter(([, eds]) => eds.length > 1);
  const finale = shared.filter(([, eds]) => eds.some((n) => n > 20));
  for (const [file, eds] of finale) assert.ok(eds.every((n) => [60, 80, 100].includes(n)), `${file}: ${eds}`);
  assert.equal(finale.filter(([, eds]) => eds.length === 3).length, 2);
  assert.deepEqual(finale.filter(([, eds]) => eds.length === 2).map(([, eds]) => eds), [[80, 100]]);

  const own = byNum.get(1).entries, list = byNum.get(2).entries;
  assert.deepEqual(own.slice(1), [0, 1, 2, 3, 5].map((i) => list[i]));
  assert.match(own[0].file, /-wavorn\.mp3$/);
  assert.deepEqual(owners.get(own[0].file), [1]);
  for (const n of range(3, 20)) assert.deepEqual(byNum.get(n).entries, list);
  // the shared list and the generated lists are not written out per record
  for (const n of [...range(2, 20), ...range(101, 150)]) assert.equal(records.get(n).playlist, undefined, `edition ${n}`);
});

test('the track list of the catalogue tool names exactly the files folded here, with their titles and credits', () => {
  const tool = process.env.ASSEMBLE;
  assert.ok(tool, 'ASSEMBLE not set');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tracks-'));
  try {
    const out = path.join(dir, 'tracks.tsv');
    const r = spawnSync(tool, ['--catalogue', CATALOGUE, '--tracks', out], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    const listed = fs.readFileSync(out, 'utf8').split('\n').filter(Boolean).map((l) => l.split('\t'));
    const want = new Map();
    for (const e of byNum.values())
      for (const x of e.entries) want.set(x.file, x.text);
    assert.deepEqual(listed.map(([f]) => f), [...want.keys()].sort());
    for (const [file, title, credit] of listed) assert.equal(`${title} — ${credit}`, want.get(file), file);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
