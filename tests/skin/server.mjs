// A stand-in for a player's HTTP side: every path is the page, except /skins/<name>.jpg, which answers a
// small picture, a 404 for names marked missing, or waits while the test holds the name.
import http from 'node:http';

// 1x1 PNG; browsers decode by content, so it stands in for a photo.
const PICTURE = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

export async function startSite(pageFor) {
  const missing = new Set();
  const held = new Map(); // name -> { promise, release }
  const requests = [];
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://x');
    requests.push(url.pathname);
    const m = url.pathname.match(/^\/skins\/([^/]+)\.jpg$/);
    if (!m) {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end(site.page(url));
      return;
    }
    const name = m[1];
    if (held.has(name)) await held.get(name).promise;
    if (missing.has(name)) { res.writeHead(404, { 'Content-Length': 0 }); res.end(); return; }
    res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': PICTURE.length, 'Cache-Control': 'no-store' });
    res.end(PICTURE);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const site = {
    page: pageFor,
    base: `http://127.0.0.1:${server.address().port}`,
    missing,
    requests,
    picture: PICTURE,
    hold(name) {
      let release;
      const promise = new Promise((r) => { release = r; });
      held.set(name, { promise, release: () => { held.delete(name); release(); } });
      return held.get(name).release;
    },
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  };
  return site;
}
