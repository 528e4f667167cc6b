// The page as a person uses it: Tab, failures beside the cell, the menus by keyboard,
// regional settings from the browser's language, links, the single file,
// no request beyond the page's own files, and a phone's screen.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { browserSession, fieldTexts, openPage, repository, site } from './browser.mjs';
import { replay } from './replay.mjs';

const CAPTION = 'Calculator: Real Estate buying for rental purposes';
const TRACED = [['Edit3', '50'], ['Edit5', '1000'], ['Edit2', '5'], ['Edit10', '100'], ['Edit61', '8'],
  ['Edit64', '100000'], ['Edit65', '10'], ['Edit66', '240'], ['Edit1', '4']];

const session = browserSession();

async function typeInto(page, cell, text) {
  await page.click(`#${cell}`);
  await page.keyboard.type(text);
}

const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');
const failuresShown = (page) => page.locator('#failures li').allTextContents();

describe('keyboard', () => {
  it('Tab walks the window\'s order from the first cell, the button and memo in their places', async () => {
    // worksheet-batch writes the cells in the window's Tab order.
    const header = readFileSync(join(repository, 'tests/data/batch/field_count.out.csv'), 'utf8').split('\n')[0];
    const cells = header.split(',').filter((name) => name.startsWith('Edit'));
    const expected = [...cells.slice(0, cells.indexOf('Edit1') + 1), 'Button1', ...cells.slice(cells.indexOf('Edit1') + 1)];
    expected.push('Memo1');
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    const walked = [await focusedId(page)];
    for (let i = 1; i < expected.length; ++i) {
      await page.keyboard.press('Tab');
      walked.push(await focusedId(page));
    }
    assert.deepEqual(walked, expected);
    await context.close();
  });

  it('shows an edit\'s failures in order under the cell and in #failures, until the next edit', async () => {
    const script = 'set Edit3 50\nset Edit5 abc\nset Edit2 x\nset Edit10 y\n';
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    for (const [cell, text] of [['Edit3', '50'], ['Edit5', 'abc'], ['Edit2', 'x'], ['Edit10', 'y']]) await page.fill(`#${cell}`, text);
    const expected = replay(`${script}set Edit1 4\n`).reports.slice(3);
    assert.ok(expected.length >= 2);
    await typeInto(page, 'Edit1', '4');
    assert.deepEqual(await failuresShown(page), expected);
    assert.equal(await page.locator('#failures').getAttribute('role'), 'status');
    const note = page.locator('.failure-note:not([hidden])');
    assert.deepEqual(await note.locator('li').allTextContents(), expected);
    assert.equal(await note.evaluate((n) => n.previousElementSibling.id), 'Edit1');
    assert.match(await page.getAttribute('#Edit1', 'aria-describedby'), new RegExp(await note.getAttribute('id')));
    // Below the cell, and the focus stays in it.
    const [cellBox, noteBox] = [await page.locator('#Edit1').boundingBox(), await note.boundingBox()];
    assert.ok(noteBox.y >= cellBox.y + cellBox.height && noteBox.y < cellBox.y + cellBox.height + 8, JSON.stringify([cellBox, noteBox]));
    assert.equal(await focusedId(page), 'Edit1');
    // A click on the page beside it leaves the focus in the cell: the next keys arrive.
    const step = await page.locator('#GroupBox1').boundingBox();
    await page.mouse.click(step.x + step.width - 4, step.y + step.height - 4);
    await page.keyboard.type('0');
    assert.equal(await page.inputValue('#Edit1'), '40');
    assert.deepEqual(await failuresShown(page), replay(`${script}set Edit1 4\nset Edit1 40\n`).reports.slice(3 + expected.length));
    await page.fill('#Edit5', '1');
    await page.fill('#Edit2', '1');
    await page.fill('#Edit10', '1');
    assert.deepEqual(await failuresShown(page), []);
    assert.equal(await page.locator('.failure-note:not([hidden])').count(), 0);
    assert.doesNotMatch(await page.getAttribute('#Edit1', 'aria-describedby'), /Failure/);
    await context.close();
  });

  it('marks a cell aria-invalid while its text does not read as a number', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    const invalid = () => page.getAttribute('#Edit66', 'aria-invalid');
    for (const [text, expected] of [['1', null], ['12.', 'true'], ['12', null], ['1e', 'true'], ['', null], [' ', 'true']]) {
      await page.fill('#Edit66', text);  // the loan period reads whole numbers only
      assert.equal(await invalid(), expected, JSON.stringify(text));
    }
    await page.fill('#Edit3', '2.5e1');
    assert.equal(await page.getAttribute('#Edit3', 'aria-invalid'), null);
    await page.fill('#Edit3', '2.5.');
    assert.equal(await page.getAttribute('#Edit3', 'aria-invalid'), 'true');
    await page.click('#Main1');
    await page.click('#reset1');
    assert.equal(await page.locator('[aria-invalid]').count(), 0);
    await context.close();
  });

  it('F10, arrows, Enter and Escape work the menus; reset empties the sheet', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeInto(page, 'Edit3', '50');
    await typeInto(page, 'Edit1', '4');
    await page.keyboard.press('F10');
    assert.equal(await focusedId(page), 'Main1');
    await page.keyboard.press('ArrowRight');
    assert.equal(await focusedId(page), 'Principles1');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focusedId(page), 'Principles2');
    assert.equal(await page.locator('#Principles1').getAttribute('aria-expanded'), 'true');
    await page.keyboard.press('ArrowRight');
    assert.equal(await focusedId(page), 'Sellerspricenotrelevant1');
    await page.keyboard.press('Escape');
    assert.equal(await focusedId(page), 'Principles2');
    await page.keyboard.press('Escape');
    assert.equal(await focusedId(page), 'Principles1');
    assert.equal(await page.locator('#Principles1').getAttribute('aria-expanded'), 'false');
    // The last menu: Print stays disabled and choosing it does nothing.
    await page.keyboard.press('ArrowLeft');
    assert.equal(await focusedId(page), 'Main1');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await focusedId(page), 'Print1');
    await page.keyboard.press('ArrowUp');
    assert.equal(await focusedId(page), 'Print2');
    assert.equal(await page.locator('#Print2').getAttribute('aria-disabled'), 'true');
    await page.keyboard.press('Enter');
    assert.equal(await focusedId(page), 'Print2');
    await page.keyboard.press('Escape');
    await page.keyboard.press('ArrowRight');  // to Main
    await page.keyboard.press('Enter');
    assert.equal(await focusedId(page), 'reset1');
    assert.notDeepEqual(await fieldTexts(page), Array(71).fill(''));
    await page.keyboard.press('Enter');
    assert.deepEqual(await fieldTexts(page), Array(71).fill(''));
    assert.equal(await focusedId(page), 'Edit1');
    assert.equal(await page.locator('[role="menu"]:not([hidden])').count(), 0);
    await context.close();
  });

  it('has the 97 items of the menu tree with their captions, by the names of the menu table', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    assert.equal(await page.locator('[role="menuitem"]:not(.back)').count(), 97);
    assert.deepEqual(await page.locator('[role="menubar"] > li > [role="menuitem"]').allTextContents(),
      ['Main', 'Advice', 'Expenses', 'Profit', 'Due Diligence', 'about', 'Print']);
    for (const [id, caption] of [['reset1', 'reset'], ['locks1', 'drains'], ['Electicity1', 'Electicity'],
      ['ProfitNettincomeLoanpayment1', 'Profit = Nett income - Loan payment '], ['PrinterSetup1', 'Printer Setup']]) {
      assert.equal(await page.locator(`#${id}`).textContent(), caption);
    }
    await context.close();
  });
});

describe('regional settings from the browser\'s language', () => {
  for (const { locale, date, separator } of [
    { locale: 'en-US', date: /^\d{1,2}\/\d{1,2}\/\d{2}$/, separator: '.' },
    { locale: 'en-GB', date: /^\d{2}\/\d{2}\/\d{4}$/, separator: '.' },
    { locale: 'de-DE', date: /^\d{1,2}\.\d{1,2}\.\d{2}$/, separator: ',' },
  ]) {
    it(`${locale}: the title's date and the decimal separator "${separator}"`, async () => {
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { locale });
      // The title element keeps the two blanks (document.title folds them).
      const title = await page.evaluate(() => document.querySelector('title').textContent);
      assert.ok(title.startsWith(`${CAPTION}  `), title);
      const shown = title.slice(CAPTION.length + 2);
      assert.match(shown, date);
      assert.equal(shown, new Intl.DateTimeFormat(locale, { dateStyle: 'short' }).format(new Date()));
      await typeInto(page, 'Edit3', `2${separator}5`);
      await typeInto(page, 'Edit1', '3');
      assert.equal(await page.inputValue('#Edit4'), `7${separator}5`);
      // The other separator is not a number here.
      const other = separator === '.' ? ',' : '.';
      await page.fill('#Edit3', `1${other}`);
      assert.deepEqual(await failuresShown(page), [`'1${other}' is not a valid floating point value.`]);
      await context.close();
    });
  }
});

describe('links', () => {
  it('opens a new address in the same tab, and Back returns to the sheet before', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeInto(page, 'Edit3', '50');
    await typeInto(page, 'Edit1', '4');
    // The address carries the deal's id beside the texts.
    await page.waitForFunction(() => /^#deal=[0-9a-f-]{36}&Edit3=50&Edit1=4$/.test(location.hash));
    const first = page.url();
    await page.evaluate(() => { location.hash = 'Edit3=10&Edit1=2&Memo1=Elm+Row'; });
    await page.waitForFunction(() => document.getElementById('Edit4').value === '20');
    assert.equal(await page.inputValue('#Memo1'), 'Elm Row');
    // The next keystroke writes the new sheet, not the old one.
    await typeInto(page, 'Edit1', '0');
    await page.waitForFunction(() => /^#deal=[0-9a-f-]{36}&Edit3=10&Edit1=20&Memo1=Elm\+Row$/.test(location.hash));
    assert.notEqual(new URL(page.url()).hash.slice(0, 42), new URL(first).hash.slice(0, 42));  // a deal of its own
    await page.goBack();
    await page.waitForFunction(() => document.getElementById('Edit4').value === '200');
    assert.equal(await page.inputValue('#Memo1'), '');
    assert.equal(page.url(), first);
    await context.close();
  });

  it('keeps the memo in the link; its default text is only a hint', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    assert.equal(await page.inputValue('#Memo1'), '');
    assert.equal(await page.getAttribute('#Memo1', 'placeholder'), "User's Notes - Estate name, Owner's particulars etc....");
    const note = 'Oak Street 4 & 6\nowner: A. Smith, 50% #2';
    await page.click('#Memo1');
    await page.keyboard.type(note);
    await page.waitForFunction(() => location.hash.includes('&Memo1='));
    const other = await openPage(session.chromium.browser, page.url());
    assert.equal(await other.page.inputValue('#Memo1'), note);
    await other.context.close();
    await context.close();
  });

  it('keeps the typed texts in the address, and the link gives the same sheet', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    for (const [cell, text] of TRACED) await typeInto(page, cell, text);
    await page.waitForFunction(() => location.hash.includes('Edit1='));
    const link = page.url();
    assert.match(link, /#deal=[0-9a-f-]{36}&Edit3=50&Edit5=1000&Edit2=5&Edit1=4&Edit10=100&Edit61=8&Edit64=100000&Edit65=10&Edit66=240$/);  // typed, in Tab order
    const fields = await fieldTexts(page);
    const other = await openPage(session.chromium.browser, link);
    assert.deepEqual(await fieldTexts(other.page), fields);
    assert.equal(fields[66], '4487');
    await other.context.close();
    await context.close();
  });

  it('reads a hostile fragment only as cell texts', async () => {
    const hostile = encodeURIComponent('<img src=x onerror="window.hit=1">');
    const url = `${session.server.origin}/#Edit3=${hostile}&Edit4=999&Edit1=4&%3Cscript%3E=1&Edit5=%E0%A4%A`;
    const context = await session.chromium.browser.newContext();
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForSelector('html[data-ready="true"]');
    // The same texts as edits, in Tab order, as worksheet-replay reports
    // them; the last edit's failures stay shown.
    const script = 'set Edit3 <img src=x onerror="window.hit=1">\nset Edit5 \uFFFD%A\n';
    const before = replay(script).reports.length;
    const last = replay(`${script}set Edit1 4\n`).reports.slice(before);
    assert.ok(last.includes('\'<img src=x onerror="window.hit=1">\' is not a valid floating point value.'));
    assert.deepEqual(await failuresShown(page), last);
    assert.equal(await page.inputValue('#Edit3'), '<img src=x onerror="window.hit=1">');
    assert.equal(await page.getAttribute('#Edit3', 'aria-invalid'), 'true');
    assert.equal(await page.evaluate(() => window.hit), undefined);
    assert.equal(await page.locator('img').count(), 0);
    assert.notEqual(await page.inputValue('#Edit4'), '999');  // a computed cell takes no text from a link
    assert.equal(await page.inputValue('#Edit1'), '4');
    await context.close();
  });
});

describe('nothing leaves the machine', () => {
  it('requests only the site\'s own files while loading, typing, failing and using menus', async () => {
    const context = await session.chromium.browser.newContext();
    // The page's requests, and apart from them its service worker's, which
    // installing asks for the same files again (offline.test.mjs).
    const requests = [];
    const transferred = new Map();
    const by = (request) => `${new URL(request.url()).pathname}${request.serviceWorker() ? ' (worker)' : ''}`;
    context.on('request', (request) => { if (!request.serviceWorker()) requests.push(request.url()); });
    context.on('requestfinished', async (request) => {
      const response = await request.response();
      const { responseBodySize, responseHeadersSize } = await request.sizes();
      transferred.set(by(request), { encoding: response.headers()['content-encoding'], status: response.status(),
        bytes: responseBodySize + responseHeadersSize });
    });
    const page = await context.newPage();
    await page.goto(`${session.server.origin}/`);
    await page.waitForSelector('html[data-ready="true"]');
    for (const [cell, text] of TRACED) await typeInto(page, cell, text);
    await typeInto(page, 'Edit57', 'x');
    await page.keyboard.press('Enter');
    await page.click('#Main1');
    await page.click('#reset1');
    await page.waitForTimeout(300);
    // What the page loads; its worker's script and the files the worker
    // keeps are asked for by the browser and the worker.
    const own = ['/', '/style.css', '/layout.css', '/brackwood.js', '/app.js', '/brackwood.wasm', '/favicon.svg'];
    for (const url of requests) {
      assert.ok(url.startsWith(`${session.server.origin}/`), url);
      assert.ok(own.includes(new URL(url).pathname), url);
    }
    assert.equal(new Set(requests.map((url) => new URL(url).pathname)).size, own.length);
    const icons = ['/icon-192.png', '/icon-512.png', '/icon-maskable-512.png'];
    const kept = ['/', '/style.css', '/layout.css', '/brackwood.js', '/app.js', '/brackwood.wasm', '/favicon.svg',
      '/manifest.webmanifest', '/sw.js', ...icons];
    for (const path of transferred.keys()) {
      if (path.endsWith(' (worker)')) assert.ok(kept.includes(path.slice(0, -9)), path);
    }
    // Sent compressed (a file asked for again unchanged: a 304 without a
    // body), and the whole site within 144 kB as transferred: it measured
    // 144,161 bytes with what to offer, deals by id and tab locks, backup
    // and restore, the trash and finding deals, and the working of each
    // figure (the module 75 kB of it before what to offer, the analysis'
    // field table and the working's record).
    assert.equal([...transferred.keys()].filter((path) => !path.endsWith(' (worker)')).length, own.length);
    // (The install icons, which the worker keeps for installing offline,
    // are PNGs, already compressed, and no part of the page.)
    const pageFiles = [...transferred].filter(([path]) => !icons.includes(path.replace(' (worker)', '')));
    for (const [path, { encoding, status }] of pageFiles) {
      assert.ok(status === 304 || ['br', 'gzip'].includes(encoding), `${path}: ${encoding}`);
    }
    const total = pageFiles.reduce((sum, [, { bytes }]) => sum + bytes, 0);
    assert.ok(total <= 144 * 1024, `${total} bytes transferred: ${JSON.stringify([...transferred])}`);
    // Fetched ahead while the page is parsed, and that fetch is the one used.
    assert.equal(requests.filter((url) => new URL(url).pathname === '/brackwood.wasm').length, 1);
    await context.close();
  });

  it('the single file works from file:// and requests nothing else', async () => {
    const context = await session.chromium.browser.newContext();
    const requests = [];
    context.on('request', (request) => requests.push(request.url()));
    const page = await context.newPage();
    const file = pathToFileURL(join(site, 'brackwood.html')).href;
    await page.goto(file);
    await page.waitForSelector('html[data-ready="true"]');
    for (const [cell, text] of TRACED) await typeInto(page, cell, text);
    assert.equal(await page.inputValue('#Edit67'), '4487');
    assert.equal(await page.inputValue('#Edit70'), '-8.64');
    await typeInto(page, 'Edit57', 'x');
    assert.deepEqual(await failuresShown(page), ["'x' is not a valid floating point value."]);
    assert.deepEqual(requests.filter((url) => !url.startsWith('data:')), [file]);
    await context.close();
  });
});

describe('a phone', () => {
  for (const width of [360, 430]) {
    it(`${width} px wide: one column, no horizontal scrolling, every cell reached and typed`, async () => {
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { viewport: { width, height: 780 } });
      const overflow = () => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      assert.equal(await overflow(), 0);
      const lefts = await page.locator('fieldset').evaluateAll((boxes) => boxes.map((box) => Math.round(box.getBoundingClientRect().left)));
      assert.equal(new Set(lefts).size, 1, `steps side by side: ${lefts}`);
      const editable = await page.locator('input.cell:not([readonly])').evaluateAll((inputs) => inputs.map((i) => i.id));
      for (const id of editable) {
        await page.click(`#${id}`);
        await page.keyboard.type('1');
        assert.equal(await page.inputValue(`#${id}`) !== '', true, id);
      }
      assert.equal(await overflow(), 0);
      await context.close();
    });
  }
});

describe('printing', () => {
  it('gives the steps and their figures on the page after the report\'s first, without menus, failures or the results bar', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    for (const [cell, text] of TRACED) await page.fill(`#${cell}`, text);
    await page.fill('#Edit57', 'x');  // leaves a failure shown
    const pdf = await page.pdf({ preferCSSPageSize: true });
    // The report's first page and the hold-and-sell part are on pages of
    // their own (print.test.mjs).
    const second = execFileSync('pdftotext', ['-f', '2', '-l', '2', '-layout', '-', '-'], { input: pdf }).toString();
    assert.match(second, /Nett Operating income/);
    assert.doesNotMatch(second, /Hold and sell/);
    await page.emulateMedia({ media: 'print' });
    const shown = (selector) => page.locator(selector).evaluate((e) => getComputedStyle(e).display !== 'none');
    assert.equal(await shown('#MainMenu1'), false);
    assert.equal(await shown('.failure-note'), false);
    assert.equal(await shown('#Results'), false);
    for (const selector of ['#GroupBox1', '#GroupBox6', '#Edit67']) assert.equal(await shown(selector), true, selector);
    await context.close();
  });
});

describe('reset', () => {
  it('offers Undo in a toast that the keyboard reaches, and Back restores the sheet too', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    for (const [cell, text] of TRACED) await typeInto(page, cell, text);
    const typed = await fieldTexts(page);
    const reset = async () => {
      await page.keyboard.press('F10');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      assert.deepEqual(await fieldTexts(page), Array(71).fill(''));
    };
    await reset();
    assert.equal(await page.locator('#Toast [role="status"]').textContent(), 'The sheet is empty.');
    // From the last field, Tab goes to Undo.
    await page.focus('#Memo1');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Undo');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('Edit67').value === '4487');
    assert.deepEqual(await fieldTexts(page), typed);
    assert.equal(await page.locator('#Toast button').isVisible(), false);
    await reset();
    await page.goBack();
    await page.waitForFunction(() => document.getElementById('Edit67').value === '4487');
    assert.deepEqual(await fieldTexts(page), typed);
    await context.close();
  });

  it('"exit" says where the user is that the tab stays open', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { viewport: { width: 390, height: 700 } });
    await page.locator('#Button1').scrollIntoViewIfNeeded();
    await page.click('#Button1');
    const toast = page.locator('#Toast');
    await page.waitForFunction(() => document.querySelector('#Toast p').textContent !== '');
    assert.equal(await toast.locator('p').textContent(), 'The browser keeps this tab open: close it to exit.');
    const box = await toast.boundingBox();
    assert.ok(box.y >= 0 && box.y + box.height <= 700 && box.x >= 0 && box.x + box.width <= 390, JSON.stringify(box));
    await context.close();
  });
});

describe('two-way cells and the results bar', () => {
  it('show who wrote a two-way cell, and the results as the cells\' own texts', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    for (const [cell, text] of TRACED) await typeInto(page, cell, text);
    const description = (id) => page.evaluate((cell) => document.getElementById(cell).getAttribute('aria-describedby')
      .split(' ').map((ref) => document.getElementById(ref).textContent).join(' '), id);
    assert.equal(await page.getAttribute('#Edit67', 'class'), 'cell computed');
    assert.equal(await description('Edit67'), 'Step 5: Loan Payment, computed');
    for (const cell of ['Edit62', 'Edit67', 'Edit69', 'Edit70']) {
      assert.equal(await page.textContent(`#Result${cell}`), await page.inputValue(`#${cell}`));
    }
    assert.equal(await page.textContent('#ResultEdit67'), '4487');
    await typeInto(page, 'Edit67', '5');  // the user's text now
    assert.equal(await page.getAttribute('#Edit67', 'class'), 'cell');
    assert.equal(await description('Edit67'), 'Step 5: Loan Payment');
    assert.equal(await page.textContent('#ResultEdit67'), '44875');
    assert.equal(await page.getAttribute('#Edit3', 'class'), 'cell');  // an input cell stays one
    await context.close();
  });
});

describe('loading', () => {
  it('says so when the module cannot load, and without JavaScript', async () => {
    const context = await session.chromium.browser.newContext();
    await context.route('**/brackwood.wasm', (route) => route.abort());
    const page = await context.newPage();
    await page.goto(`${session.server.origin}/`);
    await page.waitForSelector('#LoadFailure:not([hidden])');
    assert.match(await page.textContent('#LoadFailure'), /could not start.*Reload the page/s);
    assert.equal(await page.getAttribute('#LoadFailure', 'role'), 'alert');
    assert.equal(await page.locator('input.cell:disabled').count(), 71);
    await context.close();
    const off = await session.chromium.browser.newContext({ javaScriptEnabled: false });
    const still = await off.newPage();
    await still.goto(`${session.server.origin}/`);
    assert.match(await still.locator('noscript').evaluate((e) => e.textContent), /needs JavaScript/);
    assert.equal(await still.locator('noscript p').isVisible(), true);
    await off.close();
  });

  it('keeps the cells disabled until the module is ready', async () => {
    const context = await session.chromium.browser.newContext();
    let release;
    const held = new Promise((done) => { release = done; });
    await context.route('**/brackwood.wasm', async (route) => {
      await held;
      await route.continue();
    });
    const page = await context.newPage();
    await page.goto(`${session.server.origin}/`, { waitUntil: 'domcontentloaded' });
    assert.equal(await page.locator('input.cell:disabled').count(), 71);
    release();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await page.locator('input.cell:disabled').count(), 0);
    await context.close();
  });

  it('works where the server does not call the module application/wasm', async () => {
    const context = await session.chromium.browser.newContext();
    await context.route('**/brackwood.wasm', async (route) => {
      const response = await route.fetch();
      await route.fulfill({ response, headers: { ...response.headers(), 'content-type': 'application/octet-stream' } });
    });
    const page = await context.newPage();
    await page.goto(`${session.server.origin}/`);
    await page.waitForSelector('html[data-ready="true"]', { timeout: 10000 });
    for (const [cell, text] of TRACED) await typeInto(page, cell, text);
    assert.equal(await page.inputValue('#Edit67'), '4487');
    await context.close();
  });
});
