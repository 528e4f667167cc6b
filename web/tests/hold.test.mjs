// The "Hold and sell" part: its figures are worksheet-batch --analysis's
// for the same deal, the what-if's bars are whole reruns, typing changes
// the table and both charts, the link carries the inputs, and axe-core
// finds nothing in it (the printed report: print.test.mjs).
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

const HOLD = ['price_paid', 'income_growth', 'expense_growth', 'value_growth', 'hold_years', 'selling_costs',
  'purchase_costs', 'extra_principal'];
const SUMMARY = ['hold_years', 'price', 'loan', 'invested', 'payment', 'irr', 'total_profit', 'equity_multiple', 'payoff_month',
  'total_interest', 'interest_saved', 'cap_rate', 'debt_cover', 'loan_to_value', 'break_even_occupancy', 'rent_multiplier'];

// A four-unit house bought at a cap rate of 8 %, 100000 down, the rest lent at 10 %.
const HOUSE = { Edit3: '50', Edit5: '1000', Edit2: '5', Edit10: '100', Edit61: '8', Edit64: '100000', Edit65: '10', Edit1: '4' };
const DEALS = [
  { cells: { ...HOUSE, Edit66: '240' }, hold: {} },
  { cells: { ...HOUSE, Edit66: '360' }, hold: { income_growth: '2', expense_growth: '3', value_growth: '1.5', hold_years: '40', selling_costs: '6', purchase_costs: '5000', extra_principal: '100' } },
  { cells: { ...HOUSE, Edit66: '60' }, hold: { price_paid: '400000', value_growth: '-2.5', hold_years: '7', extra_principal: '10000' } },
  { cells: { ...HOUSE, Edit65: '0', Edit66: '11' }, hold: { hold_years: '3' } },
  { cells: { ...HOUSE, Edit66: '360' }, hold: { hold_years: '41', extra_principal: 'x' } },
];

// Types the deal: its cells in the window's Tab order (as worksheet-batch
// enters them), then the part's inputs.
async function typeDeal(page, deal) {
  const order = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('input[data-cell]')].map((e) => [e.id, Number(e.dataset.tab)])));
  for (const cell of Object.keys(deal.cells).sort((a, b) => order[a] - order[b])) await page.fill(`#${cell}`, deal.cells[cell]);
  for (const name of HOLD) await page.fill(`#${name}`, deal.hold[name] ?? '');
  await whatIfDrawn(page);
}

// The part, the what-if with it, waits at start-up for the page's first
// frame and is marked busy until it is drawn.
const whatIfDrawn = (page) => page.waitForSelector('#whatif-chart:not([aria-busy])', { state: 'attached' });

// What the page shows: the summary's and the year table's texts, with a
// dash read as null.
function shown(page) {
  return page.evaluate(() => {
    const value = (e) => (e.textContent === '–' ? null : e.textContent);
    const summary = Object.fromEntries([...document.querySelectorAll('#hold-summary [data-field]')].map((e) => [e.dataset.field, value(e)]));
    const years = [...document.querySelectorAll('#hold-table tbody tr')].map((row) =>
      Object.fromEntries([...row.querySelectorAll('[data-field]')].map((e) => [e.dataset.field, value(e)])));
    const notes = [...document.querySelectorAll('#hold-notes li')].map((e) => e.textContent);
    const rows = [...document.querySelectorAll('#hold-table tbody tr')].map((row) => row.dataset.year);
    return { summary, years, notes, rows };
  });
}

// worksheet-batch --analysis's objects for the deals, one each.
function batch(deals) {
  const cells = [...new Set(deals.flatMap((deal) => Object.keys(deal.cells)))];
  const header = [...cells, ...HOLD];
  const rows = deals.map((deal) => [...cells.map((c) => deal.cells[c] ?? ''), ...HOLD.map((n) => deal.hold[n] ?? '')]);
  const csv = [header, ...rows].map((row) => row.join(',')).join('\n') + '\n';
  const out = execFileSync(batchProgram, ['--analysis', '--format', 'jsonl', '--quiet'], { input: csv }).toString();
  return out.trim().split('\n').map((line) => JSON.parse(line).analysis);
}

const cellText = (page, selector) => page.locator(selector).textContent();

describe('hold and sell', () => {
  it('shows worksheet-batch --analysis\'s figures and notes for the same deals, each input\'s message beside it', async () => {
    const expected = batch(DEALS);
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    for (const [index, deal] of DEALS.entries()) {
      await typeDeal(page, deal);
      const got = await shown(page);
      const want = expected[index];
      const label = JSON.stringify(deal);
      for (const key of SUMMARY) {
        assert.equal(got.summary[key], want[key] === null ? null : String(want[key]), `${key}: ${label}`);
      }
      // Each year's figures (irr_roots is JSON's alone: the notes list several).
      const years = want.years.map(({ year, ...rest }) => {
        delete rest.irr_roots;
        return { year: String(year), ...rest };
      });
      assert.deepEqual(got.years, years, label);
      assert.deepEqual(got.rows, want.years.map((y) => String(y.year)), label);
      assert.equal(got.summary.cash_to_receive, want.years.at(-1)?.cash_to_receive ?? null, label);
      assert.deepEqual(got.notes, want.notes, label);
    }
    // The analysis' field table, as the page has it: every figure of the
    // summary, the year table and what to offer has its place, and every key batch writes
    // but irr_roots (JSON's alone) is one of them.
    const places = await page.evaluate(() => {
      const fields = JSON.parse(document.getElementById('analysis-fields').textContent);
      const place = { summary: '#hold-summary [data-field="KEY"]', year: '#hold-table th[data-key="KEY"]',
        offer: '#offer-figures [data-field="KEY"]' };
      const has = (f) => document.querySelector(place[f.level].replace('KEY', f.key)) !== null;
      return fields.filter((f) => f.level !== 'schedule').map((f) => [f.level, f.key, has(f), f.definition.length > 0]);
    });
    for (const [level, key, placed, defined] of places) assert.ok(placed && defined, `${level} ${key}`);
    const keysOf = (level) => places.filter(([l]) => l === level).map(([, key]) => key);
    const skip = ['years', 'notes', 'irr_roots'];
    assert.deepEqual(Object.keys(expected[0]).filter((k) => !skip.includes(k)).filter((k) => !keysOf('summary').includes(k)), []);
    assert.deepEqual(Object.keys(expected[0].years[0]).filter((k) => !skip.includes(k)).filter((k) => !keysOf('year').includes(k)), []);
    // The last deal's inputs do not read: each says so beside it, as the notes do.
    assert.equal(await cellText(page, '#hold_years-message'), 'The hold is a whole number of years from 1 to 40.');
    assert.equal(await cellText(page, '#extra_principal-message'), '\'x\' is not a valid floating point value.');
    assert.equal(await page.getAttribute('#hold_years', 'aria-invalid'), 'true');
    assert.equal(await cellText(page, '#value_growth-message'), '');
    // Both payments, each labelled: the worksheet's and the schedule's.
    await typeDeal(page, DEALS[1]);
    assert.equal(await cellText(page, '#hold-summary [data-cell-text="67"]'), await page.inputValue('#Edit67'));
    assert.equal(await cellText(page, '#hold-summary [data-field="payment"]'), expected[1].payment);
    await context.close();
  });

  it('runs the whole worksheet again for each what-if bar, the changed input typed last', async () => {
    const deal = DEALS[1];
    const [base, valueDown, valueUp, interestUp] = batch([
      deal,
      { ...deal, hold: { ...deal.hold, value_growth: '0.5' } },
      { ...deal, hold: { ...deal.hold, value_growth: '2.5' } },
      { ...deal, cells: { ...deal.cells, Edit65: '11' } },
    ]);
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeDeal(page, deal);
    const bars = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#whatif-table tbody tr')]
      .map((row) => [row.cells[0].textContent, [...row.cells].slice(1).map((c) => c.textContent)])));
    assert.deepEqual(bars['Value growth'], ['-1 point', valueDown.irr, '+1 point', valueUp.irr]);
    assert.equal(bars.Interest[3], interestUp.irr);
    assert.deepEqual(Object.keys(bars), ['Rent', 'Vacancy', 'Expenses', 'Price', 'Interest',
      'Income growth', 'Expense growth', 'Value growth']);
    // Each bar holds the price at the deal's: more rent, lower expenses or a
    // lower price raise the IRR. The rent bar is the worksheet with the rent
    // typed 10 % higher and the deal's price as the price paid.
    const irr = (text) => Number(text);
    assert.ok(irr(bars.Rent[3]) > irr(base.irr) && irr(bars.Rent[1]) < irr(base.irr), bars.Rent.join(' '));
    assert.ok(irr(bars.Expenses[1]) > irr(base.irr) && irr(bars.Expenses[3]) < irr(base.irr), bars.Expenses.join(' '));
    assert.ok(irr(bars.Price[1]) > irr(base.irr) && irr(bars.Price[3]) < irr(base.irr), bars.Price.join(' '));
    const [rentUp] = batch([{ ...deal, cells: { ...deal.cells, Edit5: '1100' }, hold: { ...deal.hold, price_paid: await page.inputValue('#Edit62') } }]);
    assert.equal(bars.Rent[3], rentUp.irr);
    assert.match(await cellText(page, '#whatif-table caption'), new RegExp(`current deal: ${base.irr}$`));
    assert.match(await cellText(page, '#whatif-chart .current-label'), new RegExp(`current deal ${base.irr} %`));
    await context.close();
  });

  it('changes the table, the chart and the what-if with each keystroke; a year of the schedule opens into its months', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeDeal(page, DEALS[1]);
    const state = () => page.evaluate(() => ({
      value: document.querySelector('#hold-table tr[data-year="40"] [data-field="value"]').textContent,
      chart: document.querySelector('#hold-chart svg').innerHTML,
      whatIf: document.querySelector('#whatif-chart svg').innerHTML,
    }));
    let before = await state();
    await page.focus('#value_growth');
    await page.keyboard.press('End');
    for (const key of ['5', 'Backspace', 'Backspace']) {
      await page.keyboard.press(key);
      await whatIfDrawn(page);
      const after = await state();
      for (const part of ['value', 'chart', 'whatIf']) assert.notEqual(after[part], before[part], `${part} after ${key}`);
      before = after;
    }
    // What waits for the frame out of view is marked busy until it is
    // drawn, in view or not: nothing stays marked once the what-if is.
    const marked = () => page.locator('#Hold[aria-busy], #Hold [aria-busy]').evaluateAll((list) => list.map((e) => e.id));
    assert.deepEqual(await marked(), []);
    const lastRow = [];
    for (const [target, repairs] of [['#Form1', '110'], ['#hold-table', '100'], ['#hold-schedule', '110'], ['#Form1', '100']]) {
      await page.evaluate((selector) => document.querySelector(selector).scrollIntoView(), target);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
      await page.fill('#Edit10', repairs);
      await whatIfDrawn(page);
      assert.deepEqual(await marked(), [], `${target} in view`);
      lastRow.push(await cellText(page, '#hold-table tr[data-year="40"] [data-field="expenses"]'));
    }
    // The last row follows each edit, wherever the view is.
    assert.notEqual(lastRow[0], lastRow[1]);
    assert.deepEqual([lastRow[2], lastRow[3]], [lastRow[0], lastRow[1]]);
    // Each opened year lists its twelve months, the last the year's balance.
    const year = page.locator('#hold-schedule details[data-year="2"]');
    await year.locator('summary').click();
    await year.locator('tbody tr').first().waitFor();  // the months are written on the toggle event, a task later
    const months = await year.locator('tbody tr').evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
    assert.deepEqual(months.map((m) => m[0]), Array.from({ length: 12 }, (_, k) => String(13 + k)));
    assert.equal(months.at(-1)[4], await cellText(page, '#hold-table tr[data-year="2"] [data-field="balance"]'));
    assert.match(await cellText(page, '#hold-schedule details[data-year="2"] summary'), new RegExp(`balance ${months.at(-1)[4]}$`));
    await context.close();
  });

  it('on a 390 px phone: every chart text at 12 px or more, the what-if\'s values written by their bars, cash flow on a scale of its own', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { viewport: { width: 390, height: 800 } });
    await typeDeal(page, DEALS[1]);
    await page.locator('.hold-charts').scrollIntoViewIfNeeded();
    await whatIfDrawn(page);
    await page.waitForSelector('#hold-chart:not([aria-busy])', { state: 'attached' });
    const got = await page.evaluate(() => {
      const small = [];
      for (const svg of document.querySelectorAll('.chart svg')) {
        const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
        for (const text of svg.querySelectorAll('text')) {
          if (getComputedStyle(text).visibility === 'hidden' || !text.textContent) continue;
          const size = parseFloat(getComputedStyle(text).fontSize) * scale;
          if (size < 12 - 0.01) small.push(`${text.textContent}: ${size.toFixed(1)} px`);
        }
        if (svg.getBoundingClientRect().right > document.documentElement.clientWidth) small.push('a chart wider than the screen');
      }
      const values = [...document.querySelectorAll('#whatif-chart text.bar-value')].filter((t) => getComputedStyle(t).visibility !== 'hidden').map((t) => t.textContent);
      const table = [...document.querySelectorAll('#whatif-table tbody tr')].flatMap((row) => [row.cells[2].textContent, row.cells[4].textContent]).filter((t) => t !== 'not defined');
      const line = document.querySelector('#hold-chart polyline.cash-flow').points;
      const ys = Array.from({ length: line.numberOfItems }, (_, k) => line.getItem(k).y);
      return { small, values, table, flowSpan: Math.max(...ys) - Math.min(...ys), height: document.querySelector('#hold-chart svg').viewBox.baseVal.height };
    });
    assert.deepEqual(got.small, []);
    assert.deepEqual(got.values, got.table);
    assert.ok(got.values.length >= 16, `${got.values.length} values`);
    // The cash flow goes from negative to positive once the loan is paid:
    // on its own scale it spans a good part of the drawing (on the
    // balance's, a few units).
    assert.ok(got.flowSpan > got.height / 3, `cash flow spans ${got.flowSpan} of ${got.height}`);
    await context.close();
  });

  it('keeps the inputs in the link, and the link gives the same part', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeDeal(page, DEALS[2]);
    await page.waitForFunction(() => location.hash.includes('extra_principal='));
    const first = await shown(page);
    const link = page.url();
    const other = await openPage(session.chromium.browser, link);
    await whatIfDrawn(other.page);
    for (const name of HOLD) assert.equal(await other.page.inputValue(`#${name}`), DEALS[2].hold[name] ?? '', name);
    assert.deepEqual(await shown(other.page), first);
    // A link without them empties them.
    await other.page.evaluate(() => { location.hash = 'Edit3=50'; });
    await other.page.waitForFunction(() => document.getElementById('hold_years').value === '');
    await other.context.close();
    await context.close();
  });

  it('gives the figures of the README\'s worked example', async () => {
    const readme = readFileSync(join(repository, 'README.md'), 'utf8');
    const paragraph = readme.slice(readme.indexOf('The worked example with its loan over 30 years'));
    const fragment = /`(#Edit3=[^`]+)`/.exec(paragraph)[1];
    const figure = (pattern) => new RegExp(pattern).exec(paragraph.replace(/\s+/g, ' '))[1];
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/${fragment}`);
    await whatIfDrawn(page);
    const got = await shown(page);
    assert.equal(got.summary.payment, figure('a payment of ([0-9.]+) a month'));
    assert.equal(await page.inputValue('#Edit67'), figure('"Payback / month", in whole units, is ([0-9]+)'));
    assert.equal(got.summary.invested, figure('([0-9.]+) invested'));
    assert.equal(got.years.at(-1).cash_flow, figure('year 10\'s cash flow ([0-9.]+)'));
    assert.equal(got.years.at(-1).cash_to_receive, figure('cash to receive ([0-9.]+)'));
    assert.equal(got.summary.irr, figure('an IRR of ([0-9.]+) %'));
    assert.equal(got.summary.total_profit, figure('a total profit of ([0-9.]+)'));
    assert.equal(got.summary.equity_multiple, figure('equity multiple of ([0-9.]+)'));
    await context.close();
  });

  for (const colorScheme of ['light', 'dark']) {
    it(`axe-core finds nothing in the part, a year open and an input failing, ${colorScheme}`, async () => {
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { colorScheme });
      await typeDeal(page, DEALS[1]);
      await page.click('#hold-schedule details[data-year="1"] summary');
      await page.fill('#selling_costs', 'x');
      await page.addScriptTag({ path: axePath });
      const result = await page.evaluate(() =>
        window.axe.run('#Hold', { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
      assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), []);
      await context.close();
    });
  }
});
