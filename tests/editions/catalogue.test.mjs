// The catalogue tool on small fixtures: the rules it enforces, the track list, and one edition's page and constants.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const FIXTURE = path.join(HERE, 'fixture');
const ASSEMBLE = process.env.ASSEMBLE || path.join(HERE, '../../build/editions/assemble');
const GOOD = JSON.parse(fs.readFileSync(path.join(FIXTURE, 'catalogue.json'), 'utf8'));
const SKINS = 'cement rust wood plants vinyl stainless sand marble leather carbon brick granite slate copper brass denim paper glass water bark'
  .split(' ').flatMap((m) => [1, 2, 3, 4, 5].map((i) => `${m}-0${i}`));

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'editions-'));
process.on('exit', () => fs.rmSync(tmp, { recursive: true, force: true }));

function run(args) {
  const r = spawnSync(ASSEMBLE, args, { encoding: 'utf8' });
  return { code: r.status, out: r.stdout, err: r.stderr };
}
let n = 0;
function writeCatalogue(cat) {
  const file = path.join(tmp, `cat-${n++}.json`);
  fs.writeFileSync(file, typeof cat === 'string' ? cat : JSON.stringify(cat));
  return file;
}
const rec = (cat, num) => cat.records.find((r) => r.num === num);
const clone = () => structuredClone(GOOD);

// Fake photos: every skin name, each its own bytes.
const skinsDir = path.join(tmp, 'skins');
fs.mkdirSync(skinsDir);
for (const s of SKINS) fs.writeFileSync(path.join(skinsDir, `${s}.jpg`), Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.from(`photo ${s}`)]));

test('the fixture catalogue keeps every rule', () => {
  const r = run(['--catalogue', path.join(FIXTURE, 'catalogue.json'), '--check']);
  assert.equal(r.code, 0, r.err);
  assert.match(r.out, /9 records, all rules kept/);
});

test('forms that the rules accept', () => {
  const cases = [
    ['flag emoji', (c) => { rec(c, 21).emoji = '🇵🇹'; }],
    ['pictograph with U+FE0F', (c) => { rec(c, 21).emoji = '☀️'; }],
    ['pictograph of one code point outside the emoji planes', (c) => { rec(c, 21).emoji = '⌚'; rec(c, 60).emoji = '❄'; }],
    ['accented letters and digits in a tagline', (c) => { rec(c, 21).tagline = 'Café 24 horas: neon, rain + late trains'; }],
    ['keyword with one blank and a hyphen', (c) => { rec(c, 21).keywords[0] = 'lo-fi beat'; }],
    ['tagline at 33 and 63 characters', (c) => { rec(c, 21).tagline = 'A'.repeat(33); rec(c, 60).tagline = 'B'.repeat(63); }],
  ];
  for (const [name, mutate] of cases) {
    const c = clone();
    mutate(c);
    const r = run(['--catalogue', writeCatalogue(c), '--check']);
    assert.equal(r.code, 0, `${name}: ${r.err}`);
  }
});

test('a record that breaks a rule is refused, naming the edition and the field', () => {
  const cases = [
    ['tagline too long', (c) => { rec(c, 21).tagline = 'N' + 'e'.repeat(63); }, 'edition 021: tagline: 64 characters, at most 63'],
    ['tagline too short', (c) => { rec(c, 21).tagline = 'Neon city'; }, 'edition 021: tagline: 9 characters, at least 33'],
    ['tagline separator', (c) => { rec(c, 21).tagline = 'Neon city nights · rain on the glass'; }, 'edition 021: tagline: holds the separator'],
    ['tagline lower case', (c) => { rec(c, 21).tagline = 'neon city nights, rain on the glass'; }, 'edition 021: tagline: must begin with a capital letter or a digit'],
    ['tagline full stop', (c) => { rec(c, 21).tagline = 'Neon city nights, rain on the glass.'; }, 'edition 021: tagline: holds "."'],
    ['tagline apostrophe', (c) => { rec(c, 2).tagline = "Warm valve radio sound, dial's evening"; }, 'edition 002: tagline: holds "\'"'],
    ['emoji of two pictographs', (c) => { rec(c, 21).emoji = '🌃🌃'; }, 'edition 021: emoji: not one pictograph'],
    ['emoji a letter', (c) => { rec(c, 60).emoji = 'A'; }, 'edition 060: emoji: not one pictograph'],
    ['emoji a symbol that is no pictograph', (c) => { rec(c, 60).emoji = '°'; }, 'edition 060: emoji: not one pictograph'],
    ['emoji a lone regional indicator', (c) => { rec(c, 60).emoji = '🇵'; }, 'edition 060: emoji: not one pictograph'],
    ['seven keywords', (c) => { rec(c, 21).keywords.pop(); }, 'edition 021: keywords: must be a list of 8 texts'],
    ['keyword too short', (c) => { rec(c, 21).keywords[2] = 'ab'; }, 'edition 021: keyword 3: 2 characters, at least 3'],
    ['keyword too long', (c) => { rec(c, 21).keywords[7] = 'abcdefghijk'; }, 'edition 021: keyword 8: 11 characters, at most 10'],
    ['keyword two blanks', (c) => { rec(c, 21).keywords[0] = 'a b c'; }, 'edition 021: keyword 1: more than one blank'],
    ['feature label too short', (c) => { rec(c, 2).features[1] = 'Eight ch'; }, 'edition 002: feature 2: 8 characters, at least 9'],
    ['feature label character', (c) => { rec(c, 21).features[3] = 'Night bus hum!'; }, 'edition 021: feature 4: holds "!"'],
    ['wrong word', (c) => { rec(c, 21).word = 'uvrentx'; }, 'edition 021: word: "uvrentx", expected "uvrenta"'],
    ['wrong theme', (c) => { rec(c, 131).theme = 'nord'; }, 'edition 131: theme: "nord", expected "gruvbox-dark"'],
    ['wrong widget', (c) => { rec(c, 2).widget = 'gauge'; }, 'edition 002: widget: "gauge", expected "FM dial"'],
    ['missing tagline', (c) => { delete rec(c, 21).tagline; }, 'edition 021: tagline: missing'],
    ['emoji in generation A', (c) => { rec(c, 2).emoji = '📻'; }, 'edition 002: emoji: not a field'],
    ['playlist of a generated edition', (c) => { rec(c, 101).playlist = rec(c, 21).playlist; }, 'edition 101: playlist: not a field'],
    ['five entries', (c) => { rec(c, 21).playlist.pop(); }, 'edition 021: playlist: must be a list of 6 entries'],
    ['em dash in a title', (c) => { rec(c, 21).playlist[1][0] = 'Glass — Rain'; }, 'edition 021: playlist entry 2: title: holds an em dash'],
    ['em dash in the shared list', (c) => { c.shared_playlist[4][1] = 'Aurora — Kettle'; }, 'catalogue: shared_playlist entry 5: credit: holds an em dash'],
    ['no letter or digit', (c) => { rec(c, 21).playlist[2] = ['?!', '...']; }, 'edition 021: playlist entry 3: title and credit hold no letter or digit'],
    ['name too long', (c) => { rec(c, 21).playlist[2] = ['x'.repeat(200), 'y'.repeat(60)]; }, 'edition 021: playlist entry 3: track file name of 265 characters, at most 255'],
    ['two entries, one file', (c) => { rec(c, 21).playlist[3] = ['Glass-Rain', 'ADA neonfield']; }, 'edition 021: playlist entry 4: track file name glass-rain-ada-neonfield.mp3 already in this playlist'],
    ['a track of another edition', (c) => { rec(c, 80).playlist[5] = rec(c, 21).playlist[0]; }, 'edition 080: playlist: track file name senal-nocturna-tokyo-mirror.mp3 also named by edition 021'],
    ['finale 080/100 share two', (c) => { rec(c, 100).playlist[2] = ['Other Dance', 'The Bowers']; }, 'edition 100: playlist: 080 and 100 must share three entries, not 2'],
    ['finale entry shared by file only', (c) => { rec(c, 100).playlist[2] = ['Last Dance!', 'The Bowers']; }, 'edition 100: playlist entry 3: Last Dance! — The Bowers names last-dance-the-bowers.mp3, the file of Last Dance — The Bowers in edition 080'],
    ['finale entry in another case', (c) => { rec(c, 60).playlist[0] = ['Grand finale', 'The Curtain Calls']; }, 'edition 080: playlist entry 1: Grand Finale — The Curtain Calls names grand-finale-the-curtain-calls.mp3, the file of Grand finale — The Curtain Calls in edition 060'],
    ['finale 060 shares one', (c) => { rec(c, 60).playlist[1] = ['Lights Up', 'Mara Stagewell']; }, 'edition 060: playlist: 060, 080 and 100 must share the same two entries'],
    ['001 not the shared list', (c) => { rec(c, 1).playlist[2] = ['Midnight Bus', 'Ola Brightwater']; }, 'edition 001: playlist entry 3: must be entry 2 of the shared playlist'],
    ['001 own entry not the brand', (c) => { rec(c, 1).playlist[0] = ['Vantrel Warmup', 'DJ Marrow']; }, 'edition 001: playlist entry 1: credit: must be WAVORN'],
    ['D layout off the table', (c) => { rec(c, 131).layout.module = 'Vocoder'; }, 'edition 131: layout: module: "Vocoder", expected "Metronome"'],
    ['D layout field unknown', (c) => { rec(c, 131).layout.colour = 'red'; }, 'edition 131: layout: colour: not a layout field'],
    ['second record of an edition', (c) => { c.records.push(structuredClone(rec(c, 21))); }, 'edition 021: num: a second record of this edition'],
    ['edition out of range', (c) => { c.records.push({ num: 151, word: 'x', theme: 'toy' }); }, 'record 10: num 151 outside 1 to 150'],
  ];
  for (const [name, mutate, message] of cases) {
    const c = clone();
    mutate(c);
    const r = run(['--catalogue', writeCatalogue(c), '--check']);
    assert.equal(r.code, 1, `${name}: accepted`);
    assert.ok(r.err.includes(message), `${name}: expected "${message}" in\n${r.err}`);
  }
});

test('a catalogue that is not JSON, or has carriage returns, is refused', () => {
  for (const [text, message] of [
    ['{"records": [', 'parse error'],
    [JSON.stringify(GOOD, null, 1).replaceAll('\n', '\r\n'), 'carriage return'],
  ]) {
    const r = run(['--catalogue', writeCatalogue(text), '--check']);
    assert.equal(r.code, 1);
    assert.ok(r.err.includes(message), r.err);
  }
});

test('the track list: one sorted line per distinct file, name, title and credit', () => {
  const out = path.join(tmp, 'tracks.tsv');
  const r = run(['--catalogue', path.join(FIXTURE, 'catalogue.json'), '--tracks', out]);
  assert.equal(r.code, 0, r.err);
  const lines = fs.readFileSync(out, 'utf8').split('\n');
  assert.equal(lines.pop(), '');
  const names = lines.map((l) => l.split('\t')[0]);
  assert.deepEqual(names, [...new Set(names)].sort());
  for (const l of lines) assert.equal(l.split('\t').length, 3, l);
  for (const line of [
    "rock-s-not-dead-yet-dj-marrow.mp3\tRock's Not Dead Yet\tDJ Marrow",
    'no-9-groove-the-wavorn-house-band.mp3\tNo. 9 Groove\tThe WAVORN House Band',
    'senal-nocturna-tokyo-mirror.mp3\tSeñal Nocturna\tTokyo Mirror',
    'skyline-7-8-the-late-trains.mp3\tSkyline 7/8\tThe Late Trains',
    'last-bus-home-uvrenta-collective.mp3\tLast Bus Home\tUvrenta Collective.',
    'vantrel-warmup-wavorn.mp3\tVantrel Warmup\tWAVORN',
    // generated entries of 101: no comma in its tagline, so entry 4 is the whole tagline
    'alvostri-heart-wavorn-all-stars.mp3\tAlvostri Heart\tWAVORN All-Stars',
    'vinyl-crackle-amount-alvostri-avenue.mp3\tVinyl crackle amount\tAlvostri Avenue',
    'autumn-vinyl-the-alvostri-club.mp3\tautumn vinyl\tThe Alvostri Club',
    'warm-autumn-wood-and-quiet-vinyl-evenings-alvostri-sisters.mp3\tWarm autumn wood and quiet vinyl evenings\tAlvostri Sisters',
    'encore-alvostri-wavorn.mp3\tEncore Alvostri\tWAVORN',
    'next-player-alvostri-radio.mp3\tNext Player\tAlvostri Radio',
  ]) {
    assert.ok(lines.includes(line), `missing: ${line}`);
  }
  for (const name of names) assert.match(name, /^[a-z0-9]+(-[a-z0-9]+)*\.mp3$/);
  // shared list 6, 001's own 1, 021/060/080/100 24 less the 5 the finale shares, 101 and 131 generated 12
  assert.equal(names.length, 6 + 1 + 24 - 5 + 12);
});

test('track file names: marks dropped, lower case, every other run one "-", no "-" at either end', () => {
  const cases = [
    // title, credit, file name
    ['Éclair à la Crème', 'Zoë Ångström', 'eclair-a-la-creme-zoe-angstrom.mp3'],
    ['Cafe\u0301 Mañana', 'Ç Trio', 'cafe-manana-c-trio.mp3'],
    ['Ten, Nine, Blast Off!', 'Captain Cosmo', 'ten-nine-blast-off-captain-cosmo.mp3'],
    ['__Under_score__', '--Hy--phen--', 'under-score-hy-phen.mp3'],
    ['(São Paulo) 7/8', 'Mr. J.', 'sao-paulo-7-8-mr-j.mp3'],
    ['ABC 123', 'XYZ...', 'abc-123-xyz.mp3'],
  ];
  const c = clone();
  rec(c, 21).playlist = cases.map(([t, cr]) => [t, cr]);
  const out = path.join(tmp, `fold-${n++}.tsv`);
  const r = run(['--catalogue', writeCatalogue(c), '--tracks', out]);
  assert.equal(r.code, 0, r.err);
  const lines = fs.readFileSync(out, 'utf8').split('\n');
  for (const [t, cr, name] of cases) assert.ok(lines.includes(`${name}\t${t}\t${cr}`), `${t} — ${cr}: expected ${name}`);
});

// One edition assembled from the fixture templates into a fresh folder.
function assemble(num, { root = FIXTURE, catalogue = path.join(FIXTURE, 'catalogue.json'), fallback = 'https://wavorn.example.org/', contact = 'players@wavorn.example.org' } = {}) {
  const out = path.join(tmp, `out-${n++}`);
  const r = run(['--catalogue', catalogue, '--root', root, '--skins', skinsDir, '--fallback', fallback,
    '--contact', contact, '--edition', String(num), '--out', out]);
  return { ...r, out };
}

const STYLE = fs.readFileSync(path.join(FIXTURE, 'skin/style.html'), 'utf8').replace(/\n$/, '');
const skinScript = (def) => fs.readFileSync(path.join(FIXTURE, 'skin/script.html'), 'utf8').replace(/\n$/, '')
  .replace('{{def}}', def).replace('{{fallback}}', 'https://wavorn.example.org/');

function byteList(header, name) {
  const m = header.match(new RegExp(`${name}\\[\\] = \\{([^}]*)\\}`));
  assert.ok(m, `${name} in edition.h`);
  return Buffer.from(m[1].split(',').map((v) => Number(v.trim()) & 0xff));
}

test('an edition page: slots filled and escaped, skin layer in place, exact ends', () => {
  const cases = [
    // num, skin, ending, pieces the page must hold
    [1, 'cement-01', '</body></html>\n', ['<title>WAVORN Vantrel — wavorn.example.org</title>', '<span>players@wavorn.example.org</span>', 'const FB="https://wavorn.example.org/";']],
    [2, 'cement-02', '</body></html>', ['<body data-theme="vintage-radio">', 'Player 002 · Warm valve radio sound, dial in the evening · by WAVORN',
      '<h2>Moskiro features</h2><div class="dial">', 'All 20 players', 'Rock&#x27;s Not Dead Yet — DJ Marrow',
      'demo("neon-harbor-lights-the-velvet-static.mp3")', 'let o={a:{b:1}};']],
    [20, 'plants-05', '</body></html>', ['<button class="pad">radio</button><button class="pad">hall</button>']],
    [21, 'vinyl-01', '</body></html>', ['<div class="art">🌃</div>', 'All 40 players', '<h3 id="track">Señal Nocturna — Tokyo Mirror</h3>',
      '<li class="on" data-src="../library/senal-nocturna-tokyo-mirror.mp3" data-file="senal-nocturna-tokyo-mirror.mp3" title="Play Señal Nocturna — Tokyo Mirror — real MP3 file">▶ Señal Nocturna — Tokyo Mirror</li><li data-src=']],
    [100, 'bark-05', '</body></html>', ['class="shape-gramophone"', 'gramophone layout, transport right', '<h2>Loop lab</h2>', 'All 130 players',
      '/* ---- shape: gramophone ---- */', '<h2>Readout</h2>', 'Workflow: setlist builder']],
    [131, 'sand-01', '</body></html>', ['class="shape-cathedral-console"', 'All 150 players', '<h2>Metronome</h2>', '<i>4-band vertical-slider EQ</i>',
      'grid-template-areas:"art deck" "eq deck" "mod list" "mod list"']],
  ];
  for (const [num, skin, ending, pieces] of cases) {
    const r = assemble(num);
    assert.equal(r.code, 0, `${num}: ${r.err}`);
    const page = fs.readFileSync(path.join(r.out, 'page.html'));
    const text = page.toString('utf8');
    assert.ok(text.startsWith('<!DOCTYPE html>'), `${num}: doctype`);
    assert.ok(text.endsWith(ending) && !text.endsWith('\n' + ending), `${num}: ending`);
    assert.ok(!page.includes(0) && !text.includes('\r') && !text.includes('{{'), `${num}: bytes`);
    assert.equal(text.split('</style>' + STYLE + '</head>').length, 2, `${num}: skin style right after the main style, before </head>`);
    assert.ok(text.includes('</script>' + skinScript(skin) + '</body></html>'), `${num}: skin script before </body></html>`);
    for (const p of pieces) assert.ok(text.includes(p), `${num}: ${p}`);

    const header = fs.readFileSync(path.join(r.out, 'edition.h'), 'utf8');
    const word = rec(GOOD, num).word;
    assert.ok(header.includes(`constexpr char PROGRAM_NAME[] = "player-${String(num).padStart(3, '0')}-${word}";`));
    assert.ok(header.includes(`constexpr char DEFAULT_THEME[] = "${rec(GOOD, num).theme}";`));
    assert.ok(header.includes(`constexpr char DEFAULT_SKIN[] = "${skin}";`));
    assert.ok(header.includes('constexpr char FALLBACK_BASE[] = "https://wavorn.example.org/";'));
    assert.deepEqual(byteList(header, 'PLAYER_HTML'), Buffer.concat([page, Buffer.from([0])]));
    assert.deepEqual(byteList(header, 'SKIN_JPG'), fs.readFileSync(path.join(skinsDir, `${skin}.jpg`)));
    assert.deepEqual(fs.readdirSync(r.out).sort(), ['edition.h', 'page.html']);
  }
});

// A copy of the fixture tree with one file changed.
function treeWith(file, change) {
  const root = path.join(tmp, `tree-${n++}`);
  fs.cpSync(FIXTURE, root, { recursive: true });
  const p = path.join(root, file);
  fs.writeFileSync(p, change(fs.readFileSync(p, 'utf8')));
  return root;
}

// A copy of the fixture tree with raw bytes appended to one file.
function treeWithBytes(file, bytes) {
  const root = treeWith(file, (s) => s);
  fs.appendFileSync(path.join(root, file), Buffer.from(bytes));
  return root;
}

test('bad page sources and settings stop the assembly and leave nothing behind', () => {
  const cases = [
    ['unknown slot', 21, { root: treeWith('page/gen-b.html', (s) => s.replace('{{tagline}}', '{{tagline2}}')) }, 'page/gen-b.html: unknown slot {{tagline2}}'],
    ['slot without a value', 2, { root: treeWith('page/gen-a.html', (s) => s.replace('🎧', '{{emoji}}')) }, 'page/gen-a.html: slot {{emoji}} has no value'],
    ['keywords in a page that has none', 2, { root: treeWith('page/widgets/fm-dial.html', (s) => s.replace('88', '{{kw1}}')) }, 'page/widgets/fm-dial.html: slot {{kw1}} has no value'],
    ['record text in the two-deck page', 1, { root: treeWith('twodeck/page.html', (s) => s.replace('Vantrel —', '{{title}} —')) }, 'twodeck/page.html: slot {{title}} has no value'],
    ['carriage return', 21, { root: treeWith('page/common.css', (s) => s.replace('\n', '\r\n')) }, 'page/common.css: holds a carriage return'],
    ['a byte that is not UTF-8', 21, { root: treeWithBytes('page/common.css', [0x2f, 0x2a, 0xff, 0x2a, 0x2f]) }, 'the page is not valid UTF-8'],
    ['byte-order mark', 21, { root: treeWith('page/gen-b.html', (s) => '\ufeff' + s) }, 'page/gen-b.html: begins with a byte-order mark'],
    ['include outside the tree', 21, { root: treeWith('page/gen-b.html', (s) => s.replace('{{include:page/common.css}}', '{{include:../etc/passwd}}')) }, 'include of a path outside the tree'],
    ['missing include', 21, { root: treeWith('page/gen-b.html', (s) => s.replace('common.css', 'nothing.css')) }, 'page/nothing.css: cannot be read'],
    ['include cycle', 21, { root: treeWith('page/common.css', (s) => s + '{{include:page/common.css}}') }, 'nest too deep'],
    ['no </head>', 21, { root: treeWith('page/gen-b.html', (s) => s.replace('</head>', '')) }, 'exactly one </head>'],
    ['a blank between the main style and </head>', 21, { root: treeWith('page/gen-b.html', (s) => s.replace('</style></head>', '</style>\n</head>')) }, 'the main style element must close directly before </head>'],
    ['no style element before </head>', 1, { root: treeWith('twodeck/page.html', (s) => s.replace('<style>body{}</style></head>', '<meta name="x"></head>')) }, 'the main style element must close directly before </head>'],
    ['markup between the last script and the end', 21, { root: treeWith('page/gen-b.html', (s) => s.replace('</script></body></html>', '</script><p></p></body></html>')) }, 'the page\'s last script must close directly before </body></html>'],
    ['a line break after the last script', 1, { root: treeWith('twodeck/page.html', (s) => s.replace('</script></body></html>', '</script>\n</body></html>')) }, 'the page\'s last script must close directly before </body></html>'],
    ['text after the end', 21, { root: treeWith('page/gen-b.html', (s) => s + '<!-- -->\n') }, 'must end with </body></html>'],
    ['no doctype', 21, { root: treeWith('page/gen-b.html', (s) => s.replace('<!DOCTYPE html>\n', '')) }, 'must begin with <!DOCTYPE html>'],
    ['skin style not the element', 21, { root: treeWith('skin/style.html', (s) => s.replace(' id="wavorn-skin-css"', '')) }, 'skin/style.html: must be the whole'],
    ['http base', 21, { fallback: 'http://wavorn.example.org/' }, 'must begin with https://'],
    ['base without slash', 21, { fallback: 'https://wavorn.example.org' }, 'must end with a slash'],
    ['base with a path', 21, { fallback: 'https://wavorn.example.org/players/' }, 'no path'],
    ['base with a quote', 21, { fallback: 'https://wavorn.example.org"/' }, 'the host may hold only'],
    ['base too long', 21, { fallback: `https://${'a'.repeat(296)}.org/` }, 'longer than 304 bytes'],
    ['contact with markup', 21, { contact: '<a>@b.org' }, 'not a plain e-mail address'],
    ['contact without @', 21, { contact: 'players' }, 'not a plain e-mail address'],
    ['edition not in the catalogue', 29, {}, 'edition 29: not in the catalogue'],
  ];
  for (const [name, num, opts, message] of cases) {
    const r = assemble(num, opts);
    assert.equal(r.code, 1, `${name}: accepted`);
    assert.ok(r.err.includes(message), `${name}: expected "${message}" in\n${r.err}`);
    assert.ok(!fs.existsSync(r.out) || fs.readdirSync(r.out).length === 0, `${name}: files left behind`);
  }
  // a base with a port is fine; the host alone stands in the title
  const ok = assemble(21, { fallback: 'https://wavorn.example.org:8443/' });
  assert.equal(ok.code, 0, ok.err);
  assert.ok(fs.readFileSync(path.join(ok.out, 'page.html'), 'utf8').includes('<title>WAVORN Uvrenta — wavorn.example.org</title>'));
});
