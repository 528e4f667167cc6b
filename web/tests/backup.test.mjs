// The backup of all deals: the file's shape checked on reading, with the
// page's words; restoring merges by id, the newer revision winning; in
// chromium, a backup restored into a fresh browser gives every deal back
// field by field (texts that do not read, both separators, the trash),
// and restoring into a browser that has the deals changes nothing.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { browserSession, openPage } from './browser.mjs';
import { byId, generatedDeals, keptRecords, putRecords } from './dealRecords.mjs';
import { FORMAT, VERSION, backupText, readBackup, restorePlan } from '../page/backup.js';

const known = {
  cells: new Set(Array.from({ length: 71 }, (_, i) => `Edit${i + 1}`)),
  hold: new Set(['price_paid', 'income_growth', 'expense_growth', 'value_growth', 'hold_years', 'selling_costs',
    'purchase_costs', 'extra_principal']),
};
const DEAL = { id: 'a', name: 'Elm', named: true, memo: 'm', decimal: '.', cells: { Edit3: '50' }, hold: {}, changed: 5, rev: 3, status: 'offered' };
const fileOf = (deals, more = {}) => JSON.stringify({ format: FORMAT, version: VERSION, deals, ...more });

describe('the backup file', () => {
  it('reads back what it writes, and says what is wrong with any other file', () => {
    const deals = generatedDeals(30);
    assert.deepEqual(readBackup(backupText(deals), known).deals.sort(byId), [...deals].sort(byId));
    const cases = [
      ['name,Edit3\nx,1\n', /^The file is not a backup of deals: it is not JSON, or not all of it \(a file cut short\?\)\. A CSV file of deals is read with Import CSV\.$/],
      [fileOf([DEAL]).slice(0, 60), /^The file is not a backup of deals: it is not JSON, or not all of it \(a file cut short\?\)\.$/],
      ['{"deals": []}', /not a backup of deals: it does not say "format": "brackwood-deals"\./],
      [fileOf([], { version: 2 }), /version 2 of the format, by a later version of this page; this page reads version 1\./],
      [fileOf([], { version: '1' }), /does not say which version/],
      [fileOf(undefined), /holds no list of deals/],
      [fileOf([{ ...DEAL, id: '' }]), /^Deal 1 \(“Elm”\) of the backup cannot be read: its id is missing or not a short text\. Nothing was restored\.$/],
      [fileOf([DEAL, { ...DEAL, cells: { Edit99: '1' } }]), /^Deal 2 \(“Elm”\) .*: its cells name “Edit99”, which this page does not have\./],
      [fileOf([{ ...DEAL, cells: { Edit3: 50 } }]), /its cells hold a value for “Edit3” that is not text/],
      [fileOf([{ ...DEAL, hold: { years: '5' } }]), /its hold-and-sell inputs name “years”/],
      [fileOf([{ ...DEAL, decimal: ';' }]), /its decimal separator is neither “\.” nor “,”/],
      [fileOf([{ ...DEAL, status: 'sold' }]), /its status is not one of considering, offered, bought, rejected/],
      [fileOf([{ ...DEAL, changed: '2026-01-01' }]), /its time of the last change is not a time/],
      [fileOf([{ ...DEAL, deleted: -1 }]), /the time it went to the trash is not a time/],
      [fileOf([{ ...DEAL, name: undefined }]), /^Deal 1 of the backup cannot be read: it has no “name”/],
      [fileOf([DEAL, 7]), /^Deal 2 of the backup is not a deal/],
      [fileOf([DEAL, { ...DEAL, name: 'Oak' }]), /^Deals 1 and 2 of the backup have the same id/],
    ];
    for (const [text, message] of cases) {
      const read = readBackup(text, known);
      assert.equal(read.deals, undefined, text);
      assert.match(read.error, message);
    }
    // A field a later page adds is kept as it is.
    assert.deepEqual(readBackup(fileOf([{ ...DEAL, photos: ['x'] }]), known).deals[0].photos, ['x']);
  });

  it('restores by id: the newer revision wins, nothing twice, nothing the file lacks touched', () => {
    const kept = new Map([['a', DEAL], ['b', { ...DEAL, id: 'b' }], ['c', { ...DEAL, id: 'c' }], ['d', { ...DEAL, id: 'd' }]]);
    const plan = restorePlan(kept, [
      { ...DEAL, id: 'new' },                               // not kept: added
      { ...DEAL },                                          // the same: left
      { ...DEAL, id: 'b', memo: 'later', rev: 4 },          // a later revision: updated
      { ...DEAL, id: 'c', memo: 'earlier', rev: 2, changed: 9 },  // an earlier one, changed later: left
      { ...DEAL, id: 'd', memo: 'same rev', changed: 6 },   // the same revision, changed later: updated
    ]);
    const ids = (entries) => entries.map(({ deal }) => deal.id);
    assert.deepEqual([ids(plan.added), ids(plan.updated), ids(plan.left)], [['new'], ['b', 'd'], ['a', 'c']]);
  });
});

describe('backup and restore in the page', () => {
  const session = browserSession();
  const origin = () => session.server.origin;

  async function backUp(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#backup-all')]);
    assert.match(download.suggestedFilename(), /^brackwood-deals-\d{4}-\d\d-\d\d\.json$/);
    return readFileSync(await download.path(), 'utf8');
  }
  async function restore(page, text) {
    await page.setInputFiles('#restore-backup', { name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(text) });
    await page.waitForSelector('#restore-preview:not([hidden])');
    return page.$$eval('#restore-preview .restore-lists > li', (items) =>
      Object.fromEntries(items.map((item) => [item.dataset.plan, Number.parseInt(item.textContent, 10)])));
  }
  const settled = (page) => page.waitForTimeout(300);

  it('gives every deal back, field by field, in a fresh browser; restoring again changes nothing', async () => {
    const deals = generatedDeals(40);
    assert.ok(deals.some((d) => d.deleted) && deals.some((d) => d.targets) && deals.some((d) => d.decimal === ',') &&
      deals.some((d) => d.decimal === '.'));
    const first = await openPage(session.chromium.browser, `${origin()}/`);
    await putRecords(first.page, deals);
    await first.page.reload();
    await first.page.waitForSelector('html[data-ready="true"]');
    const kept = (await keptRecords(first.page)).sort(byId);
    assert.deepEqual(kept, [...deals].sort(byId));
    const file = await backUp(first.page);
    assert.equal(JSON.parse(file).deals.length, 40);

    const fresh = await openPage(session.chromium.browser, `${origin()}/`);
    assert.deepEqual(await restore(fresh.page, file), { added: 40, updated: 0, left: 0 });
    assert.deepEqual(await keptRecords(fresh.page), [], 'nothing is written before Restore');
    await fresh.page.click('#restore-preview .restore-keep');
    await settled(fresh.page);
    assert.deepEqual((await keptRecords(fresh.page)).sort(byId), kept);
    const live = deals.filter((d) => d.deleted === undefined).length;
    assert.equal(await fresh.page.locator('#deal-count').textContent(), `${live} properties kept.`);
    await fresh.page.waitForSelector('#deal-persist:not([hidden])');  // lasting storage asked for, as for typed deals

    // Into browsers that have the deals: nothing to do, nothing written.
    for (const page of [fresh.page, first.page]) {
      assert.deepEqual(await restore(page, file), { added: 0, updated: 0, left: 40 });
      assert.equal(await page.locator('#restore-preview .restore-keep').isVisible(), false);
      await page.click('#restore-preview .restore-cancel');
      assert.deepEqual((await keptRecords(page)).sort(byId), kept);
    }

    // A later revision of one deal, an earlier one of another, a deal of
    // its own here: one updated, one left, none deleted.
    await fresh.page.fill('#Edit3', '77');
    await settled(fresh.page);
    const changed = JSON.parse(file);
    changed.deals[0] = { ...changed.deals[0], memo: 'newer', rev: changed.deals[0].rev + 1 };
    changed.deals[1] = { ...changed.deals[1], memo: 'older', rev: changed.deals[1].rev - 1 };
    assert.deepEqual(await restore(fresh.page, JSON.stringify(changed)), { added: 0, updated: 1, left: 39 });
    await fresh.page.click('#restore-preview .restore-keep');
    await settled(fresh.page);
    const after = await keptRecords(fresh.page);
    assert.equal(after.length, 41);
    assert.equal(after.find((r) => r.id === changed.deals[0].id).memo, 'newer');
    assert.equal(after.find((r) => r.id === changed.deals[1].id).memo, kept.find((r) => r.id === changed.deals[1].id).memo);
    assert.ok(after.some((r) => r.cells.Edit3 === '77' && !deals.some((d) => d.id === r.id)));
    await first.context.close();
    await fresh.context.close();
  });

  it('moves the open deal to the trash when the backup\'s newer version is there, and typing does not bring it back', async () => {
    const [open, other] = generatedDeals(8).filter((d) => d.deleted === undefined).slice(0, 2)
      .map((d, k) => ({ ...d, changed: Date.now() - k * 60000 }));
    const { context, page } = await openPage(session.chromium.browser, `${origin()}/`);
    await putRecords(page, [open, other]);
    await page.reload();
    await page.waitForSelector('#deal-list li.current');
    assert.equal(await page.getAttribute('#deal-list li.current', 'data-deal'), open.id);
    const binned = { ...open, rev: open.rev + 1, deleted: Date.now() };
    assert.deepEqual(await restore(page, fileOf([binned, other])), { added: 0, updated: 1, left: 1 });
    await page.click('#restore-preview .restore-keep');
    await page.waitForFunction((id) => document.querySelector('#deal-list li.current')?.dataset.deal === id, other.id);
    assert.match(await page.textContent('#Toast p'), /^“.+” is in the trash in the backup restored\.$/);
    await page.fill('#Memo1', 'typed after the restore');
    await settled(page);
    const kept = await keptRecords(page);
    assert.equal(kept.length, 2);
    assert.deepEqual(kept.find((r) => r.id === open.id), binned);
    assert.equal(kept.find((r) => r.id === other.id).memo, 'typed after the restore');
    await context.close();
  });

  it('says what is wrong with a file that is no backup, and writes nothing', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${origin()}/`);
    await page.fill('#Edit3', '50');
    await settled(page);
    const before = await keptRecords(page);
    await restore(page, 'name,Edit3\nx,1\n');
    assert.match(await page.textContent('#restore-preview .restore-summary'),
      /^backup\.json: The file is not a backup of deals: it is not JSON, .* A CSV file of deals is read with Import CSV\.$/);
    assert.equal(await page.locator('#restore-preview .restore-keep').isVisible(), false);
    assert.deepEqual(await keptRecords(page), before);
    await context.close();
  });
});
