// Runs the fallback web site locally: nginx (Debian) with the site's own configuration, over HTTPS on a
// free loopback port, with a self-signed certificate made for this run. Needs no root rights.
//
//   const site = await startSite('/path/to/root');   // root holds skins/ and library/
//   site.base   'https://127.0.0.1:PORT/'
//   site.cert   the certificate (PEM), to trust it: https.request({ ca: site.cert, ... })
//   await site.stop();
//
// Chromium can reach it under the fallback host with
//   --host-resolver-rules="MAP wavorn.example.org 127.0.0.1" --ignore-certificate-errors
// and the port (or with page.route); `names` adds host names to the certificate.
//
// A server block that site/layout.sh wrote runs as it is, on a socket of its own in place of its port:
//   const t = testLaidOut(conf);            // nginx -t: { status, output, opened (the paths nginx opened) }
//   const s = await serveLaidOut(conf, { ca });
//   await s.get('/skins/wood-01.jpg');      // { status, body }
//   await s.stop();
// `tls` ({ cert, key }) puts that certificate in place of the block's own.
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { ROOT } from './player.mjs';

const NGINX = process.env.NGINX || (fs.existsSync('/usr/sbin/nginx') ? '/usr/sbin/nginx' : 'nginx');
const START_TRIES = 3;  // a port picked as free may be taken before nginx binds it
const READY_MS = 5000;

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

function fill(template, values) {
  return fs.readFileSync(template, 'utf8').replace(/@([A-Z_]+)@/g, (m, key) => {
    if (!(key in values)) throw new Error(`${template}: no value for ${m}`);
    return values[key];
  });
}

export function makeCert(dir, names = []) {
  const san = ['IP:127.0.0.1', 'DNS:localhost', ...names.map((n) => `DNS:${n}`)].join(',');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', path.join(dir, 'key.pem'), '-out', path.join(dir, 'cert.pem'), '-days', '2',
    '-subj', '/CN=localhost', '-addext', `subjectAltName=${san}`], { stdio: 'ignore' });
}

// port: a loopback port or the path of a socket
function waitReady(proc, port, errorLog) {
  return new Promise((resolve, reject) => {
    const deadline = Date.now() + READY_MS;
    let done = false;
    proc.once('exit', (code) => {
      if (done) return;
      done = true;
      const log = fs.existsSync(errorLog) ? fs.readFileSync(errorLog, 'utf8') : '';
      reject(Object.assign(new Error(`nginx exited with ${code}: ${log.trim()}`), { inUse: /in use/.test(log) }));
    });
    const poke = () => {
      if (done) return;
      const sock = typeof port === 'number' ? net.connect(port, '127.0.0.1') : net.connect(port);
      sock.once('connect', () => {
        sock.destroy();
        done = true;
        resolve();
      });
      sock.once('error', () => {
        sock.destroy();
        if (Date.now() > deadline) {
          done = true;
          proc.kill('SIGKILL');
          reject(new Error('nginx did not start listening'));
        } else setTimeout(poke, 50);
      });
    };
    poke();
  });
}

// The main configuration in dir that includes siteConf.
function writeMainConf(dir, siteConf) {
  const mainConf = path.join(dir, 'nginx.conf');
  // as root, nginx would hand the work to "nobody", who may not read a private temp folder
  const user = process.getuid && process.getuid() === 0 ? 'user root;' : '';
  fs.writeFileSync(mainConf, fill(path.join(ROOT, 'site/nginx-main.conf.in'), { USER: user, PREFIX: dir, SITE_CONF: siteConf }));
  return mainConf;
}

// Stops nginx, then removes its run folder.
function stopper(proc, dir) {
  return () => new Promise((resolve) => {
    const finish = () => {
      fs.rmSync(dir, { recursive: true, force: true });
      resolve();
    };
    if (proc.exitCode !== null || proc.signalCode !== null) return finish();
    proc.once('exit', finish);
    proc.kill('SIGTERM');
  });
}

export async function startSite(root, options = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wavorn-site-'));
  try {
    return await launchIn(dir, root, options);
  } catch (e) {
    fs.rmSync(dir, { recursive: true, force: true });
    throw e;
  }
}

async function launchIn(dir, root, { names = [] }) {
  makeCert(dir, names);
  const errorLog = path.join(dir, 'error.log');
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const siteConf = path.join(dir, 'site.conf');
    fs.writeFileSync(siteConf, fill(path.join(ROOT, 'site/nginx-site.conf.in'), {
      LISTEN: `127.0.0.1:${port}`, SERVER_NAME: 'localhost', CERT: path.join(dir, 'cert.pem'),
      KEY: path.join(dir, 'key.pem'), ROOT: path.resolve(root),
    }));
    const mainConf = writeMainConf(dir, siteConf);
    const proc = spawn(NGINX, ['-p', dir, '-e', errorLog, '-c', mainConf], { stdio: 'ignore' });
    try {
      await waitReady(proc, port, errorLog);
    } catch (e) {
      if (e.inUse && attempt < START_TRIES) continue;
      throw e;
    }
    const cert = fs.readFileSync(path.join(dir, 'cert.pem'), 'utf8');
    return { port, cert, dir, base: `https://127.0.0.1:${port}/`, stop: stopper(proc, dir) };
  }
}

// The folder of a laid-out server block's run, with the block set to listen on site.sock there.
function prepareLaidOut(siteConf, tls) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wavorn-laidout-'));
  const socket = path.join(dir, 'site.sock');
  const replace = (text, pattern, value) => {
    if (!pattern.test(text)) throw new Error(`${siteConf}: no line ${pattern}`);
    return text.replace(pattern, (m, head) => `${head}${value};`);
  };
  let conf = replace(fs.readFileSync(siteConf, 'utf8'), /^(\s*listen ).*;$/m, `unix:${socket} ssl`);
  if (tls) {
    conf = replace(conf, /^(\s*ssl_certificate ).*;$/m, tls.cert);
    conf = replace(conf, /^(\s*ssl_certificate_key ).*;$/m, tls.key);
  }
  const siteCopy = path.join(dir, 'site.conf');
  fs.writeFileSync(siteCopy, conf);
  return { dir, socket, mainConf: writeMainConf(dir, siteCopy), errorLog: path.join(dir, 'error.log') };
}

export function testLaidOut(siteConf, { tls } = {}) {
  const run = prepareLaidOut(siteConf, tls);
  try {
    const trace = path.join(run.dir, 'trace');
    const r = spawnSync('strace', ['-f', '-xx', '-s', '65536', '-e', 'trace=open,openat', '-o', trace,
      NGINX, '-t', '-p', run.dir, '-e', run.errorLog, '-c', run.mainConf], { encoding: 'utf8' });
    if (r.error) throw r.error;
    // with -xx every byte of a path is written as \xHH
    const calls = fs.readFileSync(trace, 'utf8').matchAll(/\bopen(?:at)?\((?:AT_FDCWD, )?"((?:\\x[0-9a-f]{2})*)"/g);
    const opened = [...calls].map((m) => Buffer.from(m[1].replace(/\\x/g, ''), 'hex').toString('utf8'));
    return { status: r.status, output: r.stderr, opened };
  } finally {
    fs.rmSync(run.dir, { recursive: true, force: true });
  }
}

export async function serveLaidOut(siteConf, { tls, ca } = {}) {
  const run = prepareLaidOut(siteConf, tls);
  const proc = spawn(NGINX, ['-p', run.dir, '-e', run.errorLog, '-c', run.mainConf], { stdio: 'ignore' });
  try {
    await waitReady(proc, run.socket, run.errorLog);
  } catch (e) {
    fs.rmSync(run.dir, { recursive: true, force: true });
    throw e;
  }
  const get = (pathname) => new Promise((resolve, reject) => {
    const options = { socketPath: run.socket, path: pathname, servername: 'localhost', ca, agent: false };
    https.request(options, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks) }));
    }).on('error', reject).end();
  });
  return { get, stop: stopper(proc, run.dir) };
}
