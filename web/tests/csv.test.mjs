// The CSV of deals through the page's module (bridge.js csvExport and
// csvImport) under node: export then import gives the same deals; export
// then worksheet-batch gives, field for field, the figures the module shows
// for each deal; files of either delimiter and from spreadsheets read; a
// header near a cell's name gets worksheet-batch's own message; hostile
// files get a message, never a deal, a throw or a hang. In chromium: five
// deals exported and imported into a fresh browser come back as five,
// unchanged, texts that do not read included, and importing the file into
// the browser it came from updates instead of duplicating; the preview's
// messages speak to the page's user.
import { before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { browserSession, openPage, replayProgram, site } from './browser.mjs';
import { byId, keptRecords, putRecords } from './dealRecords.mjs';
import { sheetOf } from '../page/bridge.js';
import { importRows } from '../page/dealCsv.js';

const batchProgram = join(dirname(replayProgram), 'worksheet-batch');
const HOLD = ['price_paid', 'income_growth', 'expense_growth', 'value_growth', 'hold_years', 'selling_costs',
  'purchase_costs', 'extra_principal'];
// A deal's "hold" holds the offer's targets too.
const TARGETS = ['target_cash_flow', 'target_cash_on_cash', 'target_debt_cover', 'target_cap_rate'];

// The site's module, as the page loads it.
async function loadModule() {
  const factory = createRequire(import.meta.url)(join(site, 'brackwood.js'));
  const bytes = readFileSync(join(site, 'brackwood.wasm'));
  return factory({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(bytes, imports).then(({ instance, module }) => receive(instance, module));
      return {};
    },
  });
}

const emptyHold = () => Object.fromEntries([...HOLD, ...TARGETS].map((name) => [name, '']));
const deal = (name, cells, hold, memo, decimal = '.') => ({ name, decimal, cells, memo, hold: { ...emptyHold(), ...hold } });

// A four-unit house bought at a cap rate of 8 %, 100000 down, the rest lent.
const HOUSE = { Edit3: '50', Edit5: '1000', Edit2: '5', Edit10: '100', Edit61: '8', Edit64: '100000', Edit65: '10', Edit1: '4' };
const DEALS = [
  deal('12 High St, flat 2', { ...HOUSE, Edit66: '240' }, {}, 'first viewing "good"\nroof; needs work'),
  deal('=HYPERLINK("http://x")', { ...HOUSE, Edit66: '360' }, { income_growth: '2', expense_growth: '3',
    value_growth: '1.5', hold_years: '40', selling_costs: '6', purchase_costs: '5000', extra_principal: '100' }, '@SUM(A1)'),
  deal("'+quoted", { ...HOUSE, Edit66: '60' }, { price_paid: '400000', value_growth: '-2.5', hold_years: '7' }, "''-x"),
  deal('', { ...HOUSE, Edit65: '0', Edit66: '11', Edit57: '1.5E3' }, { hold_years: '3' }, ''),
  deal('Ünïcødé ✓', { Edit3: '7' }, {}, 'tab\there'),
];
// The same typed with ',' as the decimal separator.
const GERMAN = DEALS.map((d) => ({
  ...d,
  decimal: ',',
  cells: Object.fromEntries(Object.entries(d.cells).map(([k, v]) => [k, v.replace('.', ',')])),
  hold: Object.fromEntries(Object.entries(d.hold).map(([k, v]) => [k, v.replace('.', ',')])),
}));

// The records of CSV text as worksheet-batch writes it (RFC 4180, LF).
function csvRecords(text, delimiter) {
  const records = [];
  let fields = [''];
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c !== '"') fields[fields.length - 1] += c;
      else if (text[i + 1] === '"') fields[fields.length - 1] += text[++i];
      else quoted = false;
    } else if (c === '"') quoted = true;
    else if (c === delimiter) fields.push('');
    else if (c === '\n') {
      records.push(fields);
      fields = [''];
    } else fields[fields.length - 1] += c;
  }
  return records;
}

// The deal as an import gives it back.
const imported = (d) => ({ name: d.name, cells: d.cells, memo: d.memo, hold: d.hold });

describe('CSV of deals', () => {
  let sheet;
  before(async () => {
    sheet = sheetOf(await loadModule());
  });

  it('export then import gives the same deals, with either decimal separator', () => {
    for (const [deals, decimal, delimiter] of [[DEALS, '.', ','], [GERMAN, ',', ';']]) {
      const file = sheet.csvExport(deals, decimal);
      assert.equal(file.split('\n')[0].split(delimiter)[0], 'name');
      const back = sheet.csvImport(new TextEncoder().encode(file));
      assert.equal(back.error, null);
      assert.deepEqual(back.rejected, []);
      assert.equal(back.decimal, decimal);
      assert.equal(back.delimiter, delimiter);
      assert.deepEqual(back.deals.map(imported), deals.map(imported));
      // The text reads as the bytes do.
      assert.deepEqual(sheet.csvImport(file), back);
    }
    // Texts that do not read come back as typed, with the sheet's words;
    // the id and the time of the last change come back too; another
    // deal's "2.5" still reads.
    const failing = { ...deal('typed as it came', { Edit64: '120,000', Edit65: '=2+3' }, {}, ''), id: 'a1', changed: '2026-05-01T10:00:00.000Z' };
    const other = { ...deal('other', { Edit3: '50' }, { value_growth: '2.5' }, ''), id: 'b2', changed: '2026-04-01T10:00:00.000Z' };
    const file = sheet.csvExport([failing, other], '.');
    assert.match(file, /,'=2\+3,/);  // safe in a spreadsheet, and read back without the "'"
    const back = sheet.csvImport(file);
    assert.equal(back.decimal, '.');
    assert.deepEqual(back.rejected, []);
    assert.deepEqual(back.deals.map((d) => ({ ...imported(d), id: d.id, changed: d.changed })),
      [failing, other].map((d) => ({ ...imported(d), id: d.id, changed: d.changed })));
    assert.deepEqual(back.deals.map((d) => d.notes.length), [2, 0]);
    // A deal typed with ',' goes into a '.' file with '.'.
    const mixed = sheet.csvImport(sheet.csvExport([GERMAN[3]], '.'));
    assert.deepEqual(mixed.deals.map(imported), [imported(DEALS[3])]);
  });

  it('export then worksheet-batch shows every figure the module shows for each deal', (t) => {
    if (spawnSync(batchProgram, ['--version']).status !== 0) {
      t.skip(`${batchProgram} is not built`);
      return;
    }
    const folder = mkdtempSync(join(tmpdir(), 'brackwood-csv-'));
    try {
      for (const [deals, decimal] of [[DEALS, '.'], [GERMAN, ',']]) {
        const path = join(folder, 'deals.csv');
        writeFileSync(path, sheet.csvExport(deals, decimal));
        // The command lines of deal_csv.h: the texts as CSV, the analysis as JSON.
        const options = ['--analysis', '--cell-names', '--jobs', '1', ...(decimal === ',' ? ['--decimal', ',', '--delimiter', ';'] : [])];
        const batch = (...more) => execFileSync(batchProgram, [...options, ...more, path],
          { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
        const [header, ...records] = csvRecords(batch(), decimal === ',' ? ';' : ',');
        const analyses = batch('--format', 'jsonl').trim().split('\n').map((line) => JSON.parse(line).analysis);
        assert.equal(records.length, deals.length);
        assert.ok(analyses.filter((a) => a.irr !== null).length >= 3);
        // The module as the page uses it: cells typed in Tab order, then the part's inputs.
        const order = header.filter((name) => /^Edit\d+$/.test(name));
        sheet.setDecimalSeparator(decimal);
        deals.forEach((d, i) => {
          sheet.reset();
          for (const cell of order.filter((name) => d.cells[name])) sheet.edit(Number(cell.slice(4)), d.cells[cell]);
          HOLD.forEach((name, k) => sheet.setHoldInput(k, d.hold[name]));
          TARGETS.forEach((name, k) => sheet.setTarget(k, d.hold[name]));
          const field = (name) => records[i][header.indexOf(name)];
          assert.equal(field('name'), /^'*[=+\-@\t\r]/.test(d.name) ? `'${d.name}` : d.name);
          for (const cell of order) assert.equal(field(cell), sheet.text(Number(cell.slice(4))), `deal ${i}, ${cell}`);
          const { analysis } = sheet.analysis();
          // The file has the targets' columns: batch adds what to offer,
          // which the page shows in its own part.
          const { offer, ...figures } = analyses[i];
          assert.deepEqual(figures, analysis, `deal ${i}`);
          assert.deepEqual(offer, sheet.offer().offer, `deal ${i}, what to offer`);
          // The CSV's figures take the --decimal separator, JSON's keep ".".
          assert.equal(field('irr'), (analysis.irr ?? '').replace('.', decimal));
        });
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it('reads spreadsheet files of either delimiter, and near misses get worksheet-batch\'s message', (t) => {
    const german = '\uFEFFAdresse;Edit65;Memo;price_paid;Loan Amount\r\nA-Straße 1;4,5;"Notiz; mit ""Zitat""";250000,5;1E5\r\n;;;;\r\n';
    const read = sheet.csvImport(new TextEncoder().encode(german));
    assert.equal(read.error, null);
    assert.equal(read.delimiter, ';');
    assert.equal(read.decimal, ',');
    assert.deepEqual(read.deals, [{ line: 2, name: 'A-Straße 1', cells: { Edit63: '1E5', Edit65: '4,5' },
      memo: 'Notiz; mit "Zitat"', hold: { ...emptyHold(), price_paid: '250000,5' }, id: '', changed: '', notes: [] }]);
    // UTF-16 that a byte-order mark names.
    const utf16 = Buffer.from('\uFEFFname,Edit3\nx,5\n', 'utf16le');
    assert.deepEqual(sheet.csvImport(utf16).deals.map((d) => d.cells), [{ Edit3: '5' }]);

    if (spawnSync(batchProgram, ['--version']).status !== 0) {
      t.skip(`${batchProgram} is not built`);
      return;
    }
    for (const file of ['name,Loan Amout\nx,1\n', 'name;Edit 3\nx;1\n', 'Edit3,price_payd\n1,2\n', 'Edit4\n1\n',
      'address,notes\n1,2\n']) {
      const { error, delimiter } = sheet.csvImport(file);
      const batch = spawnSync(batchProgram, ['--analysis', '--delimiter', delimiter], { input: file, encoding: 'utf8' });
      assert.equal(batch.status, 2);
      // Its words, but for the command line's advice, which the page gives in its own.
      const said = batch.stderr.replaceAll('worksheet-batch: ', '').trimEnd();
      const cut = (text) => text.split(/\n| If it is a label column/)[0];
      assert.equal(cut(error), cut(said), file);
      assert.doesNotMatch(error, /--/, file);
    }
  });

  it('gives hostile files a message, and never a deal, a throw or a hang', () => {
    const big = 'a'.repeat((1 << 20) + 1);
    const bytes = (...parts) => Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p) : Buffer.from(p))));
    const cases = [
      ['name,Edit3\n' + big + ',1\n', null, 'column 1: a field longer than 1048576 bytes'],
      ['name,Edit3\n' + 'n,1\n'.repeat(100000), 'the file has more than 1000 rows; import at most that many deals at a time'],
      [bytes('name,Edit3\nab', [0xff, 0xc3], ',1\n'), null,
        'column 1: bytes that are not UTF-8 (\\xFF\\xC3); save the file as UTF-8 (in a spreadsheet: CSV UTF-8) and import it again'],
      [bytes([0x89], 'PNG\r\n', [0x1a, 0x0a, 0, 0, 0, 0x0d], 'IHDR'), 'line 1, column 1: the header holds bytes that are not UTF-8 '
        + '(\\x89PNG); is the file a CSV table; save the file as UTF-8 (in a spreadsheet: CSV UTF-8) and import it again'],
      [bytes('PK', [3, 4, 0, 0, 0xff]), 'line 1, column 1: the header holds NUL bytes; is the file a CSV table, saved as UTF-8?'],
      [new Uint8Array(20 << 20), 'the file is larger than 16 MiB, the most that is read as a table of deals'],
      [bytes([0xff, 0xfe, 0x00, 0xd8, 0x41, 0x00]), 'the file is not UTF-16LE text throughout'],
    ];
    for (const [file, error, why] of cases) {
      const read = sheet.csvImport(file);
      assert.equal(read.error, error);
      assert.deepEqual(read.deals, []);
      assert.deepEqual(read.rejected.map((r) => r.why), why ? [why] : []);
    }
    // Random bytes: always an answer.
    let seed = 30;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    for (let round = 0; round < 300; round++) {
      const noise = Uint8Array.from({ length: Math.floor(random() * 400) }, () => Math.floor(random() * 256));
      const read = sheet.csvImport(bytes(round % 2 ? 'name,Edit3,memo\n' : '', noise));
      assert.ok(read.error !== null || Array.isArray(read.deals));
    }
    // A name that looks like a formula is kept as text, beside good rows;
    // so is a cell's formula, which the sheet says does not read.
    const mixed = sheet.csvImport('name,Edit3\n=1+1,5\nbad\n@y,=cmd|\' /C calc\'!A0\n');
    assert.deepEqual(mixed.deals.map((d) => [d.name, d.cells.Edit3]), [['=1+1', '5'], ['@y', "=cmd|' /C calc'!A0"]]);
    assert.deepEqual(mixed.deals[1].notes, ["column 2, Edit3 (sq m./unit, row 1): '=cmd|' /C calc'!A0' is not a valid floating point value."]);
    assert.deepEqual(mixed.rejected.map((r) => r.line), [3]);
  });
});

describe('CSV rows as deals', () => {
  it('updates a kept deal by its id, keeping its status and trash, and never keeps one id twice', () => {
    const kept = new Map([['k1', { id: 'k1', name: 'Elm', named: true, memo: 'm', decimal: '.', cells: { Edit3: '50' }, hold: {},
      changed: Date.UTC(2026, 5, 1), created: 1, rev: 9, status: 'offered' }]]);
    const row = (more) => ({ line: 2, name: 'Elm', memo: 'm', cells: { Edit3: '50' }, hold: { price_paid: '' }, id: 'k1',
      changed: '2026-06-01T00:00:00.000Z', notes: [], ...more });
    const rows = importRows([
      row({}),                                             // as kept: left
      row({ cells: { Edit3: '60' } }),                     // the same id again: a deal of its own
      row({ id: 'new', changed: 'not a date' }),           // a new deal, dated now
    ], '.', kept, 1234);
    assert.deepEqual(rows.map((r) => r.plan), ['left', 'added', 'added']);
    assert.notEqual(rows[1].record.id, 'k1');
    assert.equal(rows[2].record.changed, 1234);
    const [older, newer] = ['2026-05-01T00:00:00.000Z', '2026-07-01T00:00:00.000Z'].map((changed) =>
      importRows([row({ memo: 'changed in a spreadsheet', changed })], '.', kept)[0]);
    assert.equal(older.plan, 'left');
    assert.equal(newer.plan, 'updated');
    assert.deepEqual([newer.record.status, newer.record.created, newer.record.rev], ['offered', 1, undefined]);
  });
});

describe('CSV of deals in the page', () => {
  const session = browserSession();
  const record = (k, cells, hold, memo, more = {}) => ({
    id: `0000000${k}-aaaa-4bbb-8ccc-dddddddddddd`, name: memo.split(/\s+/).join(' '), named: false, memo, decimal: '.', cells, hold,
    changed: Date.UTC(2026, 11, 1 + k, 9, 30), created: Date.UTC(2026, 10, 1), status: 'considering', ...more,
  });
  // A deposit with a grouping comma and an interest typed as a formula do
  // not read; another deal's growth of 2.5 does.
  const FIVE = [
    record(1, { ...HOUSE, Edit64: '120,000', Edit65: '=2+3' }, {}, 'Elm Street, typed in a hurry'),
    record(2, HOUSE, { value_growth: '2.5', hold_years: '12' }, 'Oak Road'),
    record(3, { ...HOUSE, Edit66: '360' }, {}, 'Mill Lane', { name: 'The mill', named: true }),
    record(4, { Edit3: '7' }, { price_paid: '90000' }, 'Quay\nsecond line'),
    record(5, { ...HOUSE, Edit5: 'abc' }, { hold_years: '41' }, '@SUM(A1) memo'),
  ];
  const fields = ({ id, name, named, memo, decimal, cells, hold, changed }) => ({ id, name, named, memo, decimal, cells, hold, changed });
  const listIds = (page) => page.$$eval('#deal-list [data-deal]', (rows) => rows.map((row) => row.dataset.deal));
  async function importFile(page, contents) {
    await page.setInputFiles('#import-csv', { name: 'deals.csv', mimeType: 'text/csv', buffer: Buffer.from(contents) });
    await page.waitForSelector('#import-preview:not([hidden])');
    return page.textContent('#import-preview .import-summary');
  }
  const settled = (page) => page.waitForTimeout(300);

  it('brings five deals back as five, unchanged, and a re-import updates them in place', async () => {
    const first = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await putRecords(first.page, FIVE);
    await first.page.reload();
    await first.page.waitForSelector('html[data-ready="true"]');
    const order = await listIds(first.page);
    const [download] = await Promise.all([first.page.waitForEvent('download'), first.page.click('#export-csv')]);
    const file = readFileSync(await download.path(), 'utf8');

    const fresh = await openPage(session.chromium.browser, `${session.server.origin}/`);
    assert.match(await importFile(fresh.page, file), /^deals\.csv: 5 properties to import\. Of those, 5 new, 0 updating a kept one, 0 the same/);
    // The texts that do not read are named as the sheet names them.
    const notes = await fresh.page.$$eval('#import-preview .import-notes li', (items) => items.map((item) => item.textContent));
    assert.ok(notes.some((note) => note.includes("'120,000' is not a valid floating point value.")), notes.join('\n'));
    assert.ok(notes.some((note) => note.includes("'=2+3' is not a valid floating point value.")), notes.join('\n'));
    assert.ok(notes.every((note) => !note.includes("'='")), notes.join('\n'));
    await fresh.page.click('#import-preview .import-keep');
    await settled(fresh.page);
    assert.deepEqual((await keptRecords(fresh.page)).map(fields).sort(byId), FIVE.map(fields));
    assert.deepEqual(await listIds(fresh.page), order);
    // The deal opens with its failures shown, as typed.
    await fresh.page.locator('#deal-list .deal-open', { hasText: 'Elm Street' }).click();
    assert.equal(await fresh.page.inputValue('#Edit64'), '120,000');
    assert.equal(await fresh.page.inputValue('#Edit65'), '=2+3');

    // Into the browser it came from: nothing new; a row changed in a
    // spreadsheet updates its deal.
    assert.match(await importFile(first.page, file), /Of those, 0 new, 0 updating a kept one, 5 the same as kept or older\./);
    assert.equal(await first.page.locator('#import-preview .import-keep').isVisible(), false);
    await first.page.click('#import-preview .import-cancel');
    assert.match(await importFile(first.page, file.replaceAll('Oak Road', 'Oak Road (offer made)')), /0 new, 1 updating a kept one, 4 the same/);
    await first.page.click('#import-preview .import-keep');
    await settled(first.page);
    const kept = await keptRecords(first.page);
    assert.equal(kept.length, 5);
    assert.equal(kept.find((r) => r.id === FIVE[1].id).memo, 'Oak Road (offer made)');
    await first.context.close();
    await fresh.context.close();
  });

  it('speaks to the page\'s user, in sentences', async () => {
    const { context, page } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    for (const [file, ends] of [
      ['name,Loan Amout\nx,1\n', /If it is a column of your own, rename it in the file \(a column that names no cell is kept in the memo\) and import the file again\. Nothing was imported\.$/],
      [`name,Edit3\n${'n,1\n'.repeat(1001)}`, /import at most that many deals at a time\. Nothing was imported\.$/],
      ['name;x\n1;2\n', /the page reads files whose delimiter is ',' or ';'; a column names a cell as Edit3 or 'sq m\.\/unit, row 1'\. Nothing was imported\.$/],
    ]) {
      const summary = await importFile(page, file);
      assert.match(summary, ends);
      assert.doesNotMatch(summary, /--/);
    }
    await context.close();
  });
});
