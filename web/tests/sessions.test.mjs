// Each deal is one deal wherever it is opened: by its id in the address,
// after a reload, a Duplicate, a Reset and Back, and a link from another
// device; two tabs hold a deal through a Web Lock, and the next one takes
// it over when the holder closes or crashes; a delete or a rename in one
// tab holds in every other; a private window and a failing storage are
// said in the line at the top, and keeping starts again by itself; a
// profile kept by the page before deals had ids opens with every deal.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { browserSession, launchWithProfile, openPage } from './browser.mjs';

const session = browserSession();
const origin = () => session.server.origin;
const HOUSE = { Edit3: '50', Edit5: '1000', Edit2: '5', Edit10: '100', Edit61: '8', Edit64: '100000', Edit65: '10', Edit66: '240', Edit1: '4' };
const V1 = JSON.parse(readFileSync(new URL('data/deals-v1.json', import.meta.url), 'utf8'));

async function typeDeal(page, cells, memo) {
  for (const [id, text] of Object.entries(cells)) await page.fill(`#${id}`, text);
  if (memo !== undefined) await page.fill('#Memo1', memo);
}
const ready = (page) => page.waitForSelector('html[data-ready="true"]');
const settled = (page) => page.waitForTimeout(200);
async function newTab(context, url = `${origin()}/`) {
  const page = await context.newPage();
  page.on('pageerror', (error) => { throw error; });
  await page.goto(url);
  await ready(page);
  return page;
}

// What the origin's storage holds, read straight from IndexedDB: the deals
// not in the trash, and the ids in it.
function stored(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('brackwood');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const names = [...request.result.objectStoreNames];  // (a profile of the page before ids has no trash)
      const transaction = request.result.transaction(names);
      let deals = [];
      let trash = [];
      transaction.objectStore('deals').getAll().onsuccess = ({ target }) => { deals = target.result; };
      if (names.includes('trash')) transaction.objectStore('trash').getAllKeys().onsuccess = ({ target }) => { trash = target.result; };
      transaction.oncomplete = () => {
        request.result.close();
        resolve({ live: deals.filter((record) => !trash.includes(record.id)), trash });
      };
    };
  }));
}
const live = async (page) => (await stored(page)).live;
const rowOf = (page, name) => page.locator('#deal-list li', { has: page.locator('.deal-open', { hasText: name }) });
const openName = (page) => page.locator('#deal-list li.current .deal-open').textContent();

describe('a deal is its id', () => {
  it('after Duplicate and a reload, edits go into the copy', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${origin()}/`);
    await typeDeal(page, HOUSE, 'Elm Street');
    await settled(page);
    await rowOf(page, 'Elm Street').getByRole('button', { name: 'Duplicate' }).click();
    await page.waitForFunction(() => document.querySelectorAll('#deal-list [data-deal]').length === 2);
    await settled(page);
    await page.reload();
    await ready(page);
    await page.fill('#Edit64', '120000');
    await settled(page);
    const records = await live(page);
    assert.deepEqual(Object.fromEntries(records.map((r) => [r.name, r.cells.Edit64])), { 'Elm Street': '100000', 'Elm Street (copy)': '120000' });
    assert.equal(await openName(page), 'Elm Street (copy)');
    await context.close();
  });

  it('a reload right after the last key shows the last sheet and keeps no second deal', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${origin()}/`);
    await typeDeal(page, HOUSE, 'Elm');
    await settled(page);
    for (let run = 0; run < 4; ++run) {
      await page.focus('#Memo1');
      await page.keyboard.type(` ${run}a`);
      await page.waitForTimeout(20);  // well within the address's 150 ms
      await page.reload();
      await ready(page);
      assert.equal(await page.inputValue('#Memo1'), `Elm${Array.from({ length: run + 1 }, (_, k) => ` ${k}a`).join('')}`);
      assert.equal((await live(page)).length, 1);
    }
    await context.close();
  });

  it('Back after another tab changed the deal shows it as changed, and makes no second deal', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${origin()}/`);
    await typeDeal(page, HOUSE, 'shared');
    await settled(page);
    await page.goto(`${origin()}/favicon.svg`);
    const other = await newTab(context);
    assert.equal(await other.inputValue('#Memo1'), 'shared');
    await other.fill('#Edit3', '77');
    await settled(other);
    await page.goBack();
    await ready(page);
    await page.waitForFunction(() => document.getElementById('Edit3').value === '77');
    await settled(page);
    const records = await live(page);
    assert.equal(records.length, 1);
    assert.equal(records[0].cells.Edit3, '77');
    await context.close();
  });

  it('Reset then Back leaves the deal as it was, and no copy beside it', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${origin()}/`);
    await typeDeal(page, HOUSE, 'Elm');
    await settled(page);
    const before = await live(page);
    await page.click('#Main1');
    await page.click('#reset1');
    await page.waitForFunction(() => document.getElementById('Edit3').value === '');
    await settled(page);
    await page.goBack();
    await page.waitForFunction(() => document.getElementById('Edit67').value === '4487');
    await settled(page);
    const after = await live(page);
    assert.equal(after.length, 1);
    assert.deepEqual([after[0].id, after[0].cells, after[0].memo], [before[0].id, HOUSE, 'Elm']);
    // and Forward again is the same deal, as kept
    await page.goForward();
    await page.waitForTimeout(100);
    assert.equal((await live(page)).length, 1);
    await context.close();
  });

  it('a link from another device opens as a deal of its own under its id, and the same link again as that deal', async () => {
    const id = randomUUID();
    const link = `${origin()}/#deal=${id}&Edit3=70&Edit5=900&Memo1=from+elsewhere`;
    const { context, page } = await openPage(session.chromium.browser, link);
    await settled(page);
    let records = await live(page);
    assert.deepEqual(records.map((r) => [r.id, r.cells, r.memo]), [[id, { Edit3: '70', Edit5: '900' }, 'from elsewhere']]);
    await page.fill('#Edit5', '950');
    await settled(page);
    const again = await newTab(context, link);
    assert.equal(await again.inputValue('#Edit5'), '950');  // the deal as kept, not the link's older text
    await settled(again);
    records = await live(again);
    assert.equal(records.length, 1);
    assert.equal(records[0].id, id);
    // The link's own texts are on offer, as a property of their own.
    assert.match(await again.locator('#Toast p').textContent(), /^This link holds other texts than “from elsewhere” as kept here/);
    await again.click('#Toast button');
    await again.waitForFunction(() => document.getElementById('Edit5').value === '900');
    await settled(again);
    assert.deepEqual((await live(again)).map((r) => r.name).sort(), ['from elsewhere', 'from elsewhere (from a link)']);
    await again.close();
    // The tab that opened the link first shows the deal as kept, and says nothing.
    await page.reload();
    await ready(page);
    assert.equal(await page.inputValue('#Edit5'), '950');
    assert.equal(await page.locator('#Toast p').textContent(), '');
    await settled(page);
    assert.equal((await live(page)).length, 2);
    // Without an id (a link from before deals had one): a deal of its own,
    // whose address then carries its id.
    await page.goto(`${origin()}/#Edit3=60&Memo1=old+link`);
    await page.waitForFunction(() => /^#deal=[0-9a-f-]{36}&Edit3=60/.test(location.hash));
    await settled(page);
    assert.equal((await live(page)).length, 3);
    await context.close();
  });
});

describe('tabs through locks', () => {
  const ends = {
    closed: (page) => page.close(),
    crashed: async (page) => {
      const cdp = await page.context().newCDPSession(page);
      page.removeAllListeners('pageerror');
      const crashed = page.waitForEvent('crash');
      cdp.send('Page.crash').catch(() => {});  // answered only when the browser closes
      await crashed;
    },
  };
  for (const [how, end] of Object.entries(ends)) {
    it(`when the tab that holds the deal is ${how}, the next one takes it over by itself`, async () => {
      const { context, page: first } = await openPage(session.chromium.browser, `${origin()}/`);
      await typeDeal(first, HOUSE, 'shared');
      await settled(first);
      const second = await newTab(context);
      await second.waitForSelector('#deal-lock:not([hidden])');
      await end(first);
      await second.waitForSelector('#deal-lock', { state: 'hidden' });
      await second.fill('#Edit3', '61');
      await second.focus('#Memo1');
      await second.keyboard.type(' kept');
      assert.equal(await second.inputValue('#Memo1'), 'shared kept');
      await settled(second);
      const records = await live(second);
      assert.deepEqual(records.map((r) => [r.cells.Edit3, r.memo]), [['61', 'shared kept']]);
      await context.close();
    });
  }

  it('a delete in one tab holds: the other tab moves on at once, and its next key brings nothing back', async () => {
    const { context, page: first } = await openPage(session.chromium.browser, `${origin()}/`);
    await typeDeal(first, HOUSE, 'Alpha');
    await first.click('#deal-new');
    await typeDeal(first, { Edit3: '20' }, 'Beta');
    await settled(first);
    await rowOf(first, 'Alpha').locator('.deal-open').click();
    const second = await newTab(context);
    assert.equal(await second.inputValue('#Memo1'), 'Beta');
    await rowOf(second, 'Alpha').getByRole('button', { name: 'Delete' }).click();
    await first.fill('#Edit5', '1100').catch(() => {});  // a key in the same moment
    await first.waitForFunction(() => document.getElementById('Memo1').value !== 'Alpha');
    await first.waitForFunction(() => ![...document.querySelectorAll('#deal-list .deal-open')].some((b) => b.textContent === 'Alpha'));
    await first.fill('#Edit3', '25').catch(() => {});
    await settled(first);
    const { live: kept, trash } = await stored(first);
    assert.deepEqual(kept.map((r) => r.memo), ['Beta']);
    assert.equal(trash.length, 1);
    // Without a key in between, the tab says so, and can bring it back.
    await first.click('#deal-new');
    await typeDeal(first, { Edit3: '30' }, 'Gamma');
    await second.waitForSelector('#deal-list .deal-open:text-is("Gamma")');
    await rowOf(second, 'Gamma').getByRole('button', { name: 'Delete' }).click();
    await first.waitForFunction(() => /“Gamma” was deleted in another tab/.test(document.querySelector('#Toast p').textContent));
    await first.click('#Toast button');
    await first.waitForFunction(() => document.getElementById('Memo1').value === 'Gamma');
    await second.waitForSelector('#deal-list .deal-open:text-is("Gamma")');
    await context.close();
  });

  it('a rename in another tab shows at once, and the holding tab\'s next key keeps it', async () => {
    const { context, page: first } = await openPage(session.chromium.browser, `${origin()}/`);
    await typeDeal(first, HOUSE, 'Alpha');
    await settled(first);
    const second = await newTab(context);
    await second.waitForSelector('#deal-lock:not([hidden])');
    await rowOf(second, 'Alpha').getByRole('button', { name: 'Rename' }).click();
    await second.keyboard.press('Control+A');
    await second.keyboard.type('Elm Street');
    await second.keyboard.press('Enter');
    await first.waitForSelector('#deal-list .deal-open:text-is("Elm Street")');
    assert.equal(await first.locator('#deal-lock').isVisible(), false);
    await first.fill('#Edit3', '55');
    await settled(first);
    const records = await live(first);
    assert.deepEqual(records.map((r) => [r.name, r.cells.Edit3]), [['Elm Street', '55']]);
    await second.waitForFunction(() => document.getElementById('Edit3').value === '55');
    await context.close();
  });
});

describe('storage that lasts', () => {
  it('says so in a private window, and not in a profile, where it asks to keep storage once a second deal is kept', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${origin()}/`);
    await page.waitForSelector('#deal-storage:not([hidden])');
    assert.match(await page.textContent('#deal-storage'), /^This is a private window: the properties you type here are kept only until it closes/);
    assert.equal(await page.locator('#Deals.not-kept').count(), 0);  // the deals are kept while it is open
    await context.close();

    const profile = mkdtempSync(join(tmpdir(), 'brackwood-profile-'));
    const kept = await launchWithProfile(profile);
    try {
      const tab = kept.pages()[0] ?? await kept.newPage();
      await tab.goto(`${origin()}/`);
      await ready(tab);
      await typeDeal(tab, HOUSE, 'first');
      await settled(tab);
      assert.equal(await tab.locator('#deal-storage').isVisible(), false);
      assert.equal(await tab.locator('#deal-persist').isVisible(), false);
      await tab.click('#deal-new');
      await typeDeal(tab, { Edit3: '20' }, 'second');
      await tab.waitForSelector('#deal-persist:not([hidden])');
      assert.match(await tab.textContent('#deal-persist'), /^The browser (keeps these properties even|has not granted lasting storage)/);
    } finally {
      await kept.close();
      rmSync(profile, { recursive: true, force: true });
    }
    // A quota far too small for a real profile (as a private window gets
    // in other browsers) is said as a private window is.
    const small = await session.chromium.browser.newContext();
    await small.addInitScript(() => {
      StorageManager.prototype.estimate = () => Promise.resolve({ quota: 50 * 1024 * 1024, usage: 0, usageDetails: {} });
    });
    const tab = await newTab(small);
    await tab.waitForSelector('#deal-storage:not([hidden])');
    assert.match(await tab.textContent('#deal-storage'), /private window/);
    await small.close();
  });

  it('after a full disk, keeps again at the next edit and says so, with every text typed meanwhile', async () => {
    const context = await session.chromium.browser.newContext();
    await context.addInitScript(() => {
      window.diskFull = false;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function full(...args) {
        if (window.diskFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return put.apply(this, args);
      };
    });
    const page = await newTab(context);
    await typeDeal(page, HOUSE, 'Elm');
    await settled(page);
    await page.evaluate(() => { window.diskFull = true; });
    await page.fill('#Edit3', '60');
    await page.fill('#Memo1', 'Elm, while full');
    await page.waitForFunction(() => /^The storage on this device is full/.test(document.getElementById('deal-storage').textContent));
    await page.evaluate(() => { window.diskFull = false; });
    await page.fill('#Edit5', '1200');
    await page.waitForFunction(() => /^Your properties are kept again/.test(document.getElementById('deal-storage').textContent));
    await settled(page);
    const records = await live(page);
    assert.deepEqual(records.map((r) => [r.cells.Edit3, r.cells.Edit5, r.memo]), [['60', '1200', 'Elm, while full']]);
    await context.close();
  });
});

describe('the trash', () => {
  it('keeps a deleted deal whole for 30 days, restorable, then lets it go', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${origin()}/`);
    await typeDeal(page, HOUSE, 'Elm');
    await page.click('#deal-new');
    await typeDeal(page, { Edit3: '20' }, 'Oak');
    await page.click('#deal-new');
    await typeDeal(page, { Edit3: '30' }, 'Ash');
    await settled(page);
    for (const name of ['Elm', 'Oak']) await rowOf(page, name).getByRole('button', { name: 'Delete' }).click();
    await settled(page);
    const { live: left, trash } = await stored(page);
    assert.deepEqual([left.map((r) => r.memo), trash.length], [['Ash'], 2]);
    // Elm deleted 31 days ago, Oak 29.
    const day = 24 * 60 * 60 * 1000;
    const ids = Object.fromEntries((await page.evaluate(() => new Promise((resolve) => {
      indexedDB.open('brackwood').onsuccess = ({ target }) => {
        target.result.transaction('deals').objectStore('deals').getAll().onsuccess = (e) => { target.result.close(); resolve(e.target.result); };
      };
    }))).map((r) => [r.memo, r.id]));
    await page.evaluate(([elm, oak, now]) => new Promise((resolve) => {
      indexedDB.open('brackwood').onsuccess = ({ target }) => {
        const write = target.result.transaction('trash', 'readwrite');
        write.objectStore('trash').put({ id: elm, deleted: now - 31 * 24 * 60 * 60 * 1000 });
        write.objectStore('trash').put({ id: oak, deleted: now - 29 * 24 * 60 * 60 * 1000 });
        write.oncomplete = () => { target.result.close(); resolve(); };
      };
    }), [ids.Elm, ids.Oak, Date.now()]);
    await page.reload();
    await ready(page);
    const after = await page.evaluate(() => new Promise((resolve) => {
      indexedDB.open('brackwood').onsuccess = ({ target }) => {
        const read = target.result.transaction(['deals', 'trash']);
        const out = {};
        read.objectStore('deals').getAllKeys().onsuccess = (e) => { out.deals = e.target.result; };
        read.objectStore('trash').getAll().onsuccess = (e) => { out.trash = e.target.result; };
        read.oncomplete = () => { target.result.close(); resolve(out); };
      };
    }));
    assert.deepEqual([after.deals.includes(ids.Elm), after.deals.includes(ids.Oak)], [false, true]);
    assert.deepEqual(after.trash.map((marker) => marker.id), [ids.Oak]);
    assert.ok(Date.now() - after.trash[0].deleted > 28 * day);
    // Oak is kept whole, to be restored (Undo and "Restore it" restore so).
    assert.deepEqual(await page.evaluate((id) => new Promise((resolve) => {
      indexedDB.open('brackwood').onsuccess = ({ target }) => {
        target.result.transaction('deals').objectStore('deals').get(id).onsuccess = (e) => { target.result.close(); resolve([e.target.result.memo, e.target.result.cells]); };
      };
    }), ids.Oak), ['Oak', { Edit3: '20' }]);
    await context.close();
  });
});

describe('the records of the page before ids', () => {
  it('opens a profile the page kept before, every deal upgraded as it was', async () => {
    const context = await session.chromium.browser.newContext();
    const page = await context.newPage();
    // The deals as the page before kept them (tests/data/deals-v1.json, read
    // from its storage), written as it wrote them.
    await page.goto(`${origin()}/favicon.svg`);
    await page.evaluate((records) => new Promise((resolve, reject) => {
      const open = indexedDB.open('brackwood', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('deals', { keyPath: 'id' });
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const write = open.result.transaction('deals', 'readwrite');
        for (const record of records) write.objectStore('deals').put(record);
        write.oncomplete = () => { open.result.close(); resolve(); };
      };
    }), V1);
    await page.goto(`${origin()}/`);
    await ready(page);
    const records = await live(page);
    const fields = ({ name, named, changed, decimal, cells, hold, memo }) => ({ name, named, changed, decimal, cells, hold, memo });
    const byChanged = (a, b) => a.changed - b.changed;
    assert.deepEqual(records.map(fields).sort(byChanged), V1.map(fields).sort(byChanged));
    for (const record of records) {
      assert.match(record.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      assert.deepEqual([record.rev, record.created, record.status], [1, record.changed, 'considering']);
      assert.equal(record.times.memo, record.changed);
    }
    // The newest opens, by its new id, and each one with its own separator.
    const newest = records.sort(byChanged).at(-1);
    assert.ok(page.url().includes(`#deal=${newest.id}&`), page.url());
    assert.equal(await page.inputValue('#Edit61'), '7,5');
    await rowOf(page, 'Oak Road, corner shop').locator('.deal-open').click();
    assert.equal(await page.inputValue('#Edit65'), '=2+3');
    assert.deepEqual(await page.$$eval('#deal-list .deal-open', (b) => b.map((e) => e.textContent).sort()),
      ['Elm Street, four flats', 'Komma', 'Oak Road, corner shop']);
    await context.close();
  });
});
