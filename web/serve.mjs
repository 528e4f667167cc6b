// Serves the built site, read-only, on the loopback address: what
// `scripts/bootstrap web` runs, and what the browser tests load the page from.
// A file made at build time in brotli (FILE.br) or gzip (FILE.gz) is sent
// so to a browser that takes it, with its Content-Encoding, and with an
// ETag, so that asking again for a file unchanged costs a 304.
//
//   node web/serve.mjs SITE_DIR [PORT]     (port 8080 by default; 0: any free one)
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// The encodings the browser accepts, of those the site is stored in, best first.
function encodingsFor(request) {
  const accepted = new Map();
  for (const part of String(request.headers['accept-encoding'] ?? '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    accepted.set(name, q ? Number(q.slice(2)) : 1);
  }
  return [['br', '.br'], ['gzip', '.gz']].filter(([name]) => (accepted.get(name) ?? accepted.get('*') ?? 0) > 0);
}

// Resolves to { origin, close } once the server listens on 127.0.0.1:port.
export async function serveSite(siteDir, port = 0) {
  const root = resolve(siteDir);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
    } catch {
      response.writeHead(400).end();
      return;
    }
    const file = join(root, path.endsWith('/') ? `${path}index.html` : path);
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405).end();
      return;
    }
    if (!file.startsWith(`${root}/`)) {
      response.writeHead(404).end();
      return;
    }
    const headers = { 'content-type': types[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-cache',
      vary: 'accept-encoding' };
    let body = null;
    for (const [encoding, suffix] of encodingsFor(request)) {
      body = await readFile(file + suffix).catch(() => null);
      if (body) {
        headers['content-encoding'] = encoding;
        break;
      }
    }
    body ??= await readFile(file).catch(() => null);
    if (!body) {
      response.writeHead(404).end();
      return;
    }
    // Asked again with the tag of what it holds, a browser (or the page's
    // service worker, installing) is told that nothing changed.
    headers.etag = `"${createHash('sha256').update(body).digest('base64url').slice(0, 22)}"`;
    if (request.headers['if-none-match'] === headers.etag) {
      response.writeHead(304, { etag: headers.etag, 'cache-control': 'no-cache', vary: 'accept-encoding' }).end();
      return;
    }
    headers['content-length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', done);
  });
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((done) => server.close(done)) };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [siteDir, port = '8080'] = process.argv.slice(2);
  if (!siteDir) {
    console.error('usage: node web/serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  const { origin } = await serveSite(siteDir, Number(port));
  console.log(`Brackwood is served on ${origin}/ (Ctrl+C stops it)`);
}
