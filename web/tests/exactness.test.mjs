// The page computes what worksheet-replay computes: every field and every
// failure's text, in order, on the same script.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { browserSession, fieldTexts, openPage, repository } from './browser.mjs';
import { playInPage, replay, resetPage, typeInPage } from './replay.mjs';
import { generateScript, parseScript, random, scriptText } from './scripts.mjs';

const session = browserSession();

const editableCells = (page) =>
  page.evaluate(() => [...document.querySelectorAll('input.cell:not([readonly])')].map((input) => Number(input.id.slice(4))));

// Plays each script in one page (reset in between) and compares it with
// worksheet-replay.
async function compareScripts(page, scripts, separator) {
  for (const [index, commands] of scripts.entries()) {
    const text = scriptText(commands, separator);
    const expected = replay(text);
    await resetPage(page);
    const { misplaced, ...got } = await playInPage(page, commands);
    assert.deepEqual(got, expected, `script ${index}:\n${text}`);
    assert.deepEqual(misplaced, [], `script ${index}:\n${text}`);
  }
}

// The fields of one line of the generator's CSV (quoted fields hold no quotes).
function csvFields(line) {
  const fields = [''];
  let quoted = false;
  for (const c of line) {
    if (c === '"') quoted = !quoted;
    else if (c === ',' && !quoted) fields.push('');
    else fields[fields.length - 1] += c;
  }
  return fields;
}

describe('exactness against worksheet-replay', () => {
  it('types the traced keystroke key by key', async () => {
    const traced = readFileSync(join(repository, 'tests/data/calc/traced_keystroke.replay'), 'utf8');
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    for (const c of parseScript(traced)) {
      await page.click(`#${c.cell}`);
      await page.keyboard.type(c.text);
    }
    const expected = replay(traced);
    assert.deepEqual(await fieldTexts(page), expected.fields);
    assert.equal(expected.fields[66], '4487');  // Payback / month, as traced
    await context.close();
  });

  for (const { locale, separator, count, seed } of [
    { locale: 'en-US', separator: '.', count: 260, seed: 1 },
    { locale: 'de-DE', separator: ',', count: 80, seed: 2 },
  ]) {
    it(`plays ${count} generated scripts with the ${locale} decimal separator "${separator}"`, async () => {
      const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`, { locale });
      const cells = await editableCells(page);
      const next = random(seed);
      const scripts = Array.from({ length: count }, () => generateScript(next, cells, separator, 4 + Math.floor(next() * 20)));
      await compareScripts(page, scripts, separator);
      await context.close();
    });
  }

  it('types generated scripts with keyboard and mouse, a click on each failure\'s message', async () => {
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    const cells = await editableCells(page);
    const next = random(3);
    let failures = 0;
    for (let index = 0; index < 16; ++index) {
      const commands = generateScript(next, cells, '.', 4 + Math.floor(next() * 12));
      const text = scriptText(commands, '.');
      const expected = replay(text);
      await resetPage(page);
      assert.deepEqual(await typeInPage(page, commands), expected, `script ${index}:\n${text}`);
      failures += expected.reports.length;
    }
    assert.ok(failures >= 10, `the scripts meet ${failures} failures`);
    await context.close();
  });

  it('enters the generated properties of scripts/gen-properties in Tab order', async () => {
    const csv = execFileSync(join(repository, 'scripts/gen-properties'), ['40', '7'], { encoding: 'utf8' });
    const { page, context } = await openPage(session.chromium.browser, `${session.server.origin}/`);
    // The cells by the names the window gives them (the page's accessible names).
    const byName = await page.evaluate(() => Object.fromEntries(
      [...document.querySelectorAll('input.cell')].map((input) => [input.getAttribute('aria-label'), input.id])));
    const tabOrder = await page.evaluate(() => [...document.querySelectorAll('input.cell')].map((input) => input.id));
    const rows = csv.trim().split('\n').map(csvFields);
    const header = rows[0].map((name) => byName[name]);
    const scripts = rows.slice(1).map((row) => tabOrder
      .map((cell) => ({ cell, text: row[header.indexOf(cell)] }))
      .filter(({ text }) => text !== undefined && text !== '')
      .map(({ cell, text }) => ({ op: 'set', cell, text })));
    assert.equal(header.filter(Boolean).length, header.length - 1, 'every column but the address names a cell');
    await compareScripts(page, scripts, '.');
    await context.close();
  });
});
