// Takes the page's screenshots for the README: the worked example typed key
// by key on a wide screen, on a phone (from the top, the results bar at the
// bottom of the screen), and in the dark scheme; and the hold-and-sell part
// for the example with a 30-year loan held 10 years.
//
//   node web/screenshots.mjs [OUTPUT_DIR]    (docs/ by default; the site
//   must be built: scripts/bootstrap web --build-only)
import { join, resolve } from 'node:path';
import { launch, openPage, repository, serveSite } from './tests/browser.mjs';

const out = resolve(process.argv[2] ?? join(repository, 'docs'));
const example = [['Edit3', '50'], ['Edit5', '1000'], ['Edit2', '5'], ['Edit10', '100'], ['Edit61', '8'],
  ['Edit64', '100000'], ['Edit65', '10'], ['Edit66', '240'], ['Edit1', '4']];

const server = await serveSite();
const chromium = await launch();
try {
  for (const { name, viewport, colorScheme, fullPage } of [
    { name: 'web-desktop.png', viewport: { width: 1280, height: 680 }, colorScheme: 'light' },
    { name: 'web-dark.png', viewport: { width: 1280, height: 680 }, colorScheme: 'dark' },
    { name: 'web-phone.png', viewport: { width: 390, height: 844 }, colorScheme: 'light' },
  ]) {
    const { page, context } = await openPage(chromium.browser, `${server.origin}/`, { viewport, colorScheme });
    for (const [cell, text] of example) {
      await page.click(`#${cell}`);
      await page.keyboard.type(text);
    }
    if (name === 'web-phone.png') await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: join(out, name), fullPage });
    console.log(join(out, name));
    await context.close();
  }
  // The hold-and-sell part: the example's loan over 30 years, growth, a
  // selling cost and purchase costs.
  const { page, context } = await openPage(chromium.browser,
    `${server.origin}/#${example.map(([cell, text]) => `${cell}=${cell === 'Edit66' ? '360' : text}`).join('&')}` +
    '&income_growth=2&expense_growth=2.5&value_growth=2&selling_costs=6&purchase_costs=8000',
    { viewport: { width: 1280, height: 900 }, colorScheme: 'light' });
  await page.waitForSelector('#whatif-chart:not([aria-busy])', { state: 'attached' });
  await page.locator('#Hold').screenshot({ path: join(out, 'web-hold.png') });
  console.log(join(out, 'web-hold.png'));
  await context.close();
} finally {
  await chromium.close();
  await server.close();
}
