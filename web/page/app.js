// The page: every input event is one edit of the worksheet in the
// WebAssembly module, whose texts are then shown. The parts are the modules
// beside this one; this wires them to the page that the generator wrote
// from the window's catalogue (the cells' data-cell and data-kind, the
// commands' data-command, the title).
import { loadSheet } from './bridge.js';
import { whatIfChart, yearChart } from './charts.js';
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
// the same change as the worksheet's fields: the analysis, its table, the
// year chart and the what-if (the whole worksheet and analysis again for
// each bar, on a scratch sheet in the module).
function analyse() {
  const data = sheet.analysis();
  hold.show(data, sheet.text);
  pricePaid.placeholder = sheet.text(PURCHASE_PRICE);
  chart.draw(data.analysis.years);
  performance.mark('brackwood-hold');
  whatIf.draw(sheet.whatIf(), data.analysis.irr);
  performance.mark('brackwood-what-if');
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
  },
});

function onInput(event) {
  notice.hide();
  const input = event.target;
  if (input !== memo) {
    edit(input, input.value);
    analyse();
  }
  link.typedIn(input);
}

// --- commands ----------------------------------------------------------------------

function reset() {
  link.keepBeforeReset();
  sheet.reset();
  view.show(sheet.changed(), sheet.text);
  failures.show(lastField, sheet.reports());  // the emptying reads cells on its way
  for (const input of inputs) view.markReading(input, true);
  analyse();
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

function started(loaded) {
  sheet = loaded;
  sheet.setDecimalSeparator(decimalSeparator());
  for (const input of [...inputs, ...hold.inputs]) {
    input.addEventListener('input', onInput);
    input.disabled = false;
  }
  memo.addEventListener('input', onInput);
  link.open();
  document.documentElement.dataset.ready = 'true';
  performance.mark('brackwood-ready');
  lastField = view.firstField();
  lastField.focus();
}

// Says plainly that the calculator cannot run here, and what to try.
function failedToLoad(error) {
  const message = document.getElementById('LoadFailure');
  message.querySelector('.reason').textContent = String(error?.message ?? error);
  message.hidden = false;
  document.documentElement.dataset.ready = 'failed';
}

loadSheet().then(started, failedToLoad);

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
