// The site's server sends each file as compressed at build time, in the
// encoding the client takes, and nothing outside the site.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { serveSite, site } from './browser.mjs';

let server;
before(async () => { server = await serveSite(); });
after(() => server.close());

function get(path, headers = {}, method = 'GET') {
  return new Promise((done, fail) => {
    const req = request(`${server.origin}${path}`, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', fail);
    req.end();
  });
}

describe('serving', () => {
  it('sends brotli, gzip or the file itself, as the client accepts', async () => {
    const original = readFileSync(join(site, 'brackwood.wasm'));
    for (const [accept, encoding, decode] of [
      ['gzip, deflate, br', 'br', brotliDecompressSync],
      ['gzip', 'gzip', gunzipSync],
      ['br;q=0, gzip;q=0.5', 'gzip', gunzipSync],
      ['identity', undefined, (body) => body],
      ['', undefined, (body) => body],
    ]) {
      const response = await get('/brackwood.wasm', accept ? { 'accept-encoding': accept } : {});
      assert.equal(response.status, 200, accept);
      assert.equal(response.headers['content-encoding'], encoding, accept);
      assert.equal(response.headers['content-type'], 'application/wasm');
      assert.equal(response.headers.vary, 'accept-encoding');
      assert.ok(decode(response.body).equals(original), accept);
    }
    const page = await get('/', { 'accept-encoding': 'br' });
    assert.match(brotliDecompressSync(page.body).toString(), /^<!DOCTYPE html>/);
    assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
  });

  it('refuses what is not a file of the site, and what is not a read', async () => {
    assert.equal((await get('/../CMakeLists.txt')).status, 404);
    assert.equal((await get('/%2e%2e/%2e%2e/etc/passwd')).status, 404);
    assert.equal((await get('/nothing.js', { 'accept-encoding': 'br' })).status, 404);
    assert.equal((await get('/', {}, 'POST')).status, 405);
    assert.equal((await get('/', {}, 'HEAD')).body.length, 0);
  });
});
