// worksheet-replay on a script, and the page playing the same script as a
// user would: each keystroke, replacement, Backspace or clearing is one
// input event; every failure dialog is read and closed with its OK button.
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
// typing) and returns the dialogs' texts in order and the 71 fields.
export function playInPage(page, commands) {
  return page.evaluate(async (script) => {
    const dialog = document.getElementById('Report');
    const reports = [];
    const drain = async () => {
      while (dialog.open) {
        reports.push(document.getElementById('ReportText').textContent);
        const closed = new Promise((done) => dialog.addEventListener('close', done, { once: true }));
        document.getElementById('ReportOK').click();
        await closed;
      }
    };
    const edit = async (input, text) => {
      input.value = text;
      input.dispatchEvent(new InputEvent('input', { bubbles: true }));
      await drain();
    };
    for (const c of script) {
      if (c.op === 'reset') {
        document.getElementById('reset1').click();
        await drain();
        continue;
      }
      const input = document.getElementById(c.cell);
      if (input.readOnly) continue;  // a user cannot type there
      if (c.op === 'type') {
        for (const character of Array.from(c.text)) await edit(input, input.value + character);
      } else if (c.op === 'set') {
        await edit(input, c.text);
      } else if (c.op === 'clear') {
        await edit(input, '');
      } else if (c.op === 'back') {
        for (let i = 0; i < c.count && input.value !== ''; ++i) await edit(input, Array.from(input.value).slice(0, -1).join(''));
      }
    }
    const fields = Array.from({ length: 71 }, (_, i) => document.getElementById(`Edit${i + 1}`).value);
    return { reports, fields };
  }, commands);
}

// Back to a fresh worksheet between scripts: the reset command, with any
// dialogs it shows closed.
export async function resetPage(page) {
  await playInPage(page, [{ op: 'reset' }]);
}
