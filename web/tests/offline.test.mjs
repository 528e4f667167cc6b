// The served site installs and works offline: after one visit, with the
// context offline, a reload and a new tab open the page and compute the
// same figures; an update of the site is announced and opens on the next
// visit, with what the page keeps untouched; the service worker fetches only
// the site's own files, and nothing but those is ever requested; the
// one-file page registers no worker.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { browserSession, fieldTexts, launchWithProfile, repository, site } from './browser.mjs';
import { serveSite } from '../serve.mjs';

const session = browserSession();
const web = join(repository, 'web');
// A four-unit house with a loan, and the hold's inputs.
const DEAL = [['Edit3', '50'], ['Edit5', '1000'], ['Edit2', '5'], ['Edit1', '4'], ['Edit10', '100'], ['Edit61', '8'],
  ['Edit64', '100000'], ['Edit65', '10'], ['Edit66', '240'], ['hold_years', '12']];
// Everything the site is: what the page loads, its worker and the icons
// that installing takes.
const OWN = ['/', '/index.html', '/style.css', '/layout.css', '/app.js', '/brackwood.js', '/brackwood.wasm', '/favicon.svg',
  '/manifest.webmanifest', '/sw.js', '/icon-192.png', '/icon-512.png', '/icon-maskable-512.png'];

// A context that records every request, the page's and the worker's.
async function recordingContext() {
  const context = await session.chromium.browser.newContext();
  const requests = [];
  context.on('request', (request) => requests.push({ url: request.url(), worker: Boolean(request.serviceWorker()) }));
  return { context, requests };
}

async function ready(page) {
  await page.waitForSelector('html[data-ready="true"]');
}

// The page once its worker has installed and controls it.
async function controlled(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
}

// Types the deal and gives every figure the page shows: the 71 fields and
// the hold's table.
async function figures(page) {
  for (const [id, text] of DEAL) await page.fill(`#${id}`, text);
  await page.waitForFunction(() => document.querySelectorAll('#hold-table tr[data-year]').length === 12);
  const table = await page.locator('#hold-table').innerText();
  return { fields: await fieldTexts(page), table };
}

describe('offline', () => {
  it('installs as an app: the manifest reads without errors, and chromium finds nothing against it', async () => {
    const profile = mkdtempSync(join(tmpdir(), 'brackwood-profile-'));
    const context = await launchWithProfile(profile);
    try {
      const page = context.pages()[0] ?? await context.newPage();
      await page.goto(`${session.server.origin}/`);
      await ready(page);
      await controlled(page);
      const cdp = await context.newCDPSession(page);
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      assert.equal(JSON.parse(manifest.data).name, 'Brackwood');
      assert.ok(JSON.parse(manifest.data).icons.some((icon) => icon.purpose === 'maskable'));
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
      assert.ok((await cdp.send('Page.getManifestIcons')).primaryIcon);
    } finally {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    }
  });


  it('after one visit, a reload and a new tab open and compute with no network', async () => {
    const { context, requests } = await recordingContext();
    const page = await context.newPage();
    await page.goto(`${session.server.origin}/`);
    await ready(page);
    const online = await figures(page);
    assert.equal(online.fields[66], '4487');
    await controlled(page);

    await context.setOffline(true);
    await page.reload();
    await ready(page);
    assert.deepEqual(await figures(page), online);
    const tab = await context.newPage();
    await tab.goto(`${session.server.origin}/`);
    await ready(tab);
    assert.deepEqual(await figures(tab), online);
    // The manifest's icons, which installing takes, are there offline too.
    assert.deepEqual(await tab.evaluate(async () => {
      const { icons } = await (await fetch('manifest.webmanifest')).json();
      return Promise.all(icons.map(async ({ src }) => [src, (await fetch(src)).ok]));
    }), [['favicon.svg', true], ['icon-192.png', true], ['icon-512.png', true], ['icon-maskable-512.png', true]]);

    // Nothing left the machine, and nothing but the site's own files was asked for.
    for (const { url } of requests) {
      assert.ok(url.startsWith(`${session.server.origin}/`), url);
      assert.ok(OWN.includes(new URL(url).pathname), url);
    }
    // The worker fetched the files it keeps, and only those (and the
    // browser its script, sw.js).
    const kept = JSON.parse(/const FILES = (.*);/.exec(readFileSync(join(site, 'sw.js'), 'utf8'))[1])
      .map(([name]) => (name === 'index.html' ? '/' : `/${name}`));
    kept.push('/sw.js');
    const fetched = requests.filter((r) => r.worker).map((r) => new URL(r.url).pathname);
    assert.deepEqual([...new Set(fetched)].sort(), [...kept].sort());
    await context.close();
  });

  it('an update of the site is announced, opens on the next visit, and keeps what the page kept', async () => {
    const copy = mkdtempSync(join(tmpdir(), 'brackwood-site-'));
    cpSync(site, copy, { recursive: true });
    const server = await serveSite(copy);
    try {
      const { context } = await recordingContext();
      const page = await context.newPage();
      await page.goto(`${server.origin}/`);
      await ready(page);
      await controlled(page);
      // Something kept in the page's storage.
      await page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('kept-by-the-page', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('things');
        open.onsuccess = () => {
          const write = open.result.transaction('things', 'readwrite');
          write.objectStore('things').put('still here', 'deal');
          write.oncomplete = () => resolve();
        };
        open.onerror = () => reject(open.error);
      }));

      // A new version: a changed page, its worker written and everything
      // compressed again, as the build does.
      const index = join(copy, 'index.html');
      writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="site-version" content="2">'));
      execFileSync('node', [join(web, 'service_worker.mjs'), copy, join(web, 'page/sw.js')]);
      execFileSync('node', [join(web, 'compress.mjs'), copy, join(copy, 'compressed.stamp')]);
      const version = () => page.evaluate(() => document.querySelector('meta[name="site-version"]')?.content ?? '1');

      // The next visit still opens the version kept, fetches the new one
      // beside it, and says so.
      await page.reload();
      await ready(page);
      assert.equal(await version(), '1');
      await page.waitForSelector('#Toast.shown');
      assert.match(await page.locator('#Toast p').innerText(), /A new version of this calculator is ready/);
      // The visit after that opens it, offline too, and the kept data is there.
      await context.setOffline(true);
      await page.reload();
      await ready(page);
      assert.equal(await version(), '2');
      assert.equal(await page.evaluate(() => new Promise((resolve) => {
        indexedDB.open('kept-by-the-page', 1).onsuccess = (event) => {
          event.target.result.transaction('things').objectStore('things').get('deal').onsuccess = (got) => resolve(got.target.result);
        };
      })), 'still here');
      assert.deepEqual(await page.evaluate(() => caches.keys()).then((keys) => keys.length), 1);  // the old version's removed
      await context.close();
    } finally {
      await server.close();
      rmSync(copy, { recursive: true, force: true });
    }
  });

  it('the one-file page registers no worker and links no manifest', async () => {
    const { context, requests } = await recordingContext();
    const page = await context.newPage();
    await page.goto(`${session.server.origin}/brackwood.html`);
    await ready(page);
    await page.waitForLoadState('load');
    await page.waitForTimeout(300);
    assert.deepEqual(await page.evaluate(() => navigator.serviceWorker.getRegistrations().then((r) => r.length)), 0);
    assert.equal(await page.locator('link[rel="manifest"]').count(), 0);
    assert.deepEqual(requests.map((r) => new URL(r.url).pathname), ['/brackwood.html']);
    await context.close();
  });
});
