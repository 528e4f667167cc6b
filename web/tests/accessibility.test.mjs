// axe-core finds no violation of WCAG 2.1 A and AA on the page as loaded,
// with a menu open, with a failure shown, after a reset with its Undo, in
// both colour schemes, on a phone's screen with the results bar, and when
// the module cannot load.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { browserSession, openPage } from './browser.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const session = browserSession();

async function violations(page) {
  await page.addScriptTag({ path: axePath });
  const result = await page.evaluate(() =>
    window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
  return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
}

describe('accessibility (axe-core, WCAG 2.1 A and AA)', () => {
  for (const colorScheme of ['light', 'dark']) {
    it(`the page, a menu open and a failure shown, ${colorScheme}`, async () => {
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { colorScheme });
      await page.fill('#Edit3', '50');
      await page.fill('#Edit1', '4');
      assert.deepEqual(await violations(page), [], 'the page');
      await page.keyboard.press('F10');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowRight');
      assert.deepEqual(await violations(page), [], 'a menu open');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Escape');
      await page.fill('#Edit3', 'abc');
      await page.waitForSelector('.failure-note:not([hidden])');
      assert.deepEqual(await violations(page), [], 'a failure shown');
      await page.click('#Main1');
      await page.click('#reset1');
      await page.waitForSelector('#Toast.shown button:not([hidden])');
      assert.deepEqual(await violations(page), [], 'reset, with its Undo');
      await context.close();
    });
  }

  for (const colorScheme of ['light', 'dark']) {
    it(`a phone's screen with the results bar and a failure, ${colorScheme}`, async () => {
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`,
        { viewport: { width: 390, height: 800 }, colorScheme });
      assert.deepEqual(await violations(page), [], 'as loaded');
      await page.fill('#Edit3', '50');
      await page.fill('#Edit1', '4');
      await page.fill('#Edit61', '8');
      await page.fill('#Edit5', '1,000');
      assert.deepEqual(await violations(page), [], 'typed, a failure shown');
      await page.click('#Main1');
      assert.deepEqual(await violations(page), [], 'a menu open');
      await context.close();
    });
  }

  it('the message when the module cannot load', async () => {
    const context = await session.chromium.browser.newContext();
    await context.route('**/brackwood.wasm', (route) => route.abort());
    const page = await context.newPage();
    await page.goto(`${session.server.origin}/`);
    await page.waitForSelector('#LoadFailure:not([hidden])');
    assert.deepEqual(await violations(page), []);
    await context.close();
  });
});
