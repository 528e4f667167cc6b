// The page: every input event is one edit of the worksheet in the
// WebAssembly module, whose texts are then shown. The parts are the modules
// beside this one; this wires them to the page that the generator wrote
// from the window's catalogue (the cells' data-cell and data-kind, the
// commands' data-command, the title).
import { loadSheet } from './bridge.js';
import { whatIfChart, yearChart } from './charts.js';
import { LARGEST, backupName, backupText, readBackup, restorePlan } from './backup.js';
import { compareView } from './compare.js';
import { csvDeals, download, fileBytes, importPreview, importRows } from './dealCsv.js';
import { dealList } from './dealList.js';
import { dealName, newId } from './deals.js';
import { failureList } from './failures.js';
import { holdView } from './hold.js';
import { sheetView } from './layout.js';
import { sheetLink } from './link.js';
import { dealSession } from './session.js';
import { CAUSES, KEPT_AGAIN, openStore, stampRecord } from './store.js';
import { tabLink } from './tabs.js';
import { menuBar } from './menubar.js';
import { offerView } from './offer.js';
import { toast } from './notices.js';
import { restorePreview } from './restoreView.js';
import { workingPanel } from './working.js';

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
const chart = yearChart(document.querySelector('#hold-chart .plot'), 'HoldChartTitle', 'HoldChartText');
const whatIf = whatIfChart(document.querySelector('#whatif-chart .plot'), 'WhatIfTitle', document.getElementById('whatif-table'));
const pricePaid = document.getElementById('price_paid');
const offerPart = offerView(document.getElementById('Offer'));
const holdIndex = new Map(hold.inputs.map((input, k) => [input, k]));
const targetIndex = new Map(offerPart.inputs.map((input, k) => [input, k]));
// A deal's texts besides its cells: the hold's eight inputs and the four
// targets, kept, linked and restored together (a record's "hold").
const partInputs = [...hold.inputs, ...offerPart.inputs];
let sheet = null;
workingPanel(document.getElementById('working'), (cell) => sheet?.working(cell));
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
  offerPart.update();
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
  if (targetIndex.has(input)) {
    sheet.setTarget(targetIndex.get(input), text);
    return;
  }
  const number = Number(input.dataset.cell);
  sheet.edit(number, text);
  view.show(sheet.changed(), sheet.text, number);
  view.markReading(input, sheet.readsAsNumber(number));
  failures.show(input, sheet.reports());
}

// The sheet of a deal: its typed cells, the hold's inputs and the memo, on
// a sheet emptied first (unless it has not been touched yet).
let sheetTouched = false;
function fillSheet(record) {
  failures.clear();
  notice.hide();
  if (sheetTouched) {
    sheet.reset();
    view.show(sheet.changed(), sheet.text);
    for (const input of inputs) view.markReading(input, true);
  }
  sheetTouched = true;
  for (const input of partInputs) {
    input.value = '';
    edit(input, '');
  }
  memo.value = record.memo ?? '';
  for (const input of inputs) {
    const text = record.cells?.[input.id];
    if (!text || input.readOnly) continue;
    input.value = text;
    edit(input, text);
  }
  for (const input of partInputs) {
    const text = record.hold?.[input.id];
    if (!text) continue;
    input.value = text;
    edit(input, text);
  }
  analyse();
}

// --- kept deals ---------------------------------------------------------------------------
// Every edit is written to the browser's storage in the input event that
// shows it (store.js); which deal is open, and whether this tab holds it,
// is the session's (session.js), which the other tabs hear of through
// tabs.js. The wiring is here.

const HOLD_IDS = hold.inputs.map((input) => input.id);
const TARGET_IDS = offerPart.inputs.map((input) => input.id);
const dealsPart = document.getElementById('Deals');
const storageNote = document.getElementById('deal-storage');
const persistNote = document.getElementById('deal-persist');
const lockNote = document.getElementById('deal-lock');
const undoBar = document.getElementById('deal-undo');
const compareButton = document.getElementById('deal-compare');
const deletedNames = [];     // the names of the deals deleted while the page is open, for undo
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

// The line at the top says why nothing is kept, in the page's own words,
// and when keeping works again.
let storageCause = null;
let storageTimer = 0;
function storageFailed(cause) {
  clearTimeout(storageTimer);
  storageCause = cause;
  storageNote.textContent = CAUSES[cause] ?? CAUSES.other;
  storageNote.hidden = false;
  dealsPart.classList.toggle('not-kept', cause !== 'private');
}
const store = openStore({
  newId,
  failed: storageFailed,
  working() {
    storageCause = null;
    storageNote.textContent = KEPT_AGAIN;
    storageNote.hidden = false;
    dealsPart.classList.remove('not-kept');
    storageTimer = setTimeout(() => { storageNote.hidden = true; }, 10000);
    store.all().then((records) => records && session.reload({ live: records.filter((r) => !r.deleted), trashed: records.filter((r) => r.deleted) }));
  },
});

const cellsOf = (record) => inputs.filter((input) => record.cells[input.id]).map((input) => [Number(input.dataset.cell), record.cells[input.id]]);
const figuresOf = (record) => (sheet
  ? sheet.dealFigures(record.decimal || '.', cellsOf(record), HOLD_IDS.map((id) => record.hold?.[id] ?? ''),
    TARGET_IDS.map((id) => record.hold?.[id] ?? ''))
  : null);

// The sheet's texts as they stand: the cells typed in, the hold's inputs
// and the memo, each only when not empty.
function sheetValues() {
  const typed = session.typed();
  const texts = {};
  const kept = {};
  for (const input of inputs) {
    if (typed.has(input.id) && input.value !== '') texts[input.id] = input.value;
  }
  for (const input of partInputs) {
    if (input.value !== '') kept[input.id] = input.value;
  }
  return { cells: texts, hold: kept, memo: memo.value, decimal: sheetSeparator };
}

const byId = (id) => document.getElementById(id);
const list = dealList({
  list: byId('deal-list'), search: byId('deal-search'), sort: byId('deal-sort'), filter: byId('deal-filter'),
  count: byId('deal-count'), previous: byId('deal-previous'), next: byId('deal-next'),
}, {
  open: (id) => openDeal(id),
  duplicate: (id) => {
    session.duplicate(id);
    focusSheet();
  },
  rename: (id, name) => session.rename(id, name),
  remove,
  restore: (id) => session.restore(id),
  status: (id, status) => session.change(id, { status }),
  chosen: (ids) => { compareButton.disabled = ids.length < 2 || ids.length > 4; },
}, figuresOf, (date) => changedFormat.format(date));
const compare = compareView(document.getElementById('Compare'), figuresOf);
const showList = () => list.show(session.live(), session.current()?.id, session.trashed());

// Another tab's edits show in the list once a burst of them is over.
let listTimer = 0;
const listSoon = () => {
  clearTimeout(listTimer);
  listTimer = setTimeout(showList, 150);
};

// Two tabs on one deal: the one that holds its lock changes it; the other
// only shows it, and says so.
let locked = false;
function setLocked(on) {
  locked = on;
  lockNote.hidden = !on;
  for (const field of [...inputs, ...partInputs, memo]) {
    if (on) field.setAttribute('aria-readonly', 'true');
    else if (!field.readOnly) field.removeAttribute('aria-readonly');
  }
}

const PERSISTED = {
  true: 'The browser keeps these properties even when the device runs short of space.',
  false: 'The browser has not granted lasting storage: it may clear these properties when the device runs short of space. Export them now and then.',
};

const session = dealSession({
  store,
  tabLink,
  decimal: decimalSeparator,
  view: {
    show(record, how) {
      useSeparator(record.decimal || '.');
      fillSheet(record);
      link.show(record, how);
      list.mark(record.id);
      performance.mark('brackwood-deal-opened');
    },
    address: (record) => link.show({ ...record, ...sheetValues() }, 'replace'),
    role: (role) => setLocked(role === 'watching'),
    list: showList,
    listSoon,
    // The list's row follows a burst of typing once.
    row(record) {
      changedRows.set(record.id, record);
      clearTimeout(rowTimer);
      rowTimer = setTimeout(() => {
        for (const [id, changed] of changedRows) {
          if (session.kept(id) === changed) list.put(changed);
        }
        changedRows.clear();
      }, 150);
    },
    say: (text, act) => notice.say(text, act ? { act, seconds: 10 } : {}),
    persisted(state) {
      persistNote.textContent = PERSISTED[state] ?? '';
      persistNote.hidden = !(state in PERSISTED);
    },
  },
});

const link = sheetLink({ cells: inputs, kept: partInputs, memo, arrive: (address) => session.arrive(address) });

function onInput(event) {
  notice.hide();
  const input = event.target;
  if (input !== memo && !holdIndex.has(input) && !targetIndex.has(input)) session.typedIn(input.id);
  // Kept first, in the same event: the analysis can take a while.
  session.edit(sheetValues());
  link.soon({ id: session.current().id, ...sheetValues() });
  if (targetIndex.has(input)) {
    edit(input, input.value);
    offerPart.update();
  } else if (input !== memo) {
    edit(input, input.value);
    analyse(holdIndex.has(input));
  }
}

function focusSheet() {
  lastField = view.firstField();
  lastField.focus();
}

function openDeal(id) {
  session.open(id);
  focusSheet();
}

function remove(id) {
  const record = session.remove(id);
  if (!record) return;
  const name = dealName(record);
  deletedNames.push(name);
  undoBar.querySelector('span').textContent = `Deleted “${name}”.`;
  undoBar.hidden = false;
  showList();
  notice.say(`Deleted “${name}”.`, { act: { label: 'Undo', run: undoDelete }, seconds: 8 });
  undoBar.querySelector('button').focus();
}

function undoDelete() {
  deletedNames.pop();
  undoBar.hidden = deletedNames.length === 0;
  if (deletedNames.length) undoBar.querySelector('span').textContent = `Deleted “${deletedNames.at(-1)}”.`;
  session.undoRemove();
  showList();
}
undoBar.querySelector('button').addEventListener('click', undoDelete);

document.addEventListener('beforeinput', (event) => {
  if (locked && event.target.matches?.('input, textarea') && !dealsPart.contains(event.target)) {
    event.preventDefault();
    lockNote.querySelector('button').focus();
  }
}, true);
lockNote.querySelector('button').addEventListener('click', () => {
  session.takeOver();
  lastField.focus();
});

document.getElementById('deal-new').addEventListener('click', () => {
  if (!sheet) return;
  session.fresh();
  focusSheet();
});
compareButton.addEventListener('click', () => {
  compare.show(list.chosen().map((id) => session.kept(id)).filter(Boolean));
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
document.getElementById('export-csv').addEventListener('click', () => {
  const chosen = list.chosen().map((id) => session.kept(id)).filter(Boolean);
  const records = chosen.length ? chosen : session.live().sort((a, b) => b.changed - a.changed);
  if (!sheet || records.length === 0) {
    notice.say('No property is kept yet: there is nothing to export.');
    return;
  }
  const decimals = new Set(records.map((record) => record.decimal || '.'));
  const decimal = decimals.size === 1 ? [...decimals][0] : decimalSeparator();
  download(sheet.csvExport(csvDeals(records), decimal), `brackwood-properties-${new Date().toISOString().slice(0, 10)}.csv`);
});
// Deals from a file (an import or a restore), each new or the newer
// version of a kept one: the store merges each into what it keeps, and the
// session takes the merge in as it would another tab's save, and the
// deal's trash as another tab's delete. A version whose fields carry no
// times of change (a CSV row) has them stamped at its own time of change.
const everyDeal = () => new Map([...session.live(), ...session.trashed()].map((record) => [record.id, record]));
async function keepFromFile(records, { stamp = false } = {}) {
  const known = everyDeal();
  for (const { deleted, ...record } of records) {
    const { deleted: wasDeleted, ...base } = known.get(record.id) ?? {};
    const own = known.has(record.id) ? base : null;
    const merged = await store.merge(stamp || (own && !record.times) ? stampRecord(own, record, record.changed) : record);
    if (!merged) return;
    session.absorb(merged);
    if (typeof deleted === 'number') {
      if (await store.trash(record.id, deleted)) session.absorbDelete(record.id, deleted);
    } else if (typeof wasDeleted === 'number') {
      session.restore(record.id);
    }
  }
}
const preview = importPreview(document.getElementById('import-preview'), (records) => {
  notice.say(`Imported ${records.length} ${records.length === 1 ? 'property' : 'properties'}.`);
  keepFromFile(records, { stamp: true });
});
const importInput = document.getElementById('import-csv');
importInput.addEventListener('change', async () => {
  const file = importInput.files[0];
  if (!file || !sheet) return;
  const read = await fileBytes(file);
  importInput.value = '';
  const result = read.error ? read : sheet.csvImport(read.bytes);
  preview.show(file.name, result, result.error ? [] : importRows(result.deals, result.decimal, everyDeal()));
});

// The backup: every deal, the trash's included, as one file; a backup read
// back says what it adds, updates and leaves before anything is written.
document.getElementById('backup-all').addEventListener('click', async () => {
  const records = await store.all();
  if (!records?.length) {
    notice.say('No property is kept yet: there is nothing to back up.');
    return;
  }
  download(backupText(records), backupName(), 'application/json');
});
const restoring = restorePreview(document.getElementById('restore-preview'), (records) => {
  notice.say(`Restored ${records.length} ${records.length === 1 ? 'property' : 'properties'}.`);
  keepFromFile(records);
});
const restoreInput = document.getElementById('restore-backup');
restoreInput.addEventListener('change', async () => {
  const file = restoreInput.files[0];
  if (!file || !sheet) return;
  const read = await fileBytes(file, LARGEST);
  restoreInput.value = '';
  const backup = read.error ? read : readBackup(new TextDecoder().decode(read.bytes),
    { cells: new Set(inputs.map((input) => input.id)), hold: new Set([...HOLD_IDS, ...TARGET_IDS]) });
  restoring.show(file.name, backup.error ? backup : restorePlan(everyDeal(), backup.deals));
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
const propertyName = () => dealName(session.current() ?? { memo: memo.value, named: false });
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
  offerPart.showReport(report);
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
  const id = session.current().id;
  const before = { id, ...sheetValues() };
  sheet.reset();
  view.show(sheet.changed(), sheet.text);
  failures.show(lastField, sheet.reports());  // the emptying reads cells on its way
  for (const input of inputs) view.markReading(input, true);
  analyse();
  session.reset();
  session.edit(sheetValues());
  const after = { id, ...sheetValues() };
  // Back (or Undo) returns to the sheet as it was, in the same deal.
  if (link.fragmentOf(before) === link.fragmentOf(after)) return;
  link.reset(before, after);
  notice.say('The sheet is empty.', { act: { label: 'Undo', run: () => history.back() }, seconds: 8 });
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

function started([loaded, found]) {
  sheet = loaded;
  sheetSeparator = decimalSeparator();
  sheet.setDecimalSeparator(sheetSeparator);
  offerPart.start(sheet);
  for (const input of [...inputs, ...partInputs]) {
    input.addEventListener('input', onInput);
    input.disabled = false;
  }
  memo.addEventListener('input', onInput);
  requestAnimationFrame(() => setTimeout(() => {
    framed = true;
    if (analyseWhenFramed) analyse();
  }));
  session.start(found, link.parse());
  document.documentElement.dataset.ready = 'true';
  performance.mark('brackwood-ready');
  focusSheet();
  // CSV needs the module's reader and writer.
  if (!sheet.csvExport) for (const id of ['export-csv', 'import-csv']) document.getElementById(id).closest('button, label').hidden = true;
  // The list after the first frame, which it would otherwise hold up.
  requestAnimationFrame(() => setTimeout(showList));
  if (found) store.private().then((inMemory) => { if (inMemory && !storageCause) storageFailed('private'); });
}

// Says plainly that the calculator cannot run here, and what to try.
function failedToLoad(error) {
  const message = document.getElementById('LoadFailure');
  message.querySelector('.reason').textContent = String(error?.message ?? error);
  message.hidden = false;
  document.documentElement.dataset.ready = 'failed';
}

Promise.all([loadSheet(), store.ready]).then(started, failedToLoad);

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
