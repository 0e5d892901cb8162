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
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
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

function makeCert(dir, names) {
  const san = ['IP:127.0.0.1', 'DNS:localhost', ...names.map((n) => `DNS:${n}`)].join(',');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', path.join(dir, 'key.pem'), '-out', path.join(dir, 'cert.pem'), '-days', '2',
    '-subj', '/CN=localhost', '-addext', `subjectAltName=${san}`], { stdio: 'ignore' });
}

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
      const sock = net.connect(port, '127.0.0.1');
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
    const siteConf = path.join(dir, 'site.conf'), mainConf = path.join(dir, 'nginx.conf');
    fs.writeFileSync(siteConf, fill(path.join(ROOT, 'site/nginx-site.conf.in'), {
      LISTEN: `127.0.0.1:${port}`, SERVER_NAME: 'localhost', CERT: path.join(dir, 'cert.pem'),
      KEY: path.join(dir, 'key.pem'), ROOT: path.resolve(root),
    }));
    // as root, nginx would hand the work to "nobody", who may not read a private temp folder
    const user = process.getuid && process.getuid() === 0 ? 'user root;' : '';
    fs.writeFileSync(mainConf, fill(path.join(ROOT, 'site/nginx-main.conf.in'), { USER: user, PREFIX: dir, SITE_CONF: siteConf }));
    const proc = spawn(NGINX, ['-p', dir, '-e', errorLog, '-c', mainConf], { stdio: 'ignore' });
    try {
      await waitReady(proc, port, errorLog);
    } catch (e) {
      if (e.inUse && attempt < START_TRIES) continue;
      throw e;
    }
    const cert = fs.readFileSync(path.join(dir, 'cert.pem'), 'utf8');
    return {
      port, cert, dir, base: `https://127.0.0.1:${port}/`,
      stop: () => new Promise((resolve) => {
        const finish = () => {
          fs.rmSync(dir, { recursive: true, force: true });
          resolve();
        };
        if (proc.exitCode !== null || proc.signalCode !== null) return finish();
        proc.once('exit', finish);
        proc.kill('SIGTERM');
      }),
    };
  }
}
