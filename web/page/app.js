// The page: every input event is one edit of the worksheet in the
// WebAssembly module, whose texts are then shown. The parts are the modules
// beside this one; this wires them to the page that the generator wrote
// from the window's catalogue (the cells' data-cell and data-kind, the
// commands' data-command, the title).
import { loadSheet } from './bridge.js';
import { whatIfChart, yearChart } from './charts.js';
import { compareView } from './compare.js';
import { download, fileBytes, importPreview } from './dealCsv.js';
import { dealList } from './dealList.js';
import { dealName, dealStore, newId } from './deals.js';
import { failureList } from './failures.js';
import { holdView } from './hold.js';
import { sheetView } from './layout.js';
import { sheetLink } from './link.js';
import { menuBar } from './menubar.js';
import { toast } from './notices.js';

// The cells in the window's Tab order.
const inputs = [...document.querySelectorAll('input[data-cell]')].sort((a, b) => a.dataset.tab - b.dataset.tab);
const cells = new Map(inputs.map((input) => [Number(input.dataset.cell), input]));
const memo = document.querySelector('textarea');
const caption = document.title;
const PURCHASE_PRICE = Number(document.getElementById('Edit62').dataset.cell);

// --- regional settings: the browser's language -----------------------------

const locale = navigator.language || 'en-US';

function decimalSeparator() {
  const part = new Intl.NumberFormat(locale).formatToParts(1.5).find((p) => p.type === 'decimal');
  return part ? part.value : '.';
}

const changedFormat = new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' });
const dateText = (date) => new Intl.DateTimeFormat(locale, { dateStyle: 'short' }).format(date);

// --- the parts -------------------------------------------------------------------

const failures = failureList(document.getElementById('failures'));
const view = sheetView(cells, document.getElementById('Results'));
const notice = toast(document.getElementById('Toast'));
const hold = holdView(document.getElementById('Hold'), (year) => sheet.scheduleYear(year));
const holdIndex = new Map(hold.inputs.map((input, k) => [input, k]));
const chart = yearChart(document.querySelector('#hold-chart .plot'), 'HoldChartTitle', 'HoldChartText');
const whatIf = whatIfChart(document.querySelector('#whatif-chart .plot'), 'WhatIfTitle', document.getElementById('whatif-table'));
const pricePaid = document.getElementById('price_paid');
let sheet = null;
let lastField = inputs[0];  // where the focus goes back to from the menus

document.addEventListener('focusin', (event) => {
  if (event.target.matches?.('input.cell, textarea, #Form1 button')) lastField = event.target;
});

// The hold-and-sell part, from the sheet and its inputs as they stand, in
// the same change as the worksheet's fields: the analysis, its summary,
// the rows of its table and the year chart that are in view, which the
// frame after the key shows. The rest (the rows and the chart out of view,
// and the what-if: the whole worksheet and analysis again for each bar, on
// a scratch sheet in the module) follows in a task after that frame,
// keystrokes that come meanwhile joined into one; so does the whole
// analysis when none of the part's figures is in view and the key was not
// in one of its inputs. Until then what waits is marked busy, which
// style.css shows. At start-up the part waits for the page's first frame,
// which a kept deal's analysis would otherwise hold up; it is marked busy
// until then.
const holdPart = document.getElementById('Hold');
const whatIfFigure = document.getElementById('whatif-chart');
const chartFigure = document.getElementById('hold-chart');
let framed = false;
let analyseWhenFramed = false;
let restSoon = 0;
let analysisLater = false;
let currentIrr = null;
let lastAnalysis = null;
let chartYears = null;  // the years the year chart waits for, out of view
let chartInView = true;
if (typeof IntersectionObserver === 'function') {
  new IntersectionObserver((entries) => { chartInView = entries.at(-1).isIntersecting; }).observe(chartFigure);
}
function showAnalysis() {
  analysisLater = false;
  const data = sheet.analysis();
  lastAnalysis = data;
  hold.show(data, sheet.text);
  if (chartInView) {
    chart.draw(data.analysis.years);
    chartYears = null;
    chartFigure.removeAttribute('aria-busy');
  } else {
    chartYears = data.analysis.years;
    chartFigure.setAttribute('aria-busy', 'true');
  }
  performance.mark('brackwood-hold');
  holdPart.removeAttribute('aria-busy');
  currentIrr = data.analysis.irr;
}
function drawRest() {
  restSoon = 0;
  if (analysisLater) showAnalysis();
  hold.finish();
  if (chartYears) {
    chart.draw(chartYears);
    chartYears = null;
    chartFigure.removeAttribute('aria-busy');
  }
  whatIf.draw(sheet.whatIf(), currentIrr);
  performance.mark('brackwood-what-if');
  whatIfFigure.removeAttribute('aria-busy');
}
// typedInPart: the edit was in one of the part's own inputs.
function analyse(typedInPart = true) {
  if (!framed) {
    holdPart.setAttribute('aria-busy', 'true');
    whatIfFigure.setAttribute('aria-busy', 'true');
    analyseWhenFramed = true;
    return;
  }
  pricePaid.placeholder = sheet.text(PURCHASE_PRICE);
  if (typedInPart || chartInView || hold.anyInView()) {
    showAnalysis();
  } else {
    analysisLater = true;
    holdPart.setAttribute('aria-busy', 'true');
  }
  whatIfFigure.setAttribute('aria-busy', 'true');
  if (!restSoon) restSoon = requestAnimationFrame(() => setTimeout(drawRest));
}
// What prints is current.
function finishNow() {
  if (!restSoon) return;
  cancelAnimationFrame(restSoon);
  drawRest();
}

function edit(input, text) {
  if (holdIndex.has(input)) {
    sheet.setHoldInput(holdIndex.get(input), text);
    return;
  }
  const number = Number(input.dataset.cell);
  sheet.edit(number, text);
  view.show(sheet.changed(), sheet.text, number);
  view.markReading(input, sheet.readsAsNumber(number));
  failures.show(input, sheet.reports());
}

const link = sheetLink({
  cells: inputs,
  kept: hold.inputs,
  memo,
  open(entries, memoText, fresh) {
    failures.clear();
    notice.hide();
    if (!fresh) {
      sheet.reset();
      view.show(sheet.changed(), sheet.text);
      for (const input of inputs) view.markReading(input, true);
    }
    for (const input of hold.inputs) {
      input.value = '';
      edit(input, '');
    }
    memo.value = memoText;
    for (const [input, text] of entries) {
      input.value = text;
      edit(input, text);
    }
    analyse();
    adopt();
  },
});

function onInput(event) {
  notice.hide();
  const input = event.target;
  if (input !== memo) {
    edit(input, input.value);
    analyse(holdIndex.has(input));
  }
  link.typedIn(input);
  keepCurrent();
}


// --- kept deals ---------------------------------------------------------------------------
// Every edit is written to the browser's storage in the input event that
// shows it (deals.js). The open deal is `current`; a sheet opened from an
// address is a deal of its own unless it is one already kept. Two tabs on
// one deal: the one that had it first changes it, the other only shows
// it, kept in step, until the user takes it over there.

const HOLD_IDS = hold.inputs.map((input) => input.id);
const dealsPart = document.getElementById('Deals');
const storageNote = document.getElementById('deal-storage');
const lockNote = document.getElementById('deal-lock');
const undoBar = document.getElementById('deal-undo');
const compareButton = document.getElementById('deal-compare');
const kept = new Map();      // id -> record, as kept
const deleted = [];          // records deleted while the page is open, for undo
const tab = newId();
let current = null;
let locked = false;
let opening = null;          // how the next opened sheet becomes the current deal
let rowTimer = 0;
const changedRows = new Map();
let sheetSeparator = '.';    // the separator the open deal is typed with

// A deal is read with the decimal separator it was typed with; a new one
// with the browser's.
function useSeparator(decimal = decimalSeparator()) {
  if (decimal === sheetSeparator) return;
  sheetSeparator = decimal;
  sheet.setDecimalSeparator(decimal);
}

const store = dealStore((reason) => {
  storageNote.textContent = `This browser does not let the page keep your properties (${reason}). ` +
    'Everything still works in this tab, and its address holds what you type: bookmark it or copy the link to come back to it.';
  storageNote.hidden = false;
  dealsPart.classList.add('not-kept');
});
const keptAtStart = store.open();
const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('brackwood-deals') : null;
const post = (message) => channel?.postMessage({ ...message, tab });

const cellsOf = (record) => inputs.filter((input) => record.cells[input.id]).map((input) => [Number(input.dataset.cell), record.cells[input.id]]);
const figuresOf = (record) => (sheet
  ? sheet.dealFigures(record.decimal || '.', cellsOf(record), HOLD_IDS.map((id) => record.hold?.[id] ?? ''))
  : null);
const isBlank = (record) => Object.keys(record.cells).length === 0 && !record.memo;
const isEmpty = (record) => isBlank(record) && Object.keys(record.hold).length === 0;
const allKept = () => [...kept.values()];

const list = dealList(document.getElementById('deal-list'), {
  open: (id) => openDeal(kept.get(id)),
  duplicate,
  rename,
  remove,
  chosen: (ids) => { compareButton.disabled = ids.length < 2 || ids.length > 4; },
}, figuresOf, (date) => changedFormat.format(date));
const compare = compareView(document.getElementById('Compare'), figuresOf);
const showList = () => { if (store.working()) list.show(allKept(), current?.id); };

// A deal is kept from its first edit on: an empty sheet that was never
// typed in leaves nothing behind.
function keep(record) {
  if (!store.working() || (isEmpty(record) && !kept.has(record.id))) return false;
  kept.set(record.id, record);
  store.put(record).then((done) => {
    if (done) post({ kind: 'saved', record });
  });
  return true;
}

function keepCurrent() {
  if (!current || locked) return;
  const values = link.values();
  current = { ...current, ...values, decimal: sheetSeparator, changed: Date.now() };
  current.name = dealName(current);
  keep(current);
  // The list's row follows a burst of typing once.
  changedRows.set(current.id, current);
  clearTimeout(rowTimer);
  rowTimer = setTimeout(() => {
    for (const [id, record] of changedRows) {
      if (store.working() && kept.get(id) === record) list.put(record);
    }
    changedRows.clear();
  }, 150);
}

function newRecord(values) {
  const record = { id: newId(), name: '', named: false, changed: Date.now(), decimal: sheetSeparator, ...values };
  if (!record.named) record.name = dealName(record);
  return record;
}

// Called when a sheet has been opened: which deal it is.
function adopt() {
  const how = opening;
  opening = null;
  if (how?.quiet) {
    current = how.record;  // the same deal, as another tab changed it
    return;
  }
  if (how?.record) {
    makeCurrent(how.record);
    return;
  }
  const values = link.values();
  const fragment = link.fragmentOf(values);
  const same = allKept().find((record) => link.fragmentOf(record) === fragment);
  if (same) {
    makeCurrent(same);
  } else if (!how && current && !locked && isBlank(current)) {
    current = { ...current, ...values, changed: Date.now() };  // back to a sheet from an emptied one
    keep(current);
    makeCurrent(current);
  } else {
    const record = newRecord(values);
    keep(record);
    makeCurrent(record);
  }
  if (!how?.start) showList();
}

function makeCurrent(record) {
  current = record;
  setLocked(false);
  post({ kind: 'open', id: record.id });
  list.mark(record.id);
}

function openDeal(record, how = 'push') {
  if (!record) return;
  if (record.id !== current?.id) {
    useSeparator(record.decimal);
    opening = { record };
    link.show(record, how);
    performance.mark('brackwood-deal-opened');
  }
  lastField = view.firstField();
  lastField.focus();
}

function duplicate(id) {
  const record = kept.get(id);
  const copy = { ...structuredClone(record), id: newId(), named: true, name: `${dealName(record)} (copy)`, changed: Date.now() };
  keep(copy);
  showList();
  openDeal(copy);
}

function rename(id, name) {
  const record = { ...kept.get(id), name, named: name !== '' };
  record.name = dealName(record);
  if (current?.id === id) current = record;
  keep(record);
  showList();
}

function remove(id) {
  const record = kept.get(id);
  if (!record) return;
  kept.delete(id);
  deleted.push(record);
  store.remove(id);
  post({ kind: 'deleted', id });
  const name = dealName(record);
  undoBar.querySelector('span').textContent = `Deleted “${name}”.`;
  undoBar.hidden = false;
  if (current?.id === id) {
    const next = allKept().sort((a, b) => b.changed - a.changed)[0];
    if (next) openDeal(next, 'replace');
    else startNew('replace');
  }
  showList();
  notice.say(`Deleted “${name}”.`, { act: { label: 'Undo', run: undoDelete }, seconds: 8 });
  undoBar.querySelector('button').focus();
}

function undoDelete() {
  const record = deleted.pop();
  undoBar.hidden = deleted.length === 0;
  if (deleted.length) undoBar.querySelector('span').textContent = `Deleted “${dealName(deleted.at(-1))}”.`;
  if (!record) return;
  keep(record);
  showList();
}
undoBar.querySelector('button').addEventListener('click', undoDelete);

function startNew(how = 'push') {
  const record = newRecord({ cells: {}, hold: {}, memo: '', decimal: decimalSeparator() });
  keep(record);
  openDeal(record, how);
  showList();
}

// Two tabs: a tab that opens a deal asks whether another has it; the one
// that has it answers, and the asking tab only shows it.
function setLocked(on) {
  locked = on;
  lockNote.hidden = !on;
  for (const field of [...inputs, ...hold.inputs, memo]) {
    if (on) field.setAttribute('aria-readonly', 'true');
    else if (!field.readOnly) field.removeAttribute('aria-readonly');
  }
}
document.addEventListener('beforeinput', (event) => {
  if (locked && event.target.matches?.('input, textarea') && !dealsPart.contains(event.target)) {
    event.preventDefault();
    lockNote.querySelector('button').focus();
  }
}, true);
lockNote.querySelector('button').addEventListener('click', () => {
  setLocked(false);
  post({ kind: 'take', id: current.id });
  lastField.focus();
});

function showKept(record) {
  useSeparator(record.decimal);
  opening = { record, quiet: true };
  link.show(record, 'replace');
}

// Another tab's edits show in the list once a burst of them is over.
let listTimer = 0;
const listSoon = () => {
  clearTimeout(listTimer);
  listTimer = setTimeout(showList, 150);
};

if (channel) {
  channel.onmessage = ({ data }) => {
    if (!data || data.tab === tab || !store.working()) return;
    if (data.kind === 'saved') {
      kept.set(data.record.id, data.record);
      if (current?.id === data.record.id) {
        setLocked(true);
        showKept(data.record);
      }
      listSoon();
    } else if (data.kind === 'deleted') {
      kept.delete(data.id);
      listSoon();
    } else if (data.kind === 'open' && current?.id === data.id && !locked) {
      post({ kind: 'held', id: data.id, to: data.tab, record: current });
    } else if ((data.kind === 'held' && data.to === tab) || data.kind === 'take') {
      if (current?.id !== data.id) return;
      setLocked(true);
      if (data.record) showKept(data.record);
    }
  };
}

document.getElementById('deal-new').addEventListener('click', () => { if (sheet) startNew(); });
compareButton.addEventListener('click', () => {
  compare.show(list.chosen().map((id) => kept.get(id)).filter(Boolean));
  document.querySelector('#Compare .table-frame').focus();
});
document.getElementById('compare-close').addEventListener('click', () => {
  compare.hide();
  compareButton.focus();
});
document.getElementById('compare-print').addEventListener('click', () => {
  document.documentElement.classList.add('print-compare');
  window.print();
});
// CSV: the chosen deals, or all, as one file; a file read back shows what
// it holds before anything is kept.
const texts = (object) => Object.fromEntries(Object.entries(object ?? {}).filter(([, text]) => typeof text === 'string' && text !== ''));
document.getElementById('export-csv').addEventListener('click', () => {
  const chosen = list.chosen().map((id) => kept.get(id)).filter(Boolean);
  const records = chosen.length ? chosen : allKept().sort((a, b) => b.changed - a.changed);
  if (!sheet || records.length === 0) {
    notice.say('No property is kept yet: there is nothing to export.');
    return;
  }
  const decimals = new Set(records.map((record) => record.decimal || '.'));
  const decimal = decimals.size === 1 ? [...decimals][0] : decimalSeparator();
  download(sheet.csvExport(records, decimal), `brackwood-properties-${new Date().toISOString().slice(0, 10)}.csv`);
});
const preview = importPreview(document.getElementById('import-preview'), (deals, decimal) => {
  let count = 0;
  for (const deal of deals) {
    const name = typeof deal.name === 'string' ? deal.name.trim() : '';
    const memoText = typeof deal.memo === 'string' ? deal.memo : '';
    // A name that is the memo's first words (as exported) follows the memo.
    const named = name !== '' && name !== dealName({ memo: memoText, named: false });
    if (keep(newRecord({ cells: texts(deal.cells), hold: texts(deal.hold), memo: memoText, name, named, decimal }))) ++count;
  }
  showList();
  notice.say(`Imported ${count} ${count === 1 ? 'property' : 'properties'}.`);
});
const importInput = document.getElementById('import-csv');
importInput.addEventListener('change', async () => {
  const file = importInput.files[0];
  if (!file || !sheet) return;
  const read = await fileBytes(file);
  importInput.value = '';
  preview.show(file.name, read.error ? read : sheet.csvImport(read.bytes));
});

addEventListener('afterprint', () => document.documentElement.classList.remove('print-compare'));

// --- the printed report -------------------------------------------------------------
// Ctrl+P and "Print report" print the same: a first page for a lender, the
// worksheet, the hold-and-sell part and, when ticked, the schedule by
// month. While it prints the document's title is the property's name and
// the date (the name a saved PDF takes), the same heads every page, and
// no field has the focus (a caret would print).
const report = document.getElementById('Report');
const reportSchedule = document.getElementById('ReportSchedule');
const withSchedule = document.getElementById('print-schedule');
const pageHead = document.head.appendChild(document.createElement('style'));
let titleBefore = null;
const propertyName = () => dealName(current ?? { memo: memo.value, named: false });
const cssText = (text) => `"${text.replace(/[\\"]/g, '\\$&').replace(/[\n\r]+/g, ' ')}"`;
addEventListener('beforeprint', () => {
  if (!sheet || document.documentElement.classList.contains('print-compare')) return;
  document.activeElement?.blur?.();
  finishNow();
  const name = propertyName();
  const date = dateText(new Date());
  report.querySelector('.report-name').textContent = name;
  report.querySelector('.report-date').textContent = date;
  report.querySelector('.report-memo').textContent = memo.value;
  if (lastAnalysis) hold.showReport(report, lastAnalysis, sheet.text);
  reportSchedule.hidden = !withSchedule.checked;
  if (withSchedule.checked && lastAnalysis) hold.showAllMonths(reportSchedule, lastAnalysis.scheduleYears.length);
  pageHead.textContent = `@media print { @page { @top-left { content: ${cssText(name)}; } @top-right { content: ${cssText(date)}; } } }`;
  titleBefore ??= document.title;
  document.title = `${name} ${date}`;
});
addEventListener('afterprint', () => {
  pageHead.textContent = '';
  if (titleBefore === null) return;
  document.title = titleBefore;
  titleBefore = null;
  lastField.focus({ preventScroll: true });
});
document.getElementById('print-report').addEventListener('click', () => { if (sheet) window.print(); });
document.getElementById('export-schedule').addEventListener('click', () => {
  if (!sheet) return;
  download(sheet.scheduleCsv(), `brackwood-schedule-${new Date().toISOString().slice(0, 10)}.csv`);
});

// --- commands ----------------------------------------------------------------------

function reset() {
  if (locked) return;
  link.keepBeforeReset();
  sheet.reset();
  view.show(sheet.changed(), sheet.text);
  failures.show(lastField, sheet.reports());  // the emptying reads cells on its way
  for (const input of inputs) view.markReading(input, true);
  analyse();
  keepCurrent();
  if (link.afterReset()) {
    notice.say('The sheet is empty.', { act: { label: 'Undo', run: () => history.back() }, seconds: 8 });
  }
}

// A browser closes only a window that a script opened; otherwise the tab
// stays and says so where the user is.
function exit() {
  window.close();
  setTimeout(() => {
    if (!window.closed) notice.say('The browser keeps this tab open: close it to exit.');
  }, 100);
}

const commands = {
  reset,
  exit,
  // The browser's print dialog is where its printer is chosen.
  'printer-setup': () => window.print(),
};
const run = (command) => { if (sheet) commands[command]?.(); };

menuBar(document.getElementById('MainMenu1'), { run, back: () => lastField.focus() });
for (const button of document.querySelectorAll('#Form1 button[data-command]')) {
  button.addEventListener('click', () => run(button.dataset.command));
}

// --- start-up ------------------------------------------------------------------------------

const today = new Date();
document.title = `${caption}  ${dateText(today)}`;
document.getElementById('PrintDate').textContent = dateText(today);

function started([loaded, records]) {
  sheet = loaded;
  for (const record of records ?? []) kept.set(record.id, record);
  const latest = [...kept.values()].sort((a, b) => b.changed - a.changed)[0];
  sheetSeparator = (latest && !location.hash && latest.decimal) || decimalSeparator();
  sheet.setDecimalSeparator(sheetSeparator);
  for (const input of [...inputs, ...hold.inputs]) {
    input.addEventListener('input', onInput);
    input.disabled = false;
  }
  memo.addEventListener('input', onInput);
  requestAnimationFrame(() => setTimeout(() => {
    framed = true;
    if (analyseWhenFramed) analyse();
  }));
  opening = { start: true };
  if (!location.hash && latest) {
    opening = { start: true, record: latest };
    history.replaceState(null, '', link.fragmentOf(latest) || location.pathname + location.search);
  }
  link.open();
  document.documentElement.dataset.ready = 'true';
  performance.mark('brackwood-ready');
  lastField = view.firstField();
  lastField.focus();
  // CSV needs the module's reader and writer.
  if (!sheet.csvExport) for (const id of ['export-csv', 'import-csv']) document.getElementById(id).closest('button, label').hidden = true;
  // The list after the first frame, which it would otherwise hold up.
  requestAnimationFrame(() => setTimeout(showList));
}

// Says plainly that the calculator cannot run here, and what to try.
function failedToLoad(error) {
  const message = document.getElementById('LoadFailure');
  message.querySelector('.reason').textContent = String(error?.message ?? error);
  message.hidden = false;
  document.documentElement.dataset.ready = 'failed';
}

Promise.all([loadSheet(), keptAtStart]).then(started, failedToLoad);

// --- offline ------------------------------------------------------------------------------

// The served site's service worker (sw.js) keeps the site for use offline.
// It is registered where the page links its manifest: the one-file page
// links none (single_file.mjs). A worker that takes over from another is a
// new version of the site, installed while this one is open; it opens on
// the next visit, and the page says so.
function keepOffline() {
  const workers = navigator.serviceWorker;
  if (!workers || !document.querySelector('link[rel="manifest"]')) return;
  const updating = Boolean(workers.controller);
  workers.addEventListener('controllerchange', () => {
    if (!updating) return;
    notice.say('A new version of this calculator is ready: it opens the next time you open the page.',
      { act: { label: 'Open it now', run: () => location.reload() }, seconds: 20 });
  });
  const register = () => workers.register('sw.js').catch(() => {});  // without it the page works as before
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}
keepOffline();
