// The layout holds at every size: no two labels or fields overlap, no text
// is cut, nothing stands outside its step or the screen, at phone to wide
// screen widths, at 200 % zoom, in print and in other faces; one layout or
// the other holds on each side of the breakpoint; nothing covers the
// results bar beside the page. On a phone the fields follow the reading
// order, and the worked example typed in that order gives the window's
// figures.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { browserSession, fieldTexts, openPage, repository, site } from './browser.mjs';
import { replay } from './replay.mjs';
import { parseScript, scriptText } from './scripts.mjs';

const session = browserSession();

// What is wrong with the layout as it stands, one line each.
function faults(page) {
  return page.evaluate(() => {
    const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const wide = getComputedStyle(document.documentElement).getPropertyValue('--layout').trim() === 'wide';
    const parts = [...document.querySelectorAll(
      '#Form1 .label, #Form1 legend, #Form1 .field-name, #Form1 input, #Form1 textarea, #Form1 button')].filter(shown);
    if (wide && matchMedia('screen').matches) parts.push(document.getElementById('Results'));
    const name = (e) => e.id || `${e.tagName.toLowerCase()}.${e.className} "${e.textContent.slice(0, 20)}"`;
    const found = [];
    const boxes = parts.map((e) => [e, e.getBoundingClientRect()]);
    const slack = 0.5;
    for (let i = 0; i < boxes.length; ++i) {
      const [a, ra] = boxes[i];
      for (let j = i + 1; j < boxes.length; ++j) {
        const [b, rb] = boxes[j];
        const across = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
        const down = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
        if (across > slack && down > slack) found.push(`${name(a)} overlaps ${name(b)}`);
      }
      const step = a.closest('fieldset');
      if (step && a.tagName !== 'LEGEND') {
        const rs = step.getBoundingClientRect();
        if (ra.left < rs.left - slack || ra.right > rs.right + slack || ra.top < rs.top - slack || ra.bottom > rs.bottom + slack) {
          found.push(`${name(a)} outside ${step.id}`);
        }
      }
      if (ra.left < -slack || ra.right > document.documentElement.clientWidth + slack) found.push(`${name(a)} outside the screen`);
      if (!['INPUT', 'TEXTAREA'].includes(a.tagName) && a.scrollWidth > a.clientWidth + 1) found.push(`${name(a)} cut`);
    }
    if (document.documentElement.scrollWidth > document.documentElement.clientWidth) found.push('scrolls sideways');
    return found;
  });
}

const faces = [null, 'DejaVu Sans', 'Liberation Sans', 'DejaVu Serif'];

describe('layout', () => {
  for (const face of faces) {
    it(`nothing overlaps or sticks out at 320 to 1920 px and 200 % zoom, ${face ?? 'the page\'s own faces'}`, async () => {
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
      if (face) await page.addStyleTag({ content: `* { font-family: "${face}" !important; }` });
      // Long texts where they are longest: failures and big figures shown.
      await page.fill('#Edit3', '1e300');
      await page.fill('#Edit1', '4');
      await page.fill('#Edit5', '123456789.123');
      for (const width of [320, 390, 768, 1280, 1920]) {
        await page.setViewportSize({ width, height: 900 });
        assert.deepEqual(await faults(page), [], `${width} px`);
      }
      await context.close();
      const zoomed = await session.chromium.browser.newContext({ viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 });
      const other = await zoomed.newPage();
      await other.goto(`${session.server.origin}/`);
      await other.waitForSelector('html[data-ready="true"]');
      if (face) await other.addStyleTag({ content: `* { font-family: "${face}" !important; }` });
      assert.deepEqual(await faults(other), [], '200 % on 1280 px');
      await zoomed.close();
    });
  }

  it('nothing overlaps in print, in any of the faces', async () => {
    // An upright A4 page less its margins, at 96 dpi.
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { viewport: { width: 703, height: 1009 } });
    await page.emulateMedia({ media: 'print' });
    for (const face of faces) {
      if (face) await page.addStyleTag({ content: `* { font-family: "${face}" !important; }` });
      assert.deepEqual(await faults(page), [], face ?? 'the page\'s own faces');
    }
    await context.close();
  });

  it('takes one layout or the other at one pixel each side of the breakpoint, which layout.css and style.css share', async () => {
    const wideFrom = Number(/@media \(min-width: (\d+)px\), print/.exec(readFileSync(join(site, 'layout.css'), 'utf8'))[1]);
    assert.match(readFileSync(join(site, 'style.css'), 'utf8'), new RegExp(`@media screen and \\(width ?< ?${wideFrom}px\\)`));
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    for (const [width, layout] of [[wideFrom - 1, 'narrow'], [wideFrom, 'wide']]) {
      await page.setViewportSize({ width, height: 900 });
      const state = await page.evaluate(() => ({
        layout: getComputedStyle(document.documentElement).getPropertyValue('--layout').trim(),
        stacked: getComputedStyle(document.querySelector('.sheet')).display === 'flex',
        heads: getComputedStyle(document.querySelector('.grid thead')).display !== 'none',
        columns: getComputedStyle(document.querySelector('.columns')).gridTemplateColumns.split(' ').length,
      }));
      const narrow = layout === 'narrow';
      assert.deepEqual(state, { layout, stacked: narrow, heads: !narrow, columns: narrow ? 1 : 3 }, `${width} px`);
      assert.deepEqual(await faults(page), [], `${width} px`);
    }
    await context.close();
  });

  it('keeps the results bar uncovered beside the page at 1280, 1440 and 1920 px, the hold-and-sell part scrolled up', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await page.fill('#Edit1', '4');
    for (const width of [1280, 1440, 1920]) {
      await page.setViewportSize({ width, height: 800 });
      for (const target of ['#hold-table', '#hold-schedule', '#Deals']) {
        await page.evaluate((selector) => document.querySelector(selector).scrollIntoView(), target);
        const covered = await page.evaluate(() => {
          const bar = document.getElementById('Results');
          const box = bar.getBoundingClientRect();
          const found = [];
          if (box.top < 0 || box.bottom > innerHeight) found.push(`the bar at ${box.top}..${box.bottom}`);
          for (const e of bar.querySelectorAll('dt, dd')) {
            const r = e.getBoundingClientRect();
            for (const x of [r.left + 1, (r.left + r.right) / 2, r.right - 1]) {
              const at = document.elementFromPoint(x, r.top + r.height / 2);
              if (!bar.contains(at)) found.push(`${e.textContent || e.id} under ${at?.id || at?.className || at?.tagName}`);
            }
          }
          return found;
        });
        assert.deepEqual(covered, [], `${width} px, ${target} in view`);
      }
    }
    await context.close();
  });

  it('has one h1, the window\'s caption, as axe-core\'s page-has-heading-one asks', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    const caption = /<title>([^<]*)<\/title>/.exec(readFileSync(join(site, 'index.html'), 'utf8'))[1];
    assert.deepEqual(await page.locator('h1').allTextContents(), [caption]);
    await page.addScriptTag({ path: createRequire(import.meta.url).resolve('axe-core/axe.min.js') });
    const result = await page.evaluate(() => window.axe.run(document, { runOnly: { type: 'rule', values: ['page-has-heading-one'] } }));
    assert.deepEqual(result.violations.map((v) => v.id), []);
    await context.close();
  });

  it('has Step 1 as a table with column and row headers', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    const headers = await page.locator('#GroupBox1 th[scope="col"]').allTextContents();
    assert.deepEqual(headers, ['rooms/unit', 'no. of units', 'sq m./unit', 'rent/unit/month', 'total sq m', 'rent/unit/year',
      'tot rent/month', 'tot pot rent / year', 'Vacancy % / year', 'Total rent/year', 'Total rent/year/sq m']);
    assert.deepEqual(await page.locator('#GroupBox1 th[scope="row"]').allTextContents(), ['1', '2', '3', '4', 'TOTAL']);
    // Every cell of the step is in the table, the units of rows 1 to 3 too.
    assert.equal(await page.locator('#GroupBox1 table input.cell').count(), 45);
    assert.equal(await page.locator('#GroupBox1 tbody tr:first-child td:nth-of-type(1) input').getAttribute('id'), 'Edit1');
    await context.close();
  });
});

describe('a phone\'s order', () => {
  it('walks each row of Step 1 as units, sq m/unit, rent/unit/month, vacancy, then its results; the worked example gives the same figures', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { viewport: { width: 390, height: 800 } });
    const order = [await page.evaluate(() => document.activeElement.id)];
    for (let i = 0; i < 72; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order.slice(0, 10), ['Edit1', 'Edit3', 'Edit5', 'Edit2', 'Edit4', 'Edit6', 'Edit11', 'Edit7', 'Edit8', 'Edit9']);
    assert.equal(order.at(-1), 'Memo1');
    // Each field below the one before it, or beside it on its right.
    const places = await page.evaluate((ids) => ids.map((id) => {
      const e = document.getElementById(id);
      const r = (e.closest('td') ?? e).getBoundingClientRect();
      return [r.top + scrollY, r.left];
    }), order);
    for (let i = 1; i < places.length; ++i) {
      const [[top0, left0], [top1, left1]] = [places[i - 1], places[i]];
      assert.ok(top1 > top0 + 0.5 || (Math.abs(top1 - top0) <= 0.5 && left1 > left0), `${order[i - 1]} then ${order[i]}`);
    }
    // The worked example, typed field after field in this order.
    const traced = parseScript(readFileSync(join(repository, 'tests/data/calc/traced_keystroke.replay'), 'utf8'));
    const inOrder = [...traced].sort((a, b) => order.indexOf(a.cell) - order.indexOf(b.cell));
    await page.focus(`#${order[0]}`);
    let at = 0;
    for (const c of inOrder) {
      while (order[at] !== c.cell) {
        await page.keyboard.press('Tab');
        ++at;
      }
      await page.keyboard.type(c.text);
    }
    const expected = replay(scriptText(inOrder, '.'));
    assert.deepEqual(await fieldTexts(page), expected.fields);
    assert.deepEqual(await fieldTexts(page), replay(scriptText(traced, '.')).fields);
    assert.equal(await page.inputValue('#Edit67'), '4487');
    // The results bar stays in view.
    const bar = await page.locator('#Results').boundingBox();
    assert.ok(bar.y >= 0 && bar.y + bar.height <= 800, JSON.stringify(bar));
    assert.equal(await page.textContent('#ResultEdit67'), '4487');
    await context.close();
  });
});

describe('menus on a phone', () => {
  it('open as panels no wider than the screen, with a row back; the blank item is named', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { viewport: { width: 390, height: 800 } });
    await page.click('#Principles1');
    const panel = page.locator('#Principles1 + [role="menu"]');
    const box = await panel.boundingBox();
    assert.ok(box.x >= 0 && box.x + box.width <= 390, JSON.stringify(box));
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
    const back = panel.locator('.back').first();
    assert.equal(await back.isVisible(), true);
    await back.click();
    assert.equal(await panel.isVisible(), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'Principles1');
    const blank = page.locator('[role="menuitem"].blank');
    assert.equal(await blank.count(), 1);
    assert.equal(await blank.textContent(), '(empty)');
    await context.close();
  });
});
