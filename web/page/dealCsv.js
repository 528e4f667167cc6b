// CSV in and out: the kept deals written as one CSV file in
// worksheet-batch's input format, and such a file read back as deals.
// The module reads and writes it (bridge.js csvExport and csvImport, the
// batch tool's own reader and header matching); this page shows what a
// file holds, and the rows it cannot take with why, before anything is
// kept. A file's texts only ever become texts of cells, inputs and memos,
// and the page's text (textContent).
//
// The file's "id" and "changed" columns carry each deal's identity and the
// time of its last change: a row whose id is kept here updates that deal
// (where the row is not older than it, and differs), any other row is a
// new deal, so that a file read back into the browser it came from keeps
// one deal each, in the order they were changed. A deal keeps its texts
// that do not read, as the sheet does; the preview names them.
import { planOf } from './backup.js';
import { dealName, newId } from './deals.js';

const LARGEST = 32 * 1024 * 1024;  // a larger file is not read at all
const SHOWN = 100;                 // rows shown in the preview, of each kind

// Writes `text` as a file the browser downloads.
export function download(text, name, type = 'text/csv;charset=utf-8') {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The records as bridge.js csvExport takes them: the time of the last
// change as text.
export const csvDeals = (records) => records.map((record) => ({ ...record, changed: new Date(record.changed).toISOString() }));

// The records of an import's deals (bridge.js csvImport), each with what
// becomes of it (backup.js planOf): [{ deal, record, plan }]. kept: a Map
// id -> record, the trash's included; a kept deal's status, creation and
// trash stay its own. decimal: the file's separator.
export function importRows(deals, decimal, kept, now = Date.now()) {
  const seen = new Set();
  return deals.map((deal) => {
    const id = deal.id && !seen.has(deal.id) ? deal.id : newId();
    seen.add(id);
    const time = Date.parse(deal.changed);
    const changed = Number.isFinite(time) ? time : now;
    const memo = typeof deal.memo === 'string' ? deal.memo : '';
    const name = typeof deal.name === 'string' ? deal.name.trim() : '';
    // A name that is the memo's first words (as exported) follows the memo.
    const named = name !== '' && name !== dealName({ memo, named: false });
    const base = kept.get(id) ?? { created: changed, status: 'considering' };
    const record = { ...base, id, name, named, memo, decimal, cells: texts(deal.cells), hold: texts(deal.hold), changed };
    delete record.rev;  // the row's version is its time alone
    if (!named) record.name = dealName(record);
    return { deal, record, plan: planOf(kept, record) };
  });
}
const texts = (object) => Object.fromEntries(Object.entries(object ?? {}).filter(([, text]) => typeof text === 'string' && text !== ''));

// A message as a sentence of the page: with its full stop.
export const sentence = (text) => (/[.!?…]$/.test(text) ? text : `${text}.`);

// The file's bytes, for the module to read (bridge.js csvImport, which
// names bytes that are not text), or why it was not read.
export async function fileBytes(file, largest = LARGEST) {
  if (file.size > largest) return { error: `The file is ${Math.round(file.size / 1048576)} MB; a file of deals is far smaller, so it was not read.` };
  try {
    return { bytes: await file.arrayBuffer() };
  } catch (error) {
    return { error: `The browser could not read the file (${error?.message ?? error}).` };
  }
}

const PLAN_WORDS = { added: 'new', updated: 'updates the kept one', left: 'kept as it is' };
const count = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// section: #import-preview; keep(records): keeps the new and updated deals
// of a file.
export function importPreview(section, keep) {
  const summary = section.querySelector('.import-summary');
  const table = section.querySelector('table');
  const rejectedList = section.querySelector('.import-rejected');
  const notesList = section.querySelector('.import-notes');
  const button = section.querySelector('.import-keep');
  let rows = [];

  const list = (element, items) => {
    element.replaceChildren();
    for (const text of items.slice(0, SHOWN)) {
      const item = document.createElement('li');
      item.textContent = text;
      element.append(item);
    }
    if (items.length > SHOWN) {
      const item = document.createElement('li');
      item.textContent = `and ${items.length - SHOWN} more`;
      element.append(item);
    }
    element.hidden = items.length === 0;
  };

  const cell = (row, text, head = false) => {
    const element = document.createElement(head ? 'th' : 'td');
    if (head) element.scope = 'row';
    element.textContent = text;
    row.append(element);
  };

  // result: csvImport()'s answer, or { error } for a file not read;
  // planned: importRows() of its deals.
  function show(fileName, result, planned = []) {
    rows = result.error ? [] : planned;
    const rejected = result.error ? [] : result.rejected;
    const writes = rows.filter((row) => row.plan !== 'left');
    const by = (plan) => rows.filter((row) => row.plan === plan).length;
    summary.textContent = result.error
      ? `${fileName}: ${sentence(result.error)} Nothing was imported.`
      : `${fileName}: ${count(rows.length, 'property', 'properties')} to import` +
        (rejected.length ? `, ${count(rejected.length, 'row', 'rows')} that cannot be imported (below).` : '.') +
        (rows.length ? ` Of those, ${by('added')} new, ${by('updated')} updating a kept one, ${by('left')} the same as kept or older.` : '') +
        ' Nothing is kept until you import.';
    const body = table.tBodies[0];
    body.replaceChildren();
    for (const { deal, record, plan } of rows.slice(0, SHOWN)) {
      const row = body.insertRow();
      cell(row, String(deal.line), true);
      cell(row, dealName(record));
      cell(row, String(Object.keys(record.cells).length));
      cell(row, String(Object.keys(record.hold).length));
      cell(row, PLAN_WORDS[plan]);
    }
    table.parentElement.hidden = rows.length === 0;
    section.querySelector('.import-more').textContent = rows.length > SHOWN ? `and ${rows.length - SHOWN} more` : '';
    list(notesList, rows.flatMap(({ deal }) => (deal.notes ?? []).map((note) => `Line ${deal.line}: ${sentence(note)}`)));
    list(rejectedList, rejected.map(({ line, why }) => `Line ${line}: ${sentence(why)}`));
    button.hidden = writes.length === 0;
    button.textContent = `Import ${count(writes.length, 'property', 'properties')}`;
    section.hidden = false;
    section.querySelector('h3').focus();
  }

  button.addEventListener('click', () => {
    const chosen = rows.filter((row) => row.plan !== 'left').map((row) => row.record);
    rows = [];
    section.hidden = true;
    keep(chosen);
  });
  section.querySelector('.import-cancel').addEventListener('click', () => {
    rows = [];
    section.hidden = true;
  });

  return { show };
}
