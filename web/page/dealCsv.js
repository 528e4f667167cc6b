// CSV in and out: the kept deals written as one CSV file in
// worksheet-batch's input format, and such a file read back as new deals.
// The module reads and writes it (bridge.js csvExport and csvImport, the
// batch tool's own reader and header matching); this page shows what a
// file holds, and the rows it cannot take with why, before anything is
// kept. A file's texts only ever become texts of cells, inputs and memos,
// and the page's text (textContent).
import { dealName } from './deals.js';

const LARGEST = 32 * 1024 * 1024;  // a larger file is not read at all
const SHOWN = 100;                 // rows shown in the preview, of each kind

// Writes `text` as a file the browser downloads.
export function download(text, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/csv;charset=utf-8' }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The file's bytes, for the module to read (bridge.js csvImport, which
// names bytes that are not text), or why it was not read.
export async function fileBytes(file) {
  if (file.size > LARGEST) return { error: `The file is ${Math.round(file.size / 1048576)} MB; a CSV of deals is far smaller, so it was not read.` };
  try {
    return { bytes: await file.arrayBuffer() };
  } catch (error) {
    return { error: `The browser could not read the file (${error?.message ?? error}).` };
  }
}

// section: #import-preview; keep(deals, decimal): keeps the deals of a file
// whose numbers are written with the decimal separator `decimal`.
export function importPreview(section, keep) {
  const summary = section.querySelector('.import-summary');
  const table = section.querySelector('table');
  const rejectedList = section.querySelector('.import-rejected');
  const button = section.querySelector('.import-keep');
  let deals = [];
  let decimal = '.';

  const cell = (row, text, head = false) => {
    const element = document.createElement(head ? 'th' : 'td');
    if (head) element.scope = 'row';
    element.textContent = text;
    row.append(element);
  };

  // result: csvImport()'s answer, or { error } for a file not read.
  function show(fileName, result) {
    deals = result.error ? [] : result.deals;
    decimal = result.decimal ?? '.';
    const rejected = result.error ? [] : result.rejected;
    summary.textContent = result.error
      ? `${fileName}: ${result.error} Nothing was imported.`
      : `${fileName}: ${deals.length} ${deals.length === 1 ? 'property' : 'properties'} to import` +
        (rejected.length ? `, ${rejected.length} ${rejected.length === 1 ? 'row' : 'rows'} that cannot be imported (below).` : '.') +
        ' Nothing is kept until you import.';
    const body = table.tBodies[0];
    body.replaceChildren();
    for (const deal of deals.slice(0, SHOWN)) {
      const row = body.insertRow();
      cell(row, String(deal.line), true);
      cell(row, dealName({ name: deal.name, named: Boolean(deal.name), memo: deal.memo ?? '' }));
      cell(row, String(Object.keys(deal.cells ?? {}).length));
      cell(row, String(Object.values(deal.hold ?? {}).filter(Boolean).length));
    }
    table.parentElement.hidden = deals.length === 0;
    section.querySelector('.import-more').textContent = deals.length > SHOWN ? `and ${deals.length - SHOWN} more` : '';
    rejectedList.replaceChildren();
    for (const { line, why } of rejected.slice(0, SHOWN)) {
      const item = document.createElement('li');
      item.textContent = `Line ${line}: ${why}`;
      rejectedList.append(item);
    }
    if (rejected.length > SHOWN) {
      const item = document.createElement('li');
      item.textContent = `and ${rejected.length - SHOWN} more rows`;
      rejectedList.append(item);
    }
    rejectedList.hidden = rejected.length === 0;
    button.hidden = deals.length === 0;
    button.textContent = `Import ${deals.length} ${deals.length === 1 ? 'property' : 'properties'}`;
    section.hidden = false;
    section.querySelector('h3').focus();
  }

  button.addEventListener('click', () => {
    const chosen = deals;
    deals = [];
    section.hidden = true;
    keep(chosen, decimal);
  });
  section.querySelector('.import-cancel').addEventListener('click', () => {
    deals = [];
    section.hidden = true;
  });

  return { show };
}
