// "My properties": the kept deals, the one open marked, each with its name,
// the date it was last changed and three figures (price, year-1 cash flow,
// the hold's IRR). Each row opens, duplicates, renames and deletes its
// deal, and has a box to choose it for comparing or exporting.
//
// The figures are each deal's worksheet and analysis run again
// (figuresOf); they are worked out after the rows are on screen, a few
// deals at a time, so that a long list never holds up the page.
import { dealName } from './deals.js';

const dash = '–';

// list: the <ul id="deal-list">; act: { open(id), duplicate(id),
// rename(id, name), remove(id), chosen(ids) }; figuresOf(record): the
// deal's figures (bridge.js dealFigures()), or null before the module runs.
export function dealList(list, act, figuresOf, dateText) {
  const rows = new Map();     // id -> { row, record }
  const figures = new Map();  // id -> { changed, texts }
  const waiting = new Set();
  let timer = 0;
  let currentId = null;

  function texts(record) {
    const known = figures.get(record.id);
    if (known && known.changed === record.changed) return known.texts;
    waiting.add(record.id);
    schedule();
    return known ? known.texts : null;  // the figures before the change, until worked out again
  }

  // A few deals' figures at a time, in tasks of their own.
  function schedule() {
    if (timer) return;
    timer = setTimeout(() => {
      timer = 0;
      const start = performance.now();
      for (const id of waiting) {
        waiting.delete(id);
        const entry = rows.get(id);
        if (!entry) continue;
        const data = figuresOf(entry.record);
        if (!data) {
          waiting.add(id);
          break;
        }
        const first = data.analysis.years[0];
        figures.set(id, {
          changed: entry.record.changed,
          texts: [data.price || dash, first?.cash_flow ?? dash, data.analysis.irr ?? dash],
        });
        fill(entry);
        if (performance.now() - start > 8) break;
      }
      if (waiting.size) schedule();
    }, 30);
  }

  // The row's parts are found once: while it is renamed, its name's button
  // is out of the row.
  function fill({ row, record }) {
    const name = dealName(record);
    const { open } = row;
    open.textContent = name;
    open.setAttribute('aria-current', record.id === currentId ? 'true' : 'false');
    row.querySelector('.deal-choose').setAttribute('aria-label', `Choose ${name}`);
    for (const element of row.querySelectorAll('.deal-tools button')) {
      element.setAttribute('aria-label', `${element.textContent} ${name}`);
    }
    row.querySelector('time').dateTime = new Date(record.changed).toISOString();
    row.querySelector('time').textContent = dateText(new Date(record.changed));
    const shown = texts(record);
    row.querySelectorAll('dd').forEach((dd, k) => {
      dd.textContent = shown ? shown[k] : '…';
    });
    row.classList.toggle('current', record.id === currentId);
  }

  // A row: its box, its name (a button that opens it), when it was
  // changed, its figures and its tools. The texts of a deal are only ever
  // set as text (fill).
  // The figures' labels are the analysis' (#analysis-fields, from the page generator).
  const fields = JSON.parse(document.getElementById('analysis-fields')?.textContent || '[]');
  const label = (level, key) => fields.find((f) => f.level === level && f.key === key)?.label ?? key;
  const ROW = '<input type="checkbox" class="deal-choose"><div class="deal-title"><button type="button" class="deal-open"></button>' +
    '<span class="deal-changed">changed <time></time></span></div><dl class="deal-figures"><div><dt>Price</dt><dd></dd></div>' +
    `<div><dt>${label('year', 'cash_flow')}, year 1</dt><dd></dd></div><div><dt>${label('summary', 'irr')}</dt><dd></dd></div></dl>` +
    '<div class="deal-tools"><button type="button">Duplicate</button><button type="button">Rename</button><button type="button">Delete</button></div>';
  function rowFor(record) {
    const row = document.createElement('li');
    row.dataset.deal = record.id;
    row.innerHTML = ROW;
    row.open = row.querySelector('.deal-open');
    return row;
  }
  list.addEventListener('change', () => act.chosen(chosen()));
  list.addEventListener('click', (event) => {
    const target = event.target.closest('button');
    const id = target?.closest('li').dataset.deal;
    if (!id) return;
    const text = target.textContent;
    if (target.classList.contains('deal-open')) act.open(id);
    else if (text === 'Duplicate') act.duplicate(id);
    else if (text === 'Rename') rename(id);
    else if (text === 'Delete') act.remove(id);
  });

  // The name becomes a field: Enter keeps it, Escape leaves it as it was;
  // an empty name goes back to the memo's first words.
  function rename(id) {
    const entry = rows.get(id);
    if (!entry) return;
    const { open } = entry.row;
    if (!open.isConnected) return;
    const field = document.createElement('input');
    field.className = 'deal-name';
    field.value = dealName(entry.record);
    field.setAttribute('aria-label', 'Name of the property (Enter keeps it, Escape cancels)');
    let done = false;
    const finish = (keep) => {
      if (done) return;
      done = true;
      field.replaceWith(open);
      if (keep) act.rename(id, field.value.trim());
      open.focus();
    };
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') finish(true);
      else if (event.key === 'Escape') finish(false);
    });
    field.addEventListener('blur', () => finish(true));
    open.replaceWith(field);
    field.focus();
    field.select();
  }

  function chosen() {
    return [...list.querySelectorAll('.deal-choose:checked')].map((box) => box.closest('li').dataset.deal);
  }

  // Shows the records, newest change first; current: the open deal's id.
  function show(records, current = currentId) {
    currentId = current;
    const sorted = [...records].sort((a, b) => b.changed - a.changed);
    const keep = new Set(sorted.map((record) => record.id));
    for (const [id, entry] of rows) {
      if (!keep.has(id)) {
        entry.row.remove();
        rows.delete(id);
      }
    }
    let before = list.firstChild;
    for (const record of sorted) {
      let entry = rows.get(record.id);
      if (!entry) {
        entry = { row: rowFor(record), record };
        rows.set(record.id, entry);
      }
      entry.record = record;
      if (entry.row !== before) list.insertBefore(entry.row, before);
      else before = before.nextSibling;
      fill(entry);
    }
    act.chosen(chosen());
  }

  // One deal changed (the open one, as it is typed): its row, at the top.
  function put(record) {
    let entry = rows.get(record.id);
    if (!entry) {
      entry = { row: rowFor(record), record };
      rows.set(record.id, entry);
    }
    entry.record = record;
    if (list.firstChild !== entry.row) list.prepend(entry.row);
    fill(entry);
  }

  // Marks the open deal's row.
  function mark(id) {
    const before = rows.get(currentId);
    currentId = id;
    if (before) fill(before);
    const now = rows.get(id);
    if (now) fill(now);
  }

  return {
    show,
    put,
    mark,
    chosen,
    // Works the figures out again, for a module that has become ready.
    refresh: () => {
      for (const entry of rows.values()) fill(entry);
    },
  };
}
