// A local stand-in for the fallback web site over HTTPS (self-signed, made with openssl), and the Chromium
// flags that send the fallback host to it. Redirects from a player reach it like any other request.
import https from 'node:https';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

export async function startFallback(base, handler) {
  const host = new URL(base).hostname;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fallback-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', `/CN=${host}`,
    '-keyout', path.join(dir, 'key.pem'), '-out', path.join(dir, 'cert.pem')], { stdio: 'ignore' });
  const asked = [];
  const server = https.createServer({ key: fs.readFileSync(path.join(dir, 'key.pem')), cert: fs.readFileSync(path.join(dir, 'cert.pem')) },
    (req, res) => { asked.push(req.url); handler(req, res); });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const port = server.address().port;
  return {
    asked,
    args: [`--host-resolver-rules=MAP ${host} 127.0.0.1:${port}`, '--ignore-certificate-errors'],
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(() => { fs.rmSync(dir, { recursive: true, force: true }); r(); }); }),
  };
}
