// The "What to offer" part: its figures are worksheet-batch's offer for the
// same deal and targets, in either decimal convention; the stress grid
// follows once typing stops, marked as updating until then, its table read
// in order with row and column headers; axe-core finds nothing in it.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { browserSession, openPage, replayProgram, repository } from './browser.mjs';

const session = browserSession();
const batchProgram = join(dirname(replayProgram), 'worksheet-batch');
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const TARGETS = ['target_cash_flow', 'target_cash_on_cash', 'target_debt_cover', 'target_cap_rate'];
const FIGURES = ['max_price_cash_flow', 'max_price_cash_on_cash', 'max_price_debt_cover', 'max_price_cap_rate',
  'max_interest', 'headroom_cash_flow', 'headroom_cash_on_cash', 'headroom_debt_cover', 'headroom_cap_rate',
  'interest_headroom'];

// The README's worked example with a 30-year loan, and targets a buyer holds.
const HOUSE = { Edit3: '50', Edit5: '1000', Edit2: '5', Edit10: '100', Edit61: '8', Edit64: '100000', Edit65: '10',
  Edit66: '360', Edit1: '4' };
const GOALS = { target_cash_flow: '-3000', target_cash_on_cash: '-3', target_debt_cover: '0.95', target_cap_rate: '7.5' };

async function typeDeal(page, cells, targets, decimal = '.') {
  const order = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('input[data-cell]')].map((e) => [e.id, Number(e.dataset.tab)])));
  for (const cell of Object.keys(cells).sort((a, b) => order[a] - order[b])) await page.fill(`#${cell}`, cells[cell]);
  for (const name of TARGETS) await page.fill(`#${name}`, (targets[name] ?? '').replace('.', decimal));
}

function batchOffer(cells, targets, decimal = '.') {
  const header = [...Object.keys(cells), ...TARGETS];
  const row = [...Object.values(cells), ...TARGETS.map((t) => targets[t] ?? '')].map((text) => text.replace('.', decimal));
  const delimiter = decimal === ',' ? ';' : ',';
  const csv = `${header.join(delimiter)}\n${row.join(delimiter)}\n`;
  const args = ['--analysis', '--format', 'jsonl', '--quiet', '--decimal', decimal, '--delimiter', delimiter];
  return JSON.parse(execFileSync(batchProgram, args, { input: csv }).toString()).analysis.offer;
}

const shownFigures = (page) => page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#offer-figures [data-field]')]
  .map((e) => [e.dataset.field, e.dataset.value === '' ? null : e.dataset.value])));

const gridDrawn = (page) => page.waitForSelector('#offer-grid-part:not([aria-busy])', { state: 'attached' });

describe('what to offer', () => {
  for (const [locale, decimal] of [['en-US', '.'], ['de-DE', ',']]) {
    it(`shows worksheet-batch's highest prices and rate for the same deal and targets (${locale})`, async () => {
      const want = batchOffer(HOUSE, GOALS, decimal);
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { locale });
      await typeDeal(page, Object.fromEntries(Object.entries(HOUSE).map(([k, v]) => [k, v.replace('.', decimal)])), GOALS, decimal);
      const got = await shownFigures(page);
      for (const key of FIGURES) assert.equal(got[key], want[key], key);
      assert.ok(want.max_price_cash_flow && want.max_interest, 'the deal has a price for its cash-flow target');
      assert.deepEqual(await page.$$eval('#offer-notes li', (items) => items.map((li) => li.textContent)), want.notes);
      // A target that doesn't read says so beside it; the others stay.
      await page.fill('#target_debt_cover', 'x');
      assert.equal(await page.textContent('#target_debt_cover-message'), '\'x\' is not a valid floating point value.');
      assert.equal(await page.getAttribute('#target_debt_cover', 'aria-invalid'), 'true');
      const after = await shownFigures(page);
      assert.equal(after.max_price_debt_cover, null);
      assert.equal(after.max_price_cap_rate, want.max_price_cap_rate);
      await context.close();
    });
  }

  it('draws the stress grid once typing stops, marked as updating until then, read in order', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeDeal(page, HOUSE, GOALS);
    await gridDrawn(page);
    // A key marks the grid as updating at once; the figures above are
    // already the key's.
    await page.focus('#target_cap_rate');
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    assert.equal(await page.getAttribute('#offer-grid-part', 'aria-busy'), 'true');
    assert.equal(await page.textContent('#offer-grid-state'), 'Updating…');
    await gridDrawn(page);
    const grid = await page.evaluate(() => {
      const table = document.getElementById('offer-grid');
      return {
        columns: [...table.tHead.rows[0].cells].map((th) => [th.tagName, th.scope, th.textContent]),
        rows: [...table.tBodies[0].rows].map((row) => [row.cells[0].tagName, row.cells[0].scope, row.cells[0].textContent]),
        cells: [...table.tBodies[0].rows].map((row) => row.cells.length - 1),
        current: [...table.querySelectorAll('[aria-current="true"]')].map((td) => td.textContent),
        meets: table.querySelectorAll('td.meets').length,
      };
    });
    assert.equal(grid.columns.length, 10);
    assert.deepEqual(grid.columns[0].slice(0, 2), ['TH', 'col']);
    assert.match(grid.columns[1][2], /^-20 % \(/);
    assert.match(grid.columns[5][2], /^0 % \(/);
    assert.deepEqual(grid.rows.map((r) => r[2]), ['-20 %', '-15 %', '-10 %', '-5 %', '0 %', '+5 %', '+10 %', '+15 %', '+20 %']);
    assert.ok(grid.rows.every((r) => r[0] === 'TH' && r[1] === 'row'));
    assert.deepEqual(grid.cells, Array(9).fill(9));
    assert.equal(grid.current.length, 1);
    assert.match(grid.current[0], /this deal$/);
    assert.ok(grid.meets > 0 && grid.meets < 81, `${grid.meets} cells meet the targets`);
    // The current cell is the deal as it stands: its cash flow is the
    // year-1 cash flow the hold part shows.
    const yearOne = await page.textContent('#hold-table tr[data-year="1"] [data-field="cash_flow"]');
    assert.ok(grid.current[0].includes(`CF ${yearOne}`), `${grid.current[0]} against ${yearOne}`);
    // Another thing on the rows.
    await page.selectOption('#grid-axis', { label: 'Interest' });
    await gridDrawn(page);
    assert.equal(await page.textContent('#offer-grid tbody tr:first-child th'), '-2 points');
    await context.close();
  });

  it('gives the figures of the README\'s worked example', async () => {
    const readme = readFileSync(join(repository, 'README.md'), 'utf8').replace(/\s+/g, ' ');
    const paragraph = readme.slice(readme.indexOf('The worked example above, with the targets'));
    const figure = (pattern) => new RegExp(pattern).exec(paragraph)[1];
    const example = readme.slice(readme.indexOf('The worked example with its loan over 30 years'));
    const fragment = /`(#Edit3=[^`]+)`/.exec(example)[1];
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/${fragment}`);
    await page.fill('#target_cash_flow', figure('a cash flow of (-?[0-9.]+),'));
    await page.fill('#target_cash_on_cash', figure('a cash on cash of ([0-9.]+) %'));
    await page.fill('#target_debt_cover', figure('a debt cover of ([0-9.]+)'));
    await page.fill('#target_cap_rate', figure('a cap rate of ([0-9.]+) %'));
    const got = await shownFigures(page);
    assert.equal(await page.inputValue('#Edit62'), figure('than its ([0-9]+):'));
    assert.equal(got.max_price_cash_flow, figure('at most ([0-9.]+) for the cash flow'));
    assert.equal(await page.textContent('#hold-table tr[data-year="1"] [data-field="cash_flow"]'),
      figure('cash flow is (−?[0-9.]+) at').replace('−', '-'));
    assert.equal(got.max_price_cash_on_cash, figure('([0-9.]+) for the cash on cash'));
    assert.equal(got.max_price_debt_cover, figure('([0-9.]+) for the debt cover'));
    assert.equal(got.max_price_cap_rate, figure('([0-9.]+) for the cap rate'));
    assert.equal(got.max_interest, figure('at most ([0-9.]+) % for a cash flow'));
    await context.close();
  });

  it('keeps the targets with the deal: over a reload, in its link and in the comparison', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await page.fill('textarea', 'With targets');
    await typeDeal(page, HOUSE, GOALS);
    const want = await shownFigures(page);
    await page.waitForTimeout(300);  // kept once its write commits; the address follows a burst
    const address = new URL(page.url());
    for (const name of TARGETS) assert.equal(new URLSearchParams(address.hash.slice(1)).get(name), GOALS[name], name);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    for (const name of TARGETS) assert.equal(await page.inputValue(`#${name}`), GOALS[name], name);
    assert.deepEqual(await shownFigures(page), want);
    // Another deal without targets; the comparison's row gives the first
    // deal's lowest highest price, the most that meets all four.
    await page.click('#deal-new');
    await page.fill('textarea', 'No targets');
    await typeDeal(page, { ...HOUSE, Edit65: '6' }, {});
    await page.waitForTimeout(300);
    for (const memo of ['With targets', 'No targets']) {
      await page.locator('#deal-list li', { has: page.locator('.deal-open', { hasText: memo }) }).locator('.deal-choose').check();
    }
    await page.click('#deal-compare');
    const table = await page.$$eval('#compare-table tr', (rows) => rows.map((row) => [...row.cells].map((c) => c.textContent)));
    const names = table[0].slice(1);
    const row = table.find((cells) => cells[0].startsWith('Highest price for your targets')).slice(1).map((t) => t.replace(' ★ (best)', ''));
    const lowest = [want.max_price_cash_flow, want.max_price_cash_on_cash, want.max_price_debt_cover, want.max_price_cap_rate]
      .sort((a, b) => Number(a) - Number(b))[0];
    assert.equal(row[names.indexOf('With targets')], lowest);
    assert.equal(row[names.indexOf('No targets')], '–');
    await context.close();
  });

  it('axe-core finds nothing in the part, with a target failing', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeDeal(page, HOUSE, { ...GOALS, target_cap_rate: 'abc' });
    await gridDrawn(page);
    await page.addScriptTag({ path: axePath });
    const result = await page.evaluate(() =>
      window.axe.run('#Offer', { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
    await context.close();
  });
});
