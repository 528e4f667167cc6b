// worksheet-replay on a script, and the page playing the same script as a
// user would: each keystroke, replacement, Backspace or clearing is one
// input event, after which the failures it shows are read.
import { execFileSync } from 'node:child_process';
import { replayProgram } from './browser.mjs';

// What worksheet-replay prints: the reports in order and the 71 texts.
export function replay(script) {
  const out = execFileSync(replayProgram, [], { input: script, encoding: 'utf8' });
  const reports = [];
  const fields = [];
  for (const line of out.split('\n')) {
    if (line.startsWith('! ')) reports.push(line.slice(2));
    else if (line.startsWith('Edit')) fields.push(line.slice(line.indexOf('=') + 1));
  }
  return { reports, fields };
}

// Plays the commands in the page by input events (the page's own path for
// typing) and returns the failures shown, in order, and the 71 fields. Each
// edit's failures are read from the live region #failures and must stand,
// the same, under the edited cell; a failure list that outlives its edit or
// a note elsewhere is returned as `misplaced`.
export function playInPage(page, commands) {
  return page.evaluate(async (script) => {
    const region = document.getElementById('failures');
    const reports = [];
    const misplaced = [];
    const texts = (list) => [...list.querySelectorAll('li')].map((li) => li.textContent);
    const read = (input) => {
      const shown = texts(region);
      reports.push(...shown);
      const note = document.querySelector('.failure-note:not([hidden])');
      const underCell = note && note.previousElementSibling === input ? texts(note) : [];
      if (JSON.stringify(underCell) !== JSON.stringify(shown)) misplaced.push({ cell: input?.id, shown, underCell });
    };
    const edit = (input, text) => {
      input.value = text;
      input.dispatchEvent(new InputEvent('input', { bubbles: true }));
      read(input);
    };
    for (const c of script) {
      if (c.op === 'reset') {
        document.querySelector('[data-command="reset"]').click();
        read(document.activeElement);
        continue;
      }
      const input = document.getElementById(c.cell);
      if (input.readOnly) continue;  // a user cannot type there
      if (c.op === 'type') {
        for (const character of Array.from(c.text)) edit(input, input.value + character);
      } else if (c.op === 'set') {
        edit(input, c.text);
      } else if (c.op === 'clear') {
        edit(input, '');
      } else if (c.op === 'back') {
        for (let i = 0; i < c.count && input.value !== ''; ++i) edit(input, Array.from(input.value).slice(0, -1).join(''));
      }
    }
    const fields = [...document.querySelectorAll('input[data-cell]')]
      .sort((a, b) => a.dataset.cell - b.dataset.cell).map((input) => input.value);
    return { reports, fields, misplaced };
  }, commands);
}

// Back to a fresh worksheet between scripts: the reset command.
export async function resetPage(page) {
  await playInPage(page, [{ op: 'reset' }]);
}

// Plays the commands as a person at a keyboard and mouse: a click in the
// cell and End, then each key (a replacement is a paste over the selected
// text); after each failure a click on the page beside the cell, and the
// typing goes on. Returns the failures shown, in order, and the 71 fields.
export async function typeInPage(page, commands) {
  // A spot in a step box where nothing is: its bottom-right corner.
  const blankSpot = async () => {
    const box = await page.locator('#GroupBox1').boundingBox();
    return [box.x + box.width - 4, box.y + box.height - 4];
  };
  const reports = [];
  // A key that changes nothing (Backspace in an empty cell) is no edit.
  await page.evaluate(() => {
    window.inputEvents = 0;
    document.addEventListener('input', () => { window.inputEvents += 1; }, true);
  });
  let seen = 0;
  const afterEdit = async (command) => {
    const events = await page.evaluate(() => window.inputEvents);
    if (events === seen && !command) return;
    seen = events;
    const shown = await page.locator('#failures li').allTextContents();
    reports.push(...shown);
    if (shown.length) await page.mouse.click(...await blankSpot());
  };
  for (const c of commands) {
    if (c.op === 'reset') {
      await page.click('#Main1');
      await page.click('[data-command="reset"]');
      await afterEdit(true);
      continue;
    }
    const cell = page.locator(`#${c.cell}`);
    if (await cell.getAttribute('readonly') !== null) continue;
    await cell.click();
    await page.keyboard.press('End');
    if (c.op === 'type') {
      for (const key of Array.from(c.text)) {
        await page.keyboard.type(key);
        await afterEdit();
      }
    } else if (c.op === 'set' || c.op === 'clear') {
      await page.keyboard.press('ControlOrMeta+A');
      if (c.op === 'set' && c.text !== '') await page.keyboard.insertText(c.text);
      else await page.keyboard.press('Backspace');
      await afterEdit();
    } else if (c.op === 'back') {
      for (let i = 0; i < c.count && await cell.inputValue() !== ''; ++i) {
        await page.keyboard.press('Backspace');
        await afterEdit();
      }
    }
  }
  const fields = await page.evaluate(() => [...document.querySelectorAll('input[data-cell]')]
    .sort((a, b) => a.dataset.cell - b.dataset.cell).map((input) => input.value));
  return { reports, fields };
}
