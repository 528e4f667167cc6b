// Kept deals: every edit is in the browser's storage and back after a
// reload and after the browser is closed and started again; failing storage
// says so and loses nothing in the tab; two tabs on one deal never write
// over each other; a link opens a deal of its own; the list duplicates,
// deletes and undoes; the comparison shows each deal's own figures, best
// marked, on one printed page; axe-core finds nothing in the list or the
// comparison.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';
import { browserSession, fieldTexts, openPage, replayProgram, site } from './browser.mjs';

const session = browserSession();
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const chromiumPath = process.env.BRACKWOOD_CHROMIUM ?? '/usr/bin/chromium';
const batchProgram = join(dirname(replayProgram), 'worksheet-batch');

// A four-unit house bought at a cap rate of 8 %, 100000 down, the rest lent at 10 %.
const HOUSE = { Edit3: '50', Edit5: '1000', Edit2: '5', Edit10: '100', Edit61: '8', Edit64: '100000', Edit65: '10', Edit66: '240', Edit1: '4' };
const HOLD = { income_growth: '2', value_growth: '1.5', hold_years: '12', selling_costs: '6', extra_principal: '50' };

async function typeDeal(page, cells, hold = {}, memo = null) {
  for (const [id, text] of Object.entries(cells)) await page.fill(`#${id}`, text);
  for (const [id, text] of Object.entries(hold)) await page.fill(`#${id}`, text);
  if (memo !== null) await page.fill('#Memo1', memo);
}

// What the page shows of a deal: the cells open to typing (typed, or the
// program's text in an open result), the hold's inputs, the memo.
function sheetShown(page) {
  return page.evaluate(() => ({
    cells: Object.fromEntries([...document.querySelectorAll('input[data-cell]')].filter((e) => !e.readOnly && e.value).map((e) => [e.id, e.value])),
    hold: Object.fromEntries([...document.querySelectorAll('.hold-input input')].filter((e) => e.value).map((e) => [e.id, e.value])),
    memo: document.getElementById('Memo1').value,
  }));
}

// The deals kept in the origin's storage, read straight from IndexedDB:
// those not in the trash.
function keptRecords(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('brackwood');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const transaction = request.result.transaction(['deals', 'trash']);
      let deals = [];
      transaction.objectStore('deals').getAll().onsuccess = ({ target }) => { deals = target.result; };
      transaction.objectStore('trash').getAllKeys().onsuccess = ({ target }) => {
        const trashed = new Set(target.result);
        deals = deals.filter((record) => !trashed.has(record.id));
      };
      transaction.oncomplete = () => { request.result.close(); resolve(deals); };
    };
  }));
}

const listIds = (page) => page.$$eval('#deal-list [data-deal]', (rows) => rows.map((row) => row.dataset.deal));
const rowOf = (page, name) => page.locator('#deal-list li', { has: page.locator('.deal-open', { hasText: name }) });
const holdFigure = (page, field) => page.locator(`#hold-summary [data-field="${field}"]`).textContent();
// A write is kept once its transaction commits, a moment after the event.
const settled = (page) => page.waitForTimeout(200);

describe('kept deals', () => {
  it('keeps every cell, the memo and the hold\'s inputs over a reload and a restart of the browser', async () => {
    const profile = mkdtempSync(join(tmpdir(), 'brackwood-profile-'));
    const start = () => chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath, headless: true, args: ['--no-sandbox', '--disable-gpu'],
    });
    try {
      let context = await start();
      let page = context.pages()[0] ?? await context.newPage();
      await page.goto(`${session.server.origin}/`);
      await page.waitForSelector('html[data-ready="true"]');
      await typeDeal(page, HOUSE, HOLD, 'Elm Street, four flats');
      const typed = await sheetShown(page);
      const irr = await holdFigure(page, 'irr');
      await settled(page);
      await page.reload();
      await page.waitForSelector('html[data-ready="true"]');
      assert.deepEqual(await sheetShown(page), typed);
      // Then without the address: the browser closed and started again, the
      // site opened by its bare address.
      await context.close();
      context = await start();
      page = context.pages()[0] ?? await context.newPage();
      await page.goto(`${session.server.origin}/`);
      await page.waitForSelector('html[data-ready="true"]');
      assert.deepEqual(await sheetShown(page), typed);
      await page.waitForSelector('#hold-summary [data-field="irr"]:not(:empty)');
      assert.equal(await holdFigure(page, 'irr'), irr);
      assert.equal((await listIds(page)).length, 1);
      await page.waitForFunction(() => document.querySelector('#deal-list dd').textContent !== '…');
      assert.deepEqual(await page.$$eval('#deal-list [data-deal] dd', (dds) => dds.map((dd) => dd.textContent)),
        [await page.inputValue('#Edit62'), await page.locator('#hold-table tr[data-year="1"] [data-field="cash_flow"]').textContent(), irr]);
      await context.close();
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  });

  it('opens a link as a deal of its own, and the same link again as that deal', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeDeal(page, HOUSE, {}, 'kept one');
    await settled(page);
    await page.goto(`${session.server.origin}/#Edit3=70&Edit5=900&Memo1=from+a+link`);
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.inputValue('#Edit3'), '70');
    await settled(page);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await settled(page);
    const records = await keptRecords(page);
    assert.equal(records.length, 2);
    const old = records.find((r) => r.memo === 'kept one');
    assert.deepEqual({ cells: old.cells, hold: old.hold }, { cells: HOUSE, hold: {} });
    assert.deepEqual(records.find((r) => r.memo === 'from a link').cells, { Edit3: '70', Edit5: '900' });
    await context.close();
  });

  it('keeps deals from brackwood.html opened from disk', async () => {
    const context = await session.chromium.browser.newContext();
    const page = await context.newPage();
    const address = `file://${join(site, 'brackwood.html')}`;
    await page.goto(address);
    await page.waitForSelector('html[data-ready="true"]');
    await typeDeal(page, { Edit3: '50' }, {}, 'from disk');
    await settled(page);
    await page.goto(address);
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.inputValue('#Memo1'), 'from disk');
    assert.equal((await listIds(page)).length, 1);
    // (This context is a private one, which the line at the top says.)
    await page.waitForSelector('#deal-storage:not([hidden])');
    assert.match(await page.textContent('#deal-storage'), /private window/);
    await context.close();
  });

  // Each failure, what the line at the top says of it, and the page.
  const denied = () => {
    IDBFactory.prototype.open = () => { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
  };
  const failures = {
    'IndexedDB throwing': [denied, /^The browser's settings \(or an extension\) block storage for this page/],
    'a quota error': [() => {
      IDBObjectStore.prototype.put = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    }, /^The storage on this device is full/],
    'storage refused to a page from disk': [denied, /^The browser keeps nothing for a page opened from disk/, true],
  };
  for (const [name, [stub, line, fromDisk]] of Object.entries(failures)) {
    it(`says once that nothing is kept, and keeps working from the link, with ${name}`, async () => {
      const context = await session.chromium.browser.newContext();
      await context.addInitScript(stub);
      const page = await context.newPage();
      await page.goto(fromDisk ? `file://${join(site, 'brackwood.html')}` : `${session.server.origin}/`);
      await page.waitForSelector('html[data-ready="true"]');
      await typeDeal(page, HOUSE, HOLD, 'not kept');
      await page.waitForSelector('#deal-storage:not([hidden])');
      const said = await page.textContent('#deal-storage');
      assert.match(said, line);
      assert.doesNotMatch(said, /denied permission|quota has been exceeded|does not let/);
      assert.equal(await page.locator('.deal-banner[role="alert"]:not([hidden])').count(), 1);
      // Nothing shows as kept, and everything typed is in the tab and its address.
      assert.equal(await page.locator('#deal-list').isVisible(), false);
      const typed = await sheetShown(page);
      assert.equal(typed.memo, 'not kept');
      await page.waitForFunction(() => location.hash.includes('Memo1=not+kept'));
      const address = page.url();
      const other = await context.newPage();
      await other.goto(address);
      await other.waitForSelector('html[data-ready="true"]');
      assert.deepEqual(await sheetShown(other), typed);
      await context.close();
    });
  }
});

describe('two tabs on one deal', () => {
  it('shows the second read-only, in step with the first, until it takes over', async () => {
    const { context, page: first } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeDeal(first, HOUSE, {}, 'shared');
    await settled(first);
    const second = await context.newPage();
    await second.goto(`${session.server.origin}/`);
    await second.waitForSelector('html[data-ready="true"]');
    await second.waitForSelector('#deal-lock:not([hidden])');
    assert.equal(await second.inputValue('#Edit3'), '50');
    // Typing in the second tab changes nothing; the first one's edits show.
    await second.locator('#Edit3').press('9');
    assert.equal(await second.inputValue('#Edit3'), '50');
    await first.fill('#Edit3', '55');
    await second.waitForFunction(() => document.getElementById('Edit3').value === '55');
    // Taken over: now the first tab only shows, and the second one's edit is kept.
    await second.click('#deal-lock button');
    await first.waitForSelector('#deal-lock:not([hidden])');
    await second.fill('#Edit3', '60');
    await first.waitForFunction(() => document.getElementById('Edit3').value === '60');
    await settled(second);
    const records = await keptRecords(second);
    assert.equal(records.length, 1);
    assert.equal(records[0].cells.Edit3, '60');
    await context.close();
  });
});

describe('my properties', () => {
  it('duplicates, renames, deletes and undoes, from the keyboard', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeDeal(page, HOUSE, {}, 'Elm Street');
    await settled(page);
    await rowOf(page, 'Elm Street').getByRole('button', { name: 'Duplicate' }).press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('#deal-list [data-deal]').length === 2);
    assert.equal(await page.locator('#deal-list li.current .deal-open').textContent(), 'Elm Street (copy)');
    // The copy is a deal of its own: 20 % down in place of 100000.
    await page.fill('#Edit64', '120000');
    await settled(page);
    let records = await keptRecords(page);
    assert.deepEqual(records.map((r) => r.cells.Edit64).sort(), ['100000', '120000']);

    await rowOf(page, 'Elm Street (copy)').getByRole('button', { name: 'Rename' }).click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('More down');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#deal-list .deal-open:text-is("More down")');

    await rowOf(page, 'More down').getByRole('button', { name: 'Delete' }).click();
    await page.waitForFunction(() => document.querySelectorAll('#deal-list [data-deal]').length === 1);
    // The open deal was deleted: the other one is open now.
    assert.equal(await page.inputValue('#Edit64'), '100000');
    await settled(page);
    assert.equal((await keptRecords(page)).filter((r) => r.deleted === undefined).length, 1);  // the other in the trash
    await page.click('#deal-undo button');
    await page.waitForFunction(() => document.querySelectorAll('#deal-list [data-deal]').length === 2);
    await settled(page);
    records = await keptRecords(page);
    assert.deepEqual(records.map((r) => r.name).sort(), ['Elm Street', 'More down']);

    // A new deal is kept from its first edit on.
    await page.click('#deal-new');
    assert.deepEqual(await sheetShown(page), { cells: {}, hold: {}, memo: '' });
    assert.equal((await listIds(page)).length, 2);
    await page.fill('#Edit3', '70');
    await page.waitForFunction(() => document.querySelectorAll('#deal-list [data-deal]').length === 3);
    assert.equal(await page.locator('#deal-list li.current .deal-open').textContent(), 'Untitled property');
    await context.close();
  });

  it('works each deal\'s figures out with the decimal separator it was typed with (de-DE)', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`, { locale: 'de-DE' });
    await typeDeal(page, { ...HOUSE, Edit61: '7,5', Edit65: '4,25' }, { value_growth: '1,5' }, 'Komma');
    await page.waitForSelector('#hold-summary [data-field="irr"]:not(:empty)');
    const irr = await holdFigure(page, 'irr');
    assert.notEqual(irr, '–');
    await settled(page);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await page.waitForFunction(() => ![...document.querySelectorAll('#deal-list dd')].some((dd) => dd.textContent === '…'));
    assert.deepEqual(await page.$$eval('#deal-list [data-deal] dd', (dds) => dds.map((dd) => dd.textContent)),
      [await page.inputValue('#Edit62'), await page.locator('#hold-table tr[data-year="1"] [data-field="cash_flow"]').textContent(), irr]);
    assert.equal((await keptRecords(page))[0].decimal, ',');
    await context.close();
  });

  it('fits a phone: no sideways scrolling with the list and a comparison shown', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`, { viewport: { width: 360, height: 740 } });
    for (const memo of ['A terraced house with a rather long description of its garden', 'Flat']) {
      await page.click('#deal-new');
      await typeDeal(page, HOUSE, {}, memo);
    }
    await settled(page);
    for (const box of await page.locator('.deal-choose').all()) await box.check();
    await page.click('#deal-compare');
    await page.waitForFunction(() => ![...document.querySelectorAll('#deal-list dd')].some((dd) => dd.textContent === '…'));
    assert.deepEqual(await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]), [360, 360]);
    await context.close();
  });

  it('compares deals with each one\'s own figures, the best marked, on one printed page; axe-core finds nothing', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    const deals = [
      ['Ten percent', { ...HOUSE }, {}],
      ['Cheaper loan', { ...HOUSE, Edit65: '6' }, { hold_years: '15' }],
      ['Dearer', { ...HOUSE, Edit61: '6.5' }, { value_growth: '3' }],
    ];
    const own = {};
    for (const [memo, cells, hold] of deals) {
      await page.click('#deal-new');
      await typeDeal(page, cells, hold, memo);
      await page.waitForSelector('#whatif-chart:not([aria-busy])', { state: 'attached' });
      own[memo] = {
        price: await page.inputValue('#Edit62'),
        irr: await holdFigure(page, 'irr'),
        payment: await holdFigure(page, 'payment'),
        cash_flow: await page.locator('#hold-table tr[data-year="1"] [data-field="cash_flow"]').textContent(),
      };
    }
    await settled(page);
    for (const [memo] of deals) await rowOf(page, memo).locator('.deal-choose').check();
    await page.click('#deal-compare');
    const table = await page.$$eval('#compare-table tr', (rows) => rows.map((row) => [...row.cells].map((c) => c.textContent)));
    const names = table[0].slice(1);
    const row = (label) => table.find((cells) => cells[0].startsWith(label)).slice(1);
    for (const [label, key] of [['Price', 'price'], ['IRR over the hold', 'irr'], ['Loan payment', 'payment'], ['Cash flow, year 1', 'cash_flow']]) {
      assert.deepEqual(row(label).map((text) => text.replace(' ★ (best)', '')), names.map((name) => own[name][key]), label);
    }
    assert.match(table.find((cells) => cells[0].startsWith('Price'))[0], /best: the lowest/);
    const best = (label) => names.filter((name, k) => row(label)[k].endsWith('★ (best)')).sort();
    assert.deepEqual(best('Price'), ['Cheaper loan', 'Ten percent']);  // a tie marks both
    assert.deepEqual(best('Loan payment'), ['Cheaper loan']);
    const irrs = row('IRR over the hold').map((text) => Number(text.replace(' ★ (best)', '')));
    assert.deepEqual(best('IRR over the hold'), [names[irrs.indexOf(Math.max(...irrs))]]);

    await page.addScriptTag({ path: axePath });
    const results = await page.evaluate(() =>
      window.axe.run({ include: [['#Deals']] }, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    assert.deepEqual(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);

    await page.evaluate(() => document.documentElement.classList.add('print-compare'));
    const pdf = (await page.pdf({ format: 'A4' })).toString('latin1');
    assert.equal(pdf.match(/\/Type\s*\/Page[^s]/g).length, 1);
    await context.close();
  });
});

// RFC 4180 CSV, as worksheet-batch writes it: rows of fields.
function parseCsv(text, delimiter = ',') {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; ++i; } else if (c === '"') quoted = false; else field += c;
    } else if (c === '"') quoted = true;
    else if (c === delimiter) { row.push(field); field = ''; } else if (c === '\n') { row.push(field); rows.push(row); row = []; field = ''; } else if (c !== '\r') field += c;
  }
  if (field !== '' || row.length) { row.push(field); rows.push(row); }
  const [header, ...body] = rows;
  return body.map((cells) => Object.fromEntries(header.map((name, k) => [name, cells[k]])));
}

const SUMMARY = ['payment', 'irr', 'total_profit', 'equity_multiple', 'payoff_month', 'total_interest', 'cap_rate', 'debt_cover', 'loan_to_value', 'break_even_occupancy', 'rent_multiplier'];

// What a deal's file shows in the page: the 71 texts and the hold's summary.
async function pageFigures(page) {
  await page.waitForSelector('#Hold:not([aria-busy])', { state: 'attached' });
  const summary = await page.evaluate((keys) => Object.fromEntries(keys.map((key) => {
    const text = document.querySelector(`#hold-summary [data-field="${key}"]`).textContent;
    return [key, text === '–' ? '' : text];
  })), SUMMARY);
  const last = await page.locator('#hold-table tbody tr').last().locator('[data-field="cash_to_receive"]').textContent();
  return { fields: await fieldTexts(page), summary: { ...summary, cash_to_receive: last === '–' ? '' : last } };
}

// A file chosen in #import-csv, then its preview.
async function importFile(page, name, contents) {
  await page.setInputFiles('#import-csv', { name, mimeType: 'text/csv', buffer: Buffer.from(contents) });
  await page.waitForSelector('#import-preview:not([hidden])');
  return page.textContent('#import-preview .import-summary');
}

const plain = (record) => ({ name: record.name, cells: record.cells, hold: record.hold, memo: record.memo });
const byName = (a, b) => a.name.localeCompare(b.name);

describe('CSV', () => {
  const DEALS = [
    ['Mill Lane, 14 "the blue door"\nsecond line of the memo', HOUSE, HOLD, null],
    ['Quay Street', { ...HOUSE, Edit65: '6.25', Edit66: '360', Edit57: '1200' }, { price_paid: '590000', hold_years: '30', purchase_costs: '8000' }, 'Quay St, sea view'],
    ['Settle bakery', { ...HOUSE, Edit1: '2', Edit64: '250000', Edit65: '0' }, {}, null],
  ];

  async function keepDeals(page) {
    for (const [memo, cells, hold, name] of DEALS) {
      await page.click('#deal-new');
      await typeDeal(page, cells, hold, memo);
      if (name) {
        await page.locator('#deal-list li.current').getByRole('button', { name: 'Rename' }).click();
        await page.keyboard.press('Control+A');
        await page.keyboard.type(name);
        await page.keyboard.press('Enter');
      }
    }
    await settled(page);
  }

  it('exports the kept deals: worksheet-batch reads the file to the page\'s figures, and importing it gives the same deals', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'brackwood-deals-'));
    try {
      const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`);
      await keepDeals(page);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-csv')]);
      const file = join(folder, 'deals.csv');
      await download.saveAs(file);
      const rows = parseCsv(execFileSync(batchProgram, ['--analysis', '--cell-names', '--quiet', file], { stdio: ['ignore', 'pipe', 'ignore'] }).toString());
      const names = await page.$$eval('#deal-list .deal-open', (buttons) => buttons.map((b) => b.textContent));
      assert.equal(rows.length, names.length);
      for (const [k, name] of names.entries()) {
        await page.locator('#deal-list .deal-open').nth(k).click();
        const shown = await pageFigures(page);
        const row = rows[k];
        assert.deepEqual(Array.from({ length: 71 }, (_, i) => row[`Edit${i + 1}`]), shown.fields, name);
        for (const [key, text] of Object.entries(shown.summary)) assert.equal(row[key], text, `${name}: ${key}`);
      }
      const kept = (await keptRecords(page)).map(plain).sort(byName);
      await context.close();

      // Into a browser that keeps nothing yet: the same deals.
      const fresh = await openPage(session.chromium.browser, `${session.server.origin}/`);
      const summary = await importFile(fresh.page, 'deals.csv', readFileSync(file));
      assert.match(summary, /3 properties to import/);
      assert.equal((await keptRecords(fresh.page)).length, 0);
      await fresh.page.click('#import-preview .import-keep');
      await settled(fresh.page);
      assert.deepEqual((await keptRecords(fresh.page)).map(plain).sort(byName), kept);
      await fresh.context.close();
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it('reads a spreadsheet\'s file with ; and a decimal comma, and a near-miss header as worksheet-batch does', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeDeal(page, HOUSE, {}, 'kept before');
    await settled(page);
    const before = await keptRecords(page);
    const sheet = 'Address;no. of units, row 1;sq m./unit, row 1;Edit5;Edit61;Deposit;Interest in %;Edit66;hold_years\n' +
      'Elm Street;4;50;1000;7,5;100000;4,25;300;15\n' +
      'Oak Road;2;;\n';
    assert.match(await importFile(page, 'sheet.csv', sheet), /1 property to import, 1 row that cannot be imported/);
    assert.match(await page.textContent('#import-preview .import-rejected'), /Line 3/);
    assert.deepEqual(await keptRecords(page), before);
    await page.click('#import-preview .import-keep');
    await settled(page);
    const added = (await keptRecords(page)).find((record) => record.name === 'Elm Street' || record.memo === 'Elm Street');
    assert.equal(added.decimal, ',');
    assert.equal(added.cells.Edit61, '7,5');
    // Its figures as worksheet-batch gives them for the same file.
    await rowOf(page, 'Elm Street').locator('.deal-open').click();
    const shown = await pageFigures(page);
    // (It skips the bad row, and says so with status 1.)
    const batch = spawnSync(batchProgram, ['--analysis', '--cell-names', '--quiet', '--delimiter', ';', '--decimal', ',', '--on-bad-row', 'skip', '-'], { input: sheet });
    const [row] = parseCsv(batch.stdout.toString(), ';');
    assert.deepEqual(Array.from({ length: 71 }, (_, i) => row[`Edit${i + 1}`]), shown.fields);
    assert.equal(row.irr, shown.summary.irr.replace('.', ','));  // batch's CSV writes the file's separator

    const nearMiss = 'Edit3,Loan Amout\n50,1000\n';
    let batchMessage = '';
    try {
      execFileSync(batchProgram, ['--quiet', '-'], { input: nearMiss, stdio: ['pipe', 'pipe', 'pipe'] });
    } catch (error) {
      batchMessage = error.stderr.toString().split('\n').filter((line) => line.includes('Loan Amout'))[0].replace(/^worksheet-batch: /, '');
    }
    assert.ok(batchMessage, 'worksheet-batch refuses the near-miss header');
    assert.ok((await importFile(page, 'near.csv', nearMiss)).includes(batchMessage.split(': ').at(-1)));
    await context.close();
  });

  const hostile = {
    'formula cells': () => 'name,Edit3,Edit5,memo\n"=HYPERLINK(""http://127.0.0.2/"")",=1+1,@SUM(A1),"+cmd|\' /C calc\'!A0"\n',
    'a huge field': () => `name,Edit3\n"${'x'.repeat(3 * 1024 * 1024)}",50\n`,
    '100,000 rows': () => `name,Edit3,Edit5\n${Array.from({ length: 100000 }, (_, k) => `r${k},50,${k}`).join('\n')}\n`,
    'invalid UTF-8': () => Buffer.concat([Buffer.from('name,Edit3\nCaf'), Buffer.from([0xe9, 0xff, 0xfe]), Buffer.from(',50\n')]),
    'binary': () => Buffer.from(Array.from({ length: 4096 }, (_, k) => (k * 7919 + 13) % 256)),
  };
  for (const [what, contents] of Object.entries(hostile)) {
    it(`meets a hostile file (${what}) with a clear message, and nothing kept is touched`, async () => {
      const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`);
      const requests = [];
      page.on('request', (request) => requests.push(request.url()));
      await typeDeal(page, HOUSE, HOLD, 'kept before');
      await settled(page);
      const before = await keptRecords(page);
      const summary = await importFile(page, 'hostile.csv', contents());
      assert.ok(summary.length > 20, summary);
      assert.deepEqual(await keptRecords(page), before);
      if (await page.locator('#import-preview .import-keep').isVisible()) {
        await page.click('#import-preview .import-keep');
        await settled(page);
        const after = await keptRecords(page);
        assert.deepEqual(after.filter((record) => before.some((b) => b.id === record.id)), before);
        // Texts stay texts: nothing on the page ran or fetched them.
        assert.deepEqual(requests.filter((url) => !url.startsWith(session.server.origin)), []);
      }
      assert.equal(await page.locator('#deal-list a, #import-preview a').count(), 0);
      await context.close();
    });
  }

  it('axe-core finds nothing in the import preview', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await importFile(page, 'mixed.csv', 'name,Edit3,Edit5\nElm,50,1000\nOak,"50\n');
    await page.addScriptTag({ path: axePath });
    const results = await page.evaluate(() =>
      window.axe.run({ include: [['#Deals']] }, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    assert.deepEqual(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
    await context.close();
  });
});
