// The printed report, as chromium prints it to PDF on A4 and on Letter,
// upright: a first page for a lender (the property's name, memo and date,
// the price and the loan, year 1, the hold's summary), then the worksheet,
// the hold-and-sell part with an opened year's months, and, when ticked,
// the schedule by month with its head on every page; each page headed by
// the name and the date and numbered; nothing in the paper's edge, where
// what does not fit would run; no field focused while it prints; the
// document's title the name and the date meanwhile. And "Export schedule
// CSV": every month, as the page shows them, in the deals' CSV convention.
// BRACKWOOD_REPORT_PDF=FILE keeps the A4 report (for the README's picture:
// pdftoppm -png -r 60 -f 1 -singlefile FILE docs/web-report).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { browserSession, openPage } from './browser.mjs';

const session = browserSession();

// A four-unit house at a cap rate of 8 %, 100000 down, the rest lent at
// 10 % over 30 years, held 40 years with growth.
const HOUSE = [['Edit3', '50'], ['Edit5', '1000'], ['Edit2', '5'], ['Edit10', '100'], ['Edit61', '8'], ['Edit64', '100000'],
  ['Edit65', '10'], ['Edit66', '360'], ['Edit1', '4'], ['income_growth', '2'], ['value_growth', '1.5'], ['hold_years', '40'],
  ['purchase_costs', '5000']];
const MEMO = 'Maple Street 12, four flats\nSeller: the Hart estate';
const NAME = 'Maple Street 12, four flats Seller:';  // the memo's first six words

async function typeHouse(page) {
  for (const [id, text] of HOUSE) await page.fill(`#${id}`, text);
  await page.fill('#Memo1', MEMO);
  await page.waitForSelector('#whatif-chart:not([aria-busy])', { state: 'attached' });
}

const pagesText = (pdf) => execFileSync('pdftotext', ['-layout', '-', '-'], { input: pdf }).toString().split('\f').filter((p) => p.trim());

// A PGM picture (pdftoppm -gray) as { width, height, pixels }.
function readPgm(path) {
  const data = readFileSync(path);
  const header = data.toString('latin1', 0, 40).match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  return { width: Number(header[1]), height: Number(header[2]), pixels: data.subarray(header[0].length) };
}

// Each page as a picture at 40 dpi: [{ name, ink: [x, y] in the outer
// `edge` mm of the paper }, ...], and whether anything printed at all.
function inkAtTheEdges(pdf, edge) {
  const folder = mkdtempSync(join(tmpdir(), 'brackwood-print-'));
  try {
    execFileSync('pdftoppm', ['-gray', '-r', '40', '-', join(folder, 'page')], { input: pdf });
    return readdirSync(folder).sort().map((name) => {
      const { width, height, pixels } = readPgm(join(folder, name));
      const margin = Math.floor((edge / 25.4) * 40);
      const ink = [];
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          const outer = x < margin || x >= width - margin || y < margin || y >= height - margin;
          if (outer && pixels[y * width + x] < 200) ink.push([x, y]);
        }
      }
      return { name, ink, printed: pixels.some((p) => p < 200) };
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

describe('the printed report', () => {
  for (const format of ['A4', 'Letter']) {
    it(`${format}, upright: the lender's page first, the worksheet, the part with an opened year, the schedule by month; nothing cut`, async () => {
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
      await typeHouse(page);
      await page.click('#hold-schedule details[data-year="2"] summary');
      await page.waitForSelector('#hold-schedule details[data-year="2"] tbody tr');
      await page.check('#print-schedule');
      await page.fill('#target_cap_rate', '9');
      const title = await page.title();
      await page.focus('#Edit10');
      // What the page is like while it prints (the page's own listeners
      // run first: they were added first).
      await page.evaluate(() => {
        window.printing = [];
        addEventListener('beforeprint', () => window.printing.push({ title: document.title, focus: document.activeElement.tagName }));
      });
      const pdf = await page.pdf({ format, preferCSSPageSize: false });
      // The README's picture of the first page is made from this PDF.
      if (process.env.BRACKWOOD_REPORT_PDF && format === 'A4') writeFileSync(process.env.BRACKWOOD_REPORT_PDF, pdf);
      const date = new Intl.DateTimeFormat('en-US', { dateStyle: 'short' }).format(new Date());
      assert.deepEqual(await page.evaluate(() => window.printing), [{ title: `${NAME} ${date}`, focus: 'BODY' }]);
      assert.equal(await page.title(), title, 'the title back after printing');

      const pages = pagesText(pdf);
      const text = (k) => pages[k].replace(/[ \t]+/g, ' ');
      // The first page: who, when, the price, the loan, year 1 and the hold.
      const first = text(0);
      const figure = (selector) => page.locator(selector).textContent();
      const expected = [MEMO.split('\n')[1], date, 'Price paid', 'Loan Amount', 'Interest in % 10', 'Loan period months 360',
        `Payback / month ${await page.inputValue('#Edit67')}`, `Debt cover (year 1) ${await figure('#hold-summary [data-field="debt_cover"]')}`,
        `Net operating income ${await figure('#hold-table tr[data-year="1"] [data-field="noi"]')}`,
        `IRR over the hold, % ${await figure('#hold-summary [data-field="irr"]')}`,
        `Total profit ${await figure('#hold-summary [data-field="total_profit"]')}`,
        'Cap rate at least, % 9', `Highest price for the cap-rate target ${await figure('#offer-figures [data-field="max_price_cap_rate"]')}`];
      for (const part of expected) assert.ok(first.includes(part), `${part} on the first page:\n${first}`);
      assert.doesNotMatch(first, /Step 1|Hold and sell|Print report|Your notes/);
      // The worksheet next, without its hint or the results bar.
      assert.match(text(1), /Nett Operating income/);
      assert.doesNotMatch(pages.join('\n'), /Print report|My properties|Export schedule/);
      // Every page headed by the name and the date, and numbered.
      pages.forEach((p, k) => {
        assert.ok(p.includes(NAME) && p.includes(date), `page ${k + 1} heading`);
        assert.match(p, new RegExp(`Page ${k + 1} of ${pages.length}`));
      });
      // The year table's last column and last year, the opened year's
      // months, and every month of the schedule with its head on each of
      // its pages.
      const all = pages.join('\n').replace(/[ \t]+/g, ' ');
      const last = await page.locator('#hold-table tr[data-year="40"]').evaluate((row) => [...row.cells].map((c) => c.textContent).join(' '));
      assert.ok(all.includes(last), `year 40 whole: ${last}`);
      const months = await page.locator('#hold-schedule details[data-year="2"] tbody tr').evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent).join(' ')));
      for (const month of months) assert.ok(all.includes(month), `month ${month} printed`);
      const schedulePages = pages.map((p, k) => [p, k]).filter(([p]) => /Month\s+Payment\s+Interest\s+Principal\s+Balance/.test(p));
      assert.ok(schedulePages.length >= 3, `${schedulePages.length} pages with the months' head`);
      assert.ok(all.includes('360 ') && /\n\s*1 \d/.test(all), 'the first and the last month');
      // Nothing in the outer 5 mm of the paper, and ink on every page.
      for (const { name, ink, printed } of inkAtTheEdges(pdf, 5)) {
        assert.deepEqual(ink.slice(0, 5), [], `${name}: ink at the paper's edge`);
        assert.ok(printed, `${name}: something printed`);
      }
      await context.close();
    });
  }

  it('leaves the schedule by month out unless it is ticked, and the memo\'s hint out when it is empty', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeHouse(page);
    await page.fill('#Memo1', '');
    const pages = pagesText(await page.pdf({ format: 'A4' }));
    assert.ok(!pages.some((p) => /schedule by month/.test(p)));
    const hint = await page.getAttribute('#Memo1', 'placeholder');
    assert.ok(!pages.join('\n').includes(hint.slice(0, 20)), 'the hint printed');
    assert.match(pages[0], /Untitled property/);
    await context.close();
  });
});

describe('"Export schedule CSV"', () => {
  for (const [locale, delimiter, decimal] of [['en-US', ',', '.'], ['de-DE', ';', ',']]) {
    it(`writes every month as the schedule shows it, ${locale}: delimiter ${delimiter}, decimal ${decimal}`, async () => {
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { locale });
      for (const [id, text] of HOUSE) await page.fill(`#${id}`, text.replace('.', decimal));
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-schedule')]);
      const lines = readFileSync(await download.path(), 'utf8').trimEnd().split('\n');
      assert.equal(lines[0], ['month', 'payment', 'interest', 'principal', 'balance'].join(delimiter));
      assert.equal(lines.length, 1 + 360);
      // The months of year 30 as the page shows them (with a decimal
      // point), figure for figure.
      await page.click('#hold-schedule details[data-year="30"] summary');
      await page.waitForSelector('#hold-schedule details[data-year="30"] tbody tr');
      const shown = await page.locator('#hold-schedule details[data-year="30"] tbody tr').evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
      assert.equal(shown.length, 12);
      assert.deepEqual(lines.slice(349).map((line) => line.split(delimiter)), shown.map((row) => row.map((f) => f.replace('.', decimal))));
      const other = decimal === ',' ? '.' : ',';
      assert.ok(lines.slice(1).every((line) => line.split(delimiter).length === 5 && !line.split(delimiter).some((f) => f.includes(other))), 'five fields, one decimal separator');
      await context.close();
    });
  }
});
