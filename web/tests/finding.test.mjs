// Finding deals in "My properties": a page of fifty rows whatever the
// number of deals, a search of names and memos, the orders (name, a
// figure), a status per deal with its filter, and the trash, restored
// from; axe-core finds nothing in the list's controls.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { browserSession, openPage } from './browser.mjs';
import { keptRecords, putRecords } from './dealRecords.mjs';

const session = browserSession();
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// 120 deals that all read: deal k costs more with k; every third has
// "harbour" in its memo; the names sort in the reverse of their changes.
const HOUSE = { Edit3: '50', Edit5: '1000', Edit2: '5', Edit10: '100', Edit64: '100000', Edit65: '10', Edit66: '240', Edit1: '4' };
const DEALS = Array.from({ length: 120 }, (_, k) => ({
  id: `deal-${String(k).padStart(3, '0')}`, name: `Street ${String(119 - k).padStart(3, '0')}`, named: true,
  memo: k % 3 === 0 ? `by the Harbour, number ${k}` : `inland, number ${k}`, decimal: '.',
  cells: { ...HOUSE, Edit61: String(4 + (k % 40) / 10) }, hold: {}, changed: Date.UTC(2026, 11, 1) + k * 60000,
  created: Date.UTC(2026, 10, 1), rev: 1, status: 'considering',
}));

async function withDeals(records = DEALS) {
  const opened = await openPage(session.chromium.browser, `${session.server.origin}/`);
  await putRecords(opened.page, records);
  await opened.page.reload();
  await opened.page.waitForSelector('html[data-ready="true"]');
  await opened.page.waitForSelector('#deal-list [data-deal]');
  return opened;
}
const names = (page) => page.$$eval('#deal-list .deal-open', (buttons) => buttons.map((b) => b.textContent));
const count = (page) => page.textContent('#deal-count');
const settled = (page) => page.waitForTimeout(300);

describe('finding deals', () => {
  it('shows fifty rows a page, searches names and memos, and sorts by name and by a figure', async () => {
    const { context, page } = await withDeals();
    assert.equal((await names(page)).length, 50);
    assert.equal(await count(page), '120 properties kept; 1 to 50 of 120 shown.');
    assert.equal((await names(page))[0], 'Street 000');  // the last changed
    await page.click('#deal-next');
    await page.click('#deal-next');
    assert.equal(await count(page), '120 properties kept; 101 to 120 of 120 shown.');
    assert.equal(await page.locator('#deal-next').isDisabled(), true);

    await page.fill('#deal-search', 'harBOUR');
    assert.equal(await count(page), '120 properties kept; 40 match “harBOUR”.');
    assert.equal((await names(page)).length, 40);
    await page.fill('#deal-search', 'street 007');
    assert.deepEqual(await names(page), ['Street 007']);
    await page.fill('#deal-search', 'nothing like it');
    assert.deepEqual(await names(page), []);
    await page.fill('#deal-search', '');

    await page.selectOption('#deal-sort', 'name');
    assert.deepEqual(await names(page), Array.from({ length: 50 }, (_, k) => `Street ${String(k).padStart(3, '0')}`));
    // By price, once every deal's figures are worked out: the lowest first,
    // as the module writes each.
    await page.selectOption('#deal-sort', 'price');
    await page.waitForFunction(() => !document.getElementById('deal-count').textContent.includes('working out'), null, { timeout: 60000 });
    const prices = await page.$$eval('#deal-list [data-deal] .deal-figures div:first-child dd', (dds) => dds.map((dd) => dd.textContent));
    assert.equal(prices.length, 50);
    const values = prices.map(Number);
    assert.ok(values.every((v, k) => k === 0 || values[k - 1] <= v), prices.join(' '));
    await page.selectOption('#deal-sort', 'irr');
    await page.waitForFunction(() => !document.getElementById('deal-count').textContent.includes('working out'));
    const irrs = (await page.$$eval('#deal-list [data-deal] .deal-figures div:last-child dd', (dds) => dds.map((dd) => dd.textContent)));
    assert.ok(irrs.every((v, k) => k === 0 || v === '–' || Number(irrs[k - 1]) >= Number(v)), irrs.join(' '));
    await context.close();
  });

  it('keeps a status per deal and shows those of one status', async () => {
    const { context, page } = await withDeals(DEALS.slice(0, 10));
    const row = page.locator('#deal-list li', { has: page.locator('.deal-open', { hasText: 'Street 115' }) });
    await row.getByRole('combobox', { name: 'Status of Street 115' }).selectOption('offered');
    await settled(page);
    assert.equal((await keptRecords(page)).find((r) => r.id === 'deal-004').status, 'offered');
    await page.selectOption('#deal-filter', 'offered');
    assert.deepEqual(await names(page), ['Street 115']);
    assert.equal(await count(page), '10 properties kept, 1 offered.');
    await page.selectOption('#deal-filter', 'rejected');
    assert.deepEqual(await names(page), []);
    // Kept over a reload.
    await page.reload();
    await page.waitForSelector('#deal-list [data-deal]');
    await page.selectOption('#deal-filter', 'offered');
    assert.deepEqual(await names(page), ['Street 115']);
    await context.close();
  });

  it('moves a deleted deal to the trash, restores it from there, and keeps it there 30 days', async () => {
    const day = 86400000;
    const old = [{ ...DEALS[10], deleted: Date.now() - 31 * day }, { ...DEALS[11], deleted: Date.now() - 29 * day }];
    const { context, page } = await withDeals([...DEALS.slice(0, 5), ...old]);
    await settled(page);
    const ids = (await keptRecords(page)).map((r) => r.id);
    assert.equal(ids.includes('deal-010'), false, 'a month in the trash, then gone');
    assert.equal(ids.includes('deal-011'), true);
    const row = (name) => page.locator('#deal-list li', { has: page.locator('.deal-open', { hasText: name }) });
    await row('Street 117').getByRole('button', { name: 'Delete Street 117' }).click();
    await settled(page);
    assert.equal((await names(page)).includes('Street 117'), false);
    assert.equal(typeof (await keptRecords(page)).find((r) => r.id === 'deal-002').deleted, 'number');
    await page.selectOption('#deal-filter', 'trash');
    assert.deepEqual(await names(page), ['Street 117', 'Street 108']);
    assert.match(await count(page), /^The trash holds 2 properties, each restorable for 30 days/);
    // Still there after a reload, and restored from the trash.
    await page.reload();
    await page.waitForSelector('#deal-list [data-deal]');
    await page.selectOption('#deal-filter', 'trash');
    await row('Street 117').getByRole('button', { name: 'Restore Street 117' }).click();
    await settled(page);
    assert.deepEqual(await names(page), ['Street 108']);
    await page.selectOption('#deal-filter', '');
    assert.equal((await names(page)).includes('Street 117'), true);
    const back = (await keptRecords(page)).find((r) => r.id === 'deal-002');
    assert.equal(back.deleted, undefined);
    assert.deepEqual(back.cells, DEALS[2].cells);
    await context.close();
  });

  it('shows a deal deleted in another tab in this tab\'s trash, and backs it up', async () => {
    const { context, page } = await withDeals(DEALS.slice(0, 3));
    const other = await context.newPage();
    await other.goto(`${session.server.origin}/`);
    await other.waitForSelector('#deal-list [data-deal]');
    await other.locator('#deal-list li', { has: other.locator('.deal-open', { hasText: 'Street 118' }) })
      .getByRole('button', { name: 'Delete Street 118' }).click();
    await settled(page);
    await page.selectOption('#deal-filter', 'trash');
    assert.deepEqual(await names(page), ['Street 118']);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#backup-all')]);
    const { deals } = JSON.parse(readFileSync(await download.path(), 'utf8'));
    assert.equal(typeof deals.find((d) => d.id === 'deal-001').deleted, 'number');
    assert.equal(deals.length, 3);
    await context.close();
  });

  it('axe-core finds nothing in the list and its controls', async () => {
    const { context, page } = await withDeals(DEALS.slice(0, 60));
    await page.addScriptTag({ path: axePath });
    const results = await page.evaluate(() =>
      window.axe.run({ include: [['#Deals']] }, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    assert.deepEqual(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
    await context.close();
  });
});
