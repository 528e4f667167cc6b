// The page's behaviour: every input event is one edit of the worksheet in
// the WebAssembly module, whose texts are then shown; failures are shown
// one after another in a modal dialog; the menus follow the menu bar
// pattern; the typed texts are kept in the address's fragment.
//
// No figure is computed here: the module writes every text of the sheet.

const FIRST_CELL = 1;
const LAST_CELL = 71;
const CAPTION = document.title;

const cells = new Map();  // cell number -> <input>
for (let n = FIRST_CELL; n <= LAST_CELL; ++n) cells.set(n, document.getElementById(`Edit${n}`));
// The cells in the window's Tab order (the page's own order).
const tabOrder = [...document.querySelectorAll('input.cell')].map((input) => Number(input.id.slice(4)));

// --- regional settings: the browser's language -----------------------------

const locale = navigator.language || 'en-US';

function decimalSeparator() {
  const part = new Intl.NumberFormat(locale).formatToParts(1.5).find((p) => p.type === 'decimal');
  return part ? part.value : '.';
}

function dateText(date) {
  return new Intl.DateTimeFormat(locale, { dateStyle: 'short' }).format(date);
}

// --- the module ---------------------------------------------------------------

let sheet = null;

function moduleApi(m) {
  const withText = (text, use) => {
    const size = m.lengthBytesUTF8(text) + 1;
    const pointer = m._malloc(size);
    try {
      m.stringToUTF8(text, pointer, size);
      return use(pointer);
    } finally {
      m._free(pointer);
    }
  };
  return {
    edit: (cell, text) => withText(text, (p) => m._bw_edit(cell, p)) === 1,
    reset: () => m._bw_reset(),
    setDecimalSeparator: (c) => withText(c, (p) => m._bw_set_decimal_separator(p)),
    text: (cell) => m.UTF8ToString(m._bw_text(cell)),
    changed: () => Array.from({ length: m._bw_changed_count() }, (_, i) => m._bw_changed(i)),
    reports: () => Array.from({ length: m._bw_report_count() }, (_, i) => m.UTF8ToString(m._bw_report(i))),
  };
}

// Writes what the last edit changed into the fields, then shows its reports.
function showOutcome(focusAfter) {
  for (const cell of sheet.changed()) {
    const input = cells.get(cell);
    const text = sheet.text(cell);
    if (input.value !== text) input.value = text;
  }
  const reports = sheet.reports();
  if (reports.length > 0) showReports(reports, focusAfter);
}

// --- failure dialogs ----------------------------------------------------------

const dialog = document.getElementById('Report');
const dialogText = document.getElementById('ReportText');
const pending = [];
let returnFocus = null;

function showReports(reports, focusAfter) {
  pending.push(...reports);
  if (!dialog.open) {
    returnFocus = focusAfter;
    showNextReport();
  }
}

function showNextReport() {
  dialogText.textContent = pending.shift();
  dialog.showModal();
  document.getElementById('ReportOK').focus();
}

dialog.addEventListener('close', () => {
  if (pending.length > 0) {
    showNextReport();
    return;
  }
  if (returnFocus) returnFocus.focus();
  returnFocus = null;
});

// --- editing --------------------------------------------------------------------

function edit(cell, text, input) {
  sheet.edit(cell, text);
  showOutcome(input);
}

// The cells the user has typed in since the start or the last reset: their
// texts are the ones a link keeps.
const typed = new Set();

function onInput(event) {
  const input = event.target;
  typed.add(input);
  edit(Number(input.id.slice(4)), input.value, input);
  keepInFragment();
}

// --- the fragment: the typed texts, in Tab order ----------------------------------

// Browsers throttle history updates, so a burst of edits (a paste, a
// replayed link, fast typing) updates the address once at its end.
let fragmentTimer = 0;
function keepInFragment() {
  clearTimeout(fragmentTimer);
  fragmentTimer = setTimeout(writeFragment, 150);
}
addEventListener('pagehide', () => {
  clearTimeout(fragmentTimer);
  writeFragment();
});

function writeFragment() {
  const params = new URLSearchParams();
  for (const cell of tabOrder) {
    const input = cells.get(cell);
    if (typed.has(input) && input.value !== '') params.append(input.id, input.value);
  }
  const fragment = params.toString();
  history.replaceState(null, '', fragment ? `#${fragment}` : location.pathname + location.search);
}

// Replays a fragment's texts as edits in Tab order. Only cells that the user
// may type in are read, each at most once; anything else is ignored. The
// texts only ever become cell texts.
function replayFragment() {
  const hash = location.hash.slice(1);
  if (!hash) return;
  let params;
  try {
    params = new URLSearchParams(hash);
  } catch {
    return;
  }
  for (const cell of tabOrder) {
    const input = cells.get(cell);
    const text = params.get(input.id);
    if (input.readOnly || text === null) continue;
    input.value = text;
    typed.add(input);
    edit(cell, text, input);
  }
}

// --- commands ----------------------------------------------------------------------

const status = document.getElementById('Status');

function reset() {
  if (!sheet) return;
  sheet.reset();
  typed.clear();
  showOutcome(lastCell);
  keepInFragment();
}

// A browser closes only a window that a script opened; otherwise the tab
// stays and says so.
function exit() {
  window.close();
  setTimeout(() => {
    if (!window.closed) status.textContent = 'The browser keeps this tab open: close it to exit.';
  }, 100);
}

// The browser's print dialog is where its printer is chosen.
function printerSetup() {
  window.print();
}

const commands = { reset1: reset, exit1: exit, PrinterSetup1: printerSetup };
document.getElementById('Button1').addEventListener('click', exit);

// --- the menu bar ---------------------------------------------------------------------

const menubar = document.querySelector('[role="menubar"]');
const topItems = [...menubar.children].map((li) => li.firstElementChild);
let lastCell = cells.get(tabOrder[0]);
document.addEventListener('focusin', (event) => {
  if (event.target.matches && event.target.matches('input.cell, textarea, #Button1')) lastCell = event.target;
});

const submenuOf = (item) => item.nextElementSibling;  // the <ul role="menu">, if any
const itemsOf = (menu) => [...menu.children].map((li) => li.firstElementChild);
const parentItemOf = (item) => {
  const menu = item.closest('ul');
  return menu === menubar ? null : menu.previousElementSibling;
};

function setRoving(item) {
  for (const top of topItems) top.tabIndex = top === item ? 0 : -1;
}

function openMenu(item) {
  const menu = submenuOf(item);
  if (!menu) return null;
  // Close the siblings' menus first.
  for (const sibling of itemsOf(item.closest('ul'))) if (sibling !== item) closeMenu(sibling);
  menu.hidden = false;
  item.setAttribute('aria-expanded', 'true');
  return menu;
}

function closeMenu(item) {
  const menu = submenuOf(item);
  if (!menu || menu.hidden) return;
  for (const child of itemsOf(menu)) closeMenu(child);
  menu.hidden = true;
  item.setAttribute('aria-expanded', 'false');
}

function closeAll() {
  for (const top of topItems) closeMenu(top);
}

const anyOpen = () => topItems.some((top) => top.getAttribute('aria-expanded') === 'true');

function activate(item) {
  if (item.getAttribute('aria-disabled') === 'true') return;
  if (submenuOf(item)) {
    const menu = openMenu(item);
    itemsOf(menu)[0].focus();
    return;
  }
  closeAll();
  if (lastCell) lastCell.focus();
  const command = commands[item.id];
  if (command) command();
}

function moveAmong(items, item, step) {
  const i = items.indexOf(item);
  items[(i + step + items.length) % items.length].focus();
}

function moveToTop(item, step) {
  let top = item;
  while (parentItemOf(top)) top = parentItemOf(top);
  const open = anyOpen();
  closeAll();
  const next = topItems[(topItems.indexOf(top) + step + topItems.length) % topItems.length];
  setRoving(next);
  if (open && submenuOf(next)) {
    itemsOf(openMenu(next))[0].focus();
  } else {
    next.focus();
  }
}

menubar.addEventListener('keydown', (event) => {
  const item = event.target.closest('[role="menuitem"]');
  if (!item) return;
  const parent = parentItemOf(item);
  const siblings = itemsOf(item.closest('ul'));
  let handled = true;
  switch (event.key) {
    case 'ArrowRight':
      if (!parent) moveAmong(siblings, item, 1), setRoving(document.activeElement);
      else if (submenuOf(item)) activate(item);
      else moveToTop(item, 1);
      break;
    case 'ArrowLeft':
      if (!parent) moveAmong(siblings, item, -1), setRoving(document.activeElement);
      else if (parentItemOf(parent)) closeMenu(parent), parent.focus();
      else moveToTop(item, -1);
      break;
    case 'ArrowDown':
      if (!parent) activate(item);
      else moveAmong(siblings, item, 1);
      break;
    case 'ArrowUp':
      if (!parent) {
        const menu = openMenu(item);
        if (menu) itemsOf(menu).at(-1).focus();
      } else {
        moveAmong(siblings, item, -1);
      }
      break;
    case 'Home': siblings[0].focus(); break;
    case 'End': siblings.at(-1).focus(); break;
    case 'Enter':
    case ' ':
      activate(item);
      break;
    case 'Escape':
      if (parent) {
        closeMenu(parent);
        parent.focus();
      } else {
        closeAll();
        if (lastCell) lastCell.focus();
      }
      break;
    case 'Tab':
      closeAll();
      handled = false;
      break;
    default:
      handled = false;
  }
  if (handled) event.preventDefault();
});

menubar.addEventListener('click', (event) => {
  const item = event.target.closest('[role="menuitem"]');
  if (!item) return;
  if (submenuOf(item) && item.getAttribute('aria-expanded') === 'true') {
    closeMenu(item);
    return;
  }
  if (submenuOf(item)) {
    if (!parentItemOf(item)) setRoving(item);
    openMenu(item);
    item.focus();
    return;
  }
  activate(item);
});

document.addEventListener('pointerdown', (event) => {
  if (!menubar.contains(event.target)) closeAll();
});

// F10 goes to the menu bar, as on the desktop.
document.addEventListener('keydown', (event) => {
  if (event.key === 'F10' && !dialog.open) {
    event.preventDefault();
    closeAll();
    const first = topItems[0];
    setRoving(first);
    first.focus();
  }
});
setRoving(topItems[0]);

// --- start-up ------------------------------------------------------------------------------

const today = new Date();
document.title = `${CAPTION}  ${dateText(today)}`;
document.getElementById('PrintDate').textContent = dateText(today);

// index.html has fetched and compiled the module while the page was parsed
// (brackwood.html carries it inside the loader instead).
const moduleOptions = {};
if (window.brackwoodWasm) {
  moduleOptions.instantiateWasm = (imports, receive) => {
    window.brackwoodWasm
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch((error) => console.error(`brackwood.wasm could not be loaded: ${error}`));
    return {};
  };
}

const moduleReady = Brackwood(moduleOptions).then((m) => {
  sheet = moduleApi(m);
  sheet.setDecimalSeparator(decimalSeparator());
  for (const [, input] of cells) {
    input.addEventListener('input', onInput);
    input.disabled = false;
  }
  replayFragment();
  document.documentElement.dataset.ready = 'true';
  performance.mark('brackwood-ready');
  lastCell.focus();
});

export { moduleReady };
