// axe-core finds no violation of WCAG 2.1 A and AA on the page as loaded,
// with a menu open, with a failure shown, in both colour schemes and
// on a phone's screen.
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
      await context.close();
    });
  }

  it('a phone\'s screen', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { viewport: { width: 390, height: 800 } });
    assert.deepEqual(await violations(page), []);
    await context.close();
  });
});
