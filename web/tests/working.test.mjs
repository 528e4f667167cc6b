// The working of a figure in the page: a cell's "how?" button (by mouse
// and by touch) and F1 in a cell open #working, which names the figure,
// gives its formula in words and each step with its own numbers, ends at
// the text the cell shows, opens the working of each operand in turn, and
// closes with Escape, the focus back where it was; characters typed still
// enter the cell. axe-core finds nothing in it; under de-DE the steps carry
// the decimal comma.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { browserSession, openPage } from './browser.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const session = browserSession();

const TRACED = [['Edit3', '50'], ['Edit5', '1000'], ['Edit2', '5'], ['Edit10', '100'], ['Edit61', '8'],
  ['Edit64', '100000'], ['Edit65', '10'], ['Edit66', '240'], ['Edit1', '4']];

async function typeSheet(page, sheet = TRACED) {
  for (const [cell, text] of sheet) await page.fill(`#${cell}`, text);
}

const steps = (page) => page.locator('#working ol > li').allTextContents();
const focusedIn = (page, selector) => page.evaluate((s) => Boolean(document.activeElement?.closest(s)), selector);

describe('the working of a figure', () => {
  it('opens by mouse with the formula and every step, down to the figure shown', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeSheet(page);
    await page.hover('#Edit62');
    await page.click('button.how[data-how="62"]');
    const panel = page.locator('#working');
    await panel.waitFor({ state: 'visible' });
    assert.match(await panel.locator('h2').textContent(), /Purchase Price/);
    assert.equal(await panel.getAttribute('role') ?? 'complementary', 'complementary');
    assert.ok(await focusedIn(page, '#working'), 'the focus moves into the panel');
    assert.match(await panel.textContent(), /Purchase Price = Nett Operating income \/ \(Capitalization rate in % \/ 100\), truncated toward zero/);
    const items = await steps(page);
    assert.match(items[0], /Nett Operating income holds “45200”, read as a number/);
    assert.match(items.join('\n'), /\(8\) \/ 100, rounded to extended \(64-bit significand, to nearest\): 0\.08/);
    assert.match(items.join('\n'), /rounded to a double/);
    assert.match(items.join('\n'), /truncated toward zero/);
    assert.match(items.at(-1), /written as a number: 565000$/);
    assert.equal(await page.inputValue('#Edit62'), '565000');
    // The exact value of an 80-bit step, a click away.
    const exact = panel.locator('ol details').first();
    await exact.locator('summary').click();
    assert.match(await exact.textContent(), /exactly 0\.0799999999999999999983/);
    assert.match(await panel.textContent(), /=TRUNC\(45200\/\(8\/100\)\)/);
    assert.match(await page.locator('#working [role="status"]').textContent(), /How Purchase Price is computed/);
    // An operand opens its own working: the nett income is a copy.
    await panel.locator('button.working-link', { hasText: 'Nett Operating income' }).first().click();
    assert.match(await panel.locator('h2').textContent(), /Nett Operating income/);
    assert.match(await panel.textContent(), /A copy of the text of Nett total income/);
    await page.keyboard.press('Escape');
    assert.ok(await panel.isHidden());
    assert.equal(await page.evaluate(() => document.activeElement.id), 'Edit62', 'the focus is back in the cell');
    await context.close();
  });

  it('opens with F1 in a cell, which still takes every character typed, and says what the user typed', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    await typeSheet(page);
    await page.focus('#Edit67');
    await page.keyboard.press('F1');
    await page.locator('#working').waitFor({ state: 'visible' });
    assert.match(await page.locator('#working').textContent(), /Payback \/ month = /);
    const items = await steps(page);
    assert.ok(items.some((item) => /^Loan period months holds “240”, read as a whole number/.test(item)), items.join('\n'));
    assert.ok(items.some((item) => /^ln of step/.test(item)), 'the logarithm is a step');
    assert.match(items.at(-1), /4487$/);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'Edit67');
    await page.focus('#Edit61');
    await page.keyboard.press('F1');
    assert.match(await page.locator('#working').textContent(), /You typed this text/);
    await page.keyboard.press('Escape');
    await page.keyboard.type('5');
    assert.equal(await page.inputValue('#Edit61'), '85', 'typing goes on in the cell');
    // A failing run leaves the price with its earlier text, and says so.
    await page.keyboard.type('x');
    await page.focus('#Edit62');
    await page.keyboard.press('F1');
    assert.match(await page.locator('#working').textContent(),
      /from an earlier run: a later run, when Capitalization rate in % changed, stopped with “'85x' is not a valid floating point value\.”/);
    await context.close();
  });

  it('opens by touch, and axe-core finds nothing in the open panel', async () => {
    const context = await session.chromium.browser.newContext({ hasTouch: true, viewport: { width: 390, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${session.server.origin}/`);
    await page.waitForSelector('html[data-ready="true"]');
    await typeSheet(page);
    await page.tap('#Edit70');
    await page.locator('button.how[data-how="70"]').tap();
    await page.locator('#working').waitFor({ state: 'visible' });
    assert.match(await page.locator('#working h2').textContent(), /Cash on cash/);
    assert.match((await steps(page)).at(-1), /-8\.64$/);
    await page.addScriptTag({ path: axePath });
    const result = await page.evaluate(() =>
      window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`), []);
    await page.locator('#working .working-close').tap();
    assert.ok(await page.locator('#working').isHidden());
    await context.close();
  });

  it('writes the decimal comma under de-DE', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { locale: 'de-DE' });
    await typeSheet(page, [['Edit57', '45200,5'], ['Edit61', '8']]);
    await page.focus('#Edit62');
    await page.keyboard.press('F1');
    const items = (await steps(page)).join('\n');
    assert.match(items, /holds “45200,5”/);
    assert.match(items, /\(8\) \/ 100, rounded to extended \(64-bit significand, to nearest\): 0,08/);
    assert.match(items.split('\n').at(-1), /565006$/);
    assert.match(await page.locator('#working').textContent(), /=TRUNC\(45200,5\/\(8\/100\)\)/);
    await context.close();
  });
});
