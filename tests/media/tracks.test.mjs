// The track generator on a small list of its own, and the built library in dist/library.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { DIST } from '../lib/player.mjs';

const TRACKGEN = process.env.TRACKGEN, PROBE = process.env.TRACKGEN_PROBE, TRACKS_TSV = process.env.TRACKS_TSV;

const LIST = [
  ['neon-harbor-lights-the-velvet-static.mp3', 'Neon Harbor Lights', 'The Velvet Static'],
  ['rock-s-not-dead-yet-dj-marrow.mp3', "Rock's Not Dead Yet", 'DJ Marrow'],
  ['sao-vicente-jose-nandu.mp3', 'São Vicente', 'José Ñandú'],
  ['no-9-groove-the-wavorn-house-band.mp3', 'No. 9 Groove', 'The WAVORN House Band'],
];
const tsv = (rows) => rows.map((r) => r.join('\t')).join('\n') + '\n';

function tmp() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'trackgen-'));
}
function run(args) {
  return spawnSync(TRACKGEN, args, { encoding: 'utf8' });
}

// ID3v2.3 text frames, decoded from ISO-8859-1 or UTF-16 with a byte-order mark.
function id3(buf) {
  assert.equal(buf.toString('latin1', 0, 3), 'ID3');
  assert.equal(buf[3], 3, 'ID3v2.3');
  const size = (buf[6] << 21) | (buf[7] << 14) | (buf[8] << 7) | buf[9];
  const frames = {};
  for (let p = 10; p + 10 <= 10 + size && buf[p];) {
    const id = buf.toString('latin1', p, p + 4), len = buf.readUInt32BE(p + 4), body = buf.subarray(p + 11, p + 10 + len);
    const enc = buf[p + 10];
    frames[id] = enc === 0 ? body.toString('latin1') : body.subarray(2).toString('utf16le');
    if (enc === 1) assert.deepEqual([...body.subarray(0, 2)], [0xff, 0xfe], `${id}: byte-order mark`);
    p += 10 + len;
  }
  return { frames, audio: 10 + size };
}

function probe(file) {
  return JSON.parse(execFileSync(PROBE, [file], { encoding: 'utf8' }));
}

test('each line becomes a piece of music: MP3, 44.1 kHz stereo, 96 kbit/s, 20-40 s, tagged', () => {
  const dir = tmp();
  try {
    fs.writeFileSync(path.join(dir, 'list.tsv'), tsv(LIST));
    fs.mkdirSync(path.join(dir, 'lib'));
    const r = run([path.join(dir, 'list.tsv'), path.join(dir, 'lib')]);
    assert.equal(r.status, 0, r.stderr);
    assert.match(r.stdout, /4 tracks, 4 made, 0 up to date/);
    assert.deepEqual(fs.readdirSync(path.join(dir, 'lib')).sort(), LIST.map((l) => l[0]).sort(), 'no temporary files left');
    const seen = [];
    for (const [name, title, credit] of LIST) {
      const file = path.join(dir, 'lib', name), buf = fs.readFileSync(file);
      const tag = id3(buf);
      assert.equal(tag.frames.TIT2, title, name);
      assert.equal(tag.frames.TPE1, credit, name);
      // an MPEG-1 Layer III frame follows the tag
      assert.equal(buf[tag.audio], 0xff, name);
      assert.equal(buf[tag.audio + 1] & 0xfe, 0xfa, name);
      const p = probe(file);
      assert.equal(p.rate, 44100, name);
      assert.equal(p.channels, 2, name);
      assert.equal(p.bitrate, 96, name);
      assert.ok(p.seconds >= 20 && p.seconds <= 40, `${name}: ${p.seconds} s`);
      assert.ok(p.rms > 0.05 && p.peak < 1, `${name}: level rms ${p.rms} peak ${p.peak}`);
      assert.ok(p.side > 0.005, `${name}: the two channels differ`);
      // tonal, not noise; moving, not a held tone; several notes, not one
      assert.ok(p.flatness < 0.05, `${name}: flatness ${p.flatness}`);
      assert.ok(p.envelope_cv > 0.2, `${name}: envelope ${p.envelope_cv}`);
      assert.ok(p.chroma.filter((c) => c > 0.03).length >= 5, `${name}: pitch classes ${p.chroma}`);
      const bytesPerSecond = (buf.length - tag.audio) / p.seconds;
      assert.ok(Math.abs(bytesPerSecond - 12000) < 600, `${name}: ${bytesPerSecond} bytes/s`);
      seen.push({ name, ...p });
    }
    // two tracks are two pieces: another tempo, length or harmony
    for (let i = 0; i < seen.length; i++)
      for (let j = i + 1; j < seen.length; j++) {
        const a = seen[i], b = seen[j];
        const harmony = a.chroma.reduce((s, v, k) => s + Math.abs(v - b.chroma[k]), 0);
        assert.ok(harmony > 0.15 || Math.abs(a.seconds - b.seconds) > 1 || Math.abs(a.bpm - b.bpm) > 4,
          `${a.name} and ${b.name} sound alike`);
      }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('only what is missing or out of date is made; the same line gives the same bytes; --prune', () => {
  const dir = tmp();
  try {
    const list = path.join(dir, 'list.tsv'), lib = path.join(dir, 'lib'), other = path.join(dir, 'other');
    fs.mkdirSync(lib);
    fs.mkdirSync(other);
    const two = LIST.slice(0, 2);
    fs.writeFileSync(list, tsv(two));
    assert.equal(run([list, lib]).status, 0);
    const first = two.map(([n]) => fs.readFileSync(path.join(lib, n)));
    const mtimes = () => two.map(([n]) => fs.statSync(path.join(lib, n)).mtimeMs);
    const before = mtimes();

    assert.match(run([list, lib]).stdout, /2 tracks, 0 made, 2 up to date/);
    assert.deepEqual(mtimes(), before);

    // same line, other folder: same bytes
    assert.equal(run(['--jobs', '1', list, other]).status, 0);
    two.forEach(([n], i) => assert.ok(fs.readFileSync(path.join(other, n)).equals(first[i]), n));

    // a changed title remakes that file only, a deleted file is made again
    fs.writeFileSync(list, tsv([[two[0][0], 'Neon Harbour Lights', two[0][2]], two[1]]));
    assert.match(run([list, lib]).stdout, /2 tracks, 1 made, 1 up to date/);
    assert.equal(id3(fs.readFileSync(path.join(lib, two[0][0]))).frames.TIT2, 'Neon Harbour Lights');
    fs.rmSync(path.join(lib, two[1][0]));
    assert.match(run([list, lib]).stdout, /2 tracks, 1 made, 1 up to date/);
    assert.ok(fs.readFileSync(path.join(lib, two[1][0])).equals(first[1]));

    // --prune drops MP3 files the list does not name and leftovers of a broken run, nothing else
    fs.writeFileSync(path.join(lib, 'old-song.mp3'), 'x');
    fs.writeFileSync(path.join(lib, '.trackgen-123-0.tmp'), 'x');
    fs.writeFileSync(path.join(lib, 'notes.txt'), 'x');
    assert.equal(run([list, lib]).status, 0);
    assert.ok(fs.existsSync(path.join(lib, 'old-song.mp3')), 'kept without --prune');
    assert.match(run(['--prune', list, lib]).stdout, /0 made, 2 up to date/);
    assert.deepEqual(fs.readdirSync(lib).sort(), [...two.map((l) => l[0]), 'notes.txt'].sort());
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('bad input: clear error naming the line, status 2, nothing written', () => {
  const dir = tmp();
  try {
    const lib = path.join(dir, 'lib');
    fs.mkdirSync(lib);
    const good = LIST[0].join('\t');
    const cases = [
      ['Upper.mp3\tT\tC', /:2: bad track file name 'Upper.mp3'/],
      ['a_b.mp3\tT\tC', /:2: bad track file name 'a_b.mp3'/],
      ['sub/a.mp3\tT\tC', /:2: bad track file name 'sub\/a.mp3'/],
      ['a b.mp3\tT\tC', /:2: bad track file name 'a b.mp3'/],
      ['a.MP3\tT\tC', /:2: bad track file name 'a.MP3': does not end in .mp3/],
      ['.mp3\tT\tC', /:2: bad track file name '.mp3': too short/],
      ['s\u00e3o.mp3\tT\tC', /:2: bad track file name/],
      [`${'a'.repeat(252)}.mp3\tT\tC`, /:2: bad track file name .*longer than 255 bytes/],
      ['a.mp3\tTitle only', /:2: expected name<TAB>title<TAB>credit/],
      ['a.mp3\t\tCredit', /:2: expected name<TAB>title<TAB>credit/],
      ['a.mp3\tT\tC\textra', /:2: expected name<TAB>title<TAB>credit/],
      [`${LIST[0][0]}\tOther Title\tC`, /:2: .* listed twice with different title or credit/],
    ];
    for (const [line, message] of cases) {
      fs.writeFileSync(path.join(dir, 'list.tsv'), `${good}\n${line}\n`);
      const r = run([path.join(dir, 'list.tsv'), lib]);
      assert.equal(r.status, 2, line);
      assert.match(r.stderr, message, line);
      assert.deepEqual(fs.readdirSync(lib), [], `${line}: nothing written`);
    }
    // a name of exactly 255 bytes and the same line twice are fine
    fs.writeFileSync(path.join(dir, 'list.tsv'), `${'b'.repeat(251)}.mp3\tT\tC\n${good}\n${good}\n`);
    const ok = run([path.join(dir, 'list.tsv'), lib]);
    assert.equal(ok.status, 0, ok.stderr);
    assert.match(ok.stdout, /2 tracks, 2 made/);

    const missing = run([path.join(dir, 'list.tsv'), path.join(dir, 'nowhere')]);
    assert.equal(missing.status, 2);
    assert.match(missing.stderr, /output folder .*nowhere does not exist/);
    const nolist = run([path.join(dir, 'none.tsv'), lib]);
    assert.equal(nolist.status, 2);
    assert.match(nolist.stderr, /cannot read .*none\.tsv/);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('dist/library holds one tagged MP3 for each line of the catalogue track list', { skip: !TRACKS_TSV || !fs.existsSync(TRACKS_TSV) }, () => {
  const rows = fs.readFileSync(TRACKS_TSV, 'utf8').split('\n').filter(Boolean).map((l) => l.split('\t'));
  const lib = path.join(DIST, 'library');
  assert.deepEqual(fs.readdirSync(lib).filter((f) => !f.startsWith('.')).sort(), rows.map((r) => r[0]).sort());
  for (const [name, title, credit] of rows) {
    const fd = fs.openSync(path.join(lib, name), 'r'), head = Buffer.alloc(2048);
    fs.readSync(fd, head, 0, head.length, 0);
    fs.closeSync(fd);
    const { frames } = id3(head);
    assert.deepEqual([frames.TIT2, frames.TPE1], [title, credit], name);
    const size = fs.statSync(path.join(lib, name)).size;
    assert.ok(size > 20 * 12000 && size < 40 * 12000 + 4096, `${name}: ${size} bytes`);
  }
  for (const [name] of [rows[0], rows[rows.length - 1]]) {
    const p = probe(path.join(lib, name));
    assert.ok(p.seconds >= 20 && p.seconds <= 40 && p.rate === 44100 && p.channels === 2, name);
  }
});
