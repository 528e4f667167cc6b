// The layout's behaviour: what the fields, the two-way cells and the
// results bar show after an edit. The texts are the module's; this only
// puts them in place.
//
// A two-way cell shows who wrote it, as the window does: the program's text
// (not empty) as a result, the user's as an input, and its description then
// ends in ", computed".

// cells: Map of cell number -> <input data-kind>; bar: the results bar.
export function sheetView(cells, bar) {
  const figures = new Map();  // cell id -> its figure in the results bar
  for (const figure of bar.querySelectorAll('[data-shows]')) figures.set(figure.dataset.shows, figure);

  function showWhoWrote(input, byProgram) {
    if (input.dataset.kind !== 'two-way') return;
    const computed = byProgram && input.value !== '';
    if (input.classList.contains('computed') === computed) return;
    input.classList.toggle('computed', computed);
    const [step, ...rest] = input.getAttribute('aria-describedby').split(' ');
    const base = step.replace(/Computed$/, '');
    input.setAttribute('aria-describedby', [computed ? `${base}Computed` : base, ...rest].join(' '));
  }

  // Writes the changed cells' texts; `edited` is the cell the user typed in
  // (the user wrote it), or nothing for a reset or the start.
  function show(changed, textOf, edited) {
    for (const number of changed) {
      const input = cells.get(number);
      const text = textOf(number);
      if (input.value !== text) input.value = text;
      showWhoWrote(input, number !== edited);
      const figure = figures.get(input.id);
      if (figure) figure.textContent = text;
    }
    if (edited !== undefined) showWhoWrote(cells.get(edited), false);
  }

  // aria-invalid while the text does not read as a number.
  function markReading(input, readsAsNumber) {
    if (readsAsNumber) input.removeAttribute('aria-invalid');
    else input.setAttribute('aria-invalid', 'true');
  }

  // Tab: on a wide screen in the window's order (data-tab), on a narrow one
  // in reading order, as the eye goes: row by row, left to right. Which
  // layout is in force, layout.css says (--layout).
  const sheet = document.getElementById('Form1');
  const wide = () => getComputedStyle(document.documentElement).getPropertyValue('--layout').trim() === 'wide';
  function tabOrder() {
    const fields = [...sheet.querySelectorAll('[data-tab]')].filter((field) => !field.disabled && field.getClientRects().length > 0);
    if (wide()) return fields.sort((a, b) => a.dataset.tab - b.dataset.tab);
    const place = new Map(fields.map((field) => [field, (field.closest('td') ?? field).getBoundingClientRect()]));
    return fields.sort((a, b) => Math.round(place.get(a).top - place.get(b).top) || place.get(a).left - place.get(b).left);
  }
  sheet.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
    const order = tabOrder();
    const at = order.indexOf(event.target);
    if (at < 0) return;
    const next = order[at + (event.shiftKey ? -1 : 1)];
    // Before the first field is the menu bar; after the last, what follows the sheet.
    const before = document.querySelector('[role="menubar"] [tabindex="0"]');
    if (next) next.focus();
    else if (event.shiftKey && before) before.focus();
    else return;
    event.preventDefault();
  });

  // As in the window, a click on the worksheet's background leaves the
  // focus where it is, so typing goes on in the cell.
  document.addEventListener('mousedown', (event) => {
    const target = event.target;
    const background = target === document.body || target === document.documentElement ||
      (target.closest('#Form1') && !target.closest('input, textarea, button, label'));
    if (background) event.preventDefault();
  });

  // The first field of the order in force, without laying the page out
  // (at start-up, before the first paint): on a narrow screen the first in
  // the page is the first read.
  function firstField() {
    const fields = [...sheet.querySelectorAll('[data-tab]')];
    return wide() ? fields.reduce((first, field) => (field.dataset.tab - first.dataset.tab < 0 ? field : first)) : fields[0];
  }

  return { show, markReading, firstField };
}
