// "My properties": the kept deals, the one open marked, each with its name,
// the date it was last changed, its status and three figures (price,
// year-1 cash flow, the hold's IRR). Each row opens, duplicates, renames
// and deletes its deal, sets its status, and has a box to choose it for
// comparing or exporting. Above the list: a search of the names and memos,
// the order (last changed, name, price, cash flow, IRR) and which deals
// are shown (all, those of one status, or the trash, whose deals are
// restored from there).
//
// The list shows a page of PAGE rows at a time, whatever the number of
// deals: a thousand deals are a thousand records to search and sort, and
// never more than PAGE rows in the page.
//
// The figures are each deal's worksheet and analysis run again
// (figuresOf); they are worked out after the rows are on screen, a few
// deals at a time, so that a long list never holds up the page. Sorting by
// a figure works out every deal's first, in the same way, and sorts once
// they are known.
import { dealName } from './deals.js';
import { STATUS_NAMES, inTrash, statusOf } from './records.js';
import { STATUSES, TRASH_DAYS } from './store.js';

const dash = '–';
const PAGE = 50;

// The figures shown, as [key of the sort, the figure of dealFigures()'s
// data, 1 where the highest sorts first, -1 where the lowest does].
const FIGURES = [
  ['price', (d) => d.price, -1],
  ['cash_flow', (d) => d.analysis.years[0]?.cash_flow, 1],
  ['irr', (d) => d.analysis.irr, 1],
];

// A figure's text as a value to sort by (the module writes "-1234.50"; a
// price from the worksheet may carry the decimal comma); null for none.
const valueOf = (text) => {
  if (text === null || text === undefined || text === '' || text === dash) return null;
  const value = Number(String(text).replace(',', '.'));
  return Number.isFinite(value) ? value : null;
};

const collator = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });

// parts: { list (the <ul>), search, sort, filter (the controls), count (a
// line saying what is shown), previous, next (the page buttons) }; act: {
// open(id), duplicate(id), rename(id, name), remove(id), restore(id),
// status(id, status), chosen(ids) }; figuresOf(record): the deal's figures
// (bridge.js dealFigures()), or null before the module runs.
export function dealList(parts, act, figuresOf, dateText) {
  const { list } = parts;
  const live = new Map();     // id -> record
  const trashed = new Map();  // id -> record, in the trash
  const rows = new Map();     // id -> { row, record }, the rows in the page
  const figures = new Map();  // id -> { changed, texts, values }
  const waiting = new Set();
  const picked = new Set();   // the chosen deals' ids, on any page
  let timer = 0;
  let currentId = null;
  let page = 0;
  let sortWhenKnown = false;

  const known = (record) => figures.get(record.id)?.changed === record.changed;

  function texts(record) {
    const entry = figures.get(record.id);
    if (entry && entry.changed === record.changed) return entry.texts;
    waiting.add(record.id);
    schedule();
    return entry ? entry.texts : null;  // the figures before the change, until worked out again
  }

  // A few deals' figures at a time, in tasks of their own.
  function schedule() {
    if (timer) return;
    timer = setTimeout(() => {
      timer = 0;
      const start = performance.now();
      for (const id of waiting) {
        waiting.delete(id);
        const record = live.get(id) ?? trashed.get(id);
        if (!record || known(record)) continue;
        const data = figuresOf(record);
        if (!data) {
          waiting.add(id);
          break;
        }
        const shown = FIGURES.map(([, pick]) => pick(data) ?? dash);
        figures.set(id, { changed: record.changed, texts: shown, values: shown.map(valueOf) });
        const entry = rows.get(id);
        if (entry) fill(entry);
        if (performance.now() - start > 8) break;
      }
      if (waiting.size) schedule();
      else if (sortWhenKnown) render();
      else say();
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
    row.querySelector('.deal-choose').checked = picked.has(record.id);
    for (const element of row.querySelectorAll('.deal-tools button')) {
      element.setAttribute('aria-label', `${element.textContent} ${name}`);
    }
    const status = row.querySelector('.deal-status');
    status.value = statusOf(record);
    status.setAttribute('aria-label', `Status of ${name}`);
    const when = inTrash(record) ? record.deleted : record.changed;
    row.querySelector('time').dateTime = new Date(when).toISOString();
    row.querySelector('time').textContent = dateText(new Date(when));
    const shown = texts(record);
    row.querySelectorAll('dd').forEach((dd, k) => {
      dd.textContent = shown ? shown[k] : '…';
    });
    row.classList.toggle('current', record.id === currentId);
  }

  // A row: its box, its name (a button that opens it), when it was
  // changed, its status, its figures and its tools; a deal in the trash
  // says when it was deleted and restores. The texts of a deal are only
  // ever set as text (fill).
  // The figures' labels are the analysis' (#analysis-fields, from the page generator).
  const fields = JSON.parse(document.getElementById('analysis-fields')?.textContent || '[]');
  const label = (level, key) => fields.find((f) => f.level === level && f.key === key)?.label ?? key;
  const statusChoice = `<select class="deal-status">${STATUSES.map((s) => `<option value="${s}">${STATUS_NAMES[s]}</option>`).join('')}</select>`;
  const ROW = (trash) => '<input type="checkbox" class="deal-choose"><div class="deal-title"><button type="button" class="deal-open"></button>' +
    `<span class="deal-changed">${trash ? 'deleted' : 'changed'} <time></time></span></div>${statusChoice}` +
    '<dl class="deal-figures"><div><dt>Price</dt><dd></dd></div>' +
    `<div><dt>${label('year', 'cash_flow')}, year 1</dt><dd></dd></div><div><dt>${label('summary', 'irr')}</dt><dd></dd></div></dl>` +
    (trash ? '<div class="deal-tools"><button type="button">Restore</button></div>'
      : '<div class="deal-tools"><button type="button">Duplicate</button><button type="button">Rename</button><button type="button">Delete</button></div>');
  function rowFor(record) {
    const row = document.createElement('li');
    row.dataset.deal = record.id;
    row.innerHTML = ROW(inTrash(record));
    row.open = row.querySelector('.deal-open');
    if (inTrash(record)) {
      row.classList.add('in-trash');
      row.querySelector('.deal-status').disabled = true;
    }
    return row;
  }
  list.addEventListener('change', (event) => {
    const id = event.target.closest('li')?.dataset.deal;
    if (!id) return;
    if (event.target.classList.contains('deal-status')) {
      act.status(id, event.target.value);
      return;
    }
    if (event.target.checked) picked.add(id);
    else picked.delete(id);
    act.chosen(chosen());
  });
  list.addEventListener('click', (event) => {
    const target = event.target.closest('button');
    const id = target?.closest('li').dataset.deal;
    if (!id) return;
    const text = target.textContent;
    if (target.classList.contains('deal-open')) act.open(id);
    else if (text === 'Duplicate') act.duplicate(id);
    else if (text === 'Rename') rename(id);
    else if (text === 'Delete') act.remove(id);
    else if (text === 'Restore') act.restore(id);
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

  // The chosen deals that are kept (not in the trash).
  function chosen() {
    return [...picked].filter((id) => live.has(id));
  }

  // The deals the controls select, in their order.
  let selected = [];
  function select() {
    const filter = parts.filter.value;
    const query = parts.search.value.trim().toLocaleLowerCase();
    let pool = [...(filter === 'trash' ? trashed : live).values()];
    if (filter && filter !== 'trash') pool = pool.filter((record) => statusOf(record) === filter);
    if (query) {
      pool = pool.filter((record) => dealName(record).toLocaleLowerCase().includes(query) ||
        (record.memo ?? '').toLocaleLowerCase().includes(query));
    }
    const key = parts.sort.value;
    const figure = FIGURES.findIndex(([name]) => name === key);
    sortWhenKnown = false;
    if (filter === 'trash') {
      pool.sort((a, b) => b.deleted - a.deleted);
    } else if (key === 'name') {
      pool.sort((a, b) => collator.compare(dealName(a), dealName(b)) || b.changed - a.changed);
    } else if (figure >= 0) {
      const missing = pool.filter((record) => !known(record));
      if (missing.length) {
        for (const record of missing) waiting.add(record.id);
        sortWhenKnown = true;
        schedule();
      }
      const way = FIGURES[figure][2];
      const value = (record) => (known(record) ? figures.get(record.id).values[figure] : null);
      pool.sort((a, b) => {
        const x = value(a);
        const y = value(b);
        if (x === null || y === null) return (x === null) - (y === null) || b.changed - a.changed;
        return (x === y ? 0 : (x < y ? way : -way)) || b.changed - a.changed;
      });
    } else {
      pool.sort((a, b) => b.changed - a.changed);
    }
    selected = pool;
  }

  // The page of the selected deals in the list; rows kept where they are.
  function render() {
    performance.mark('brackwood-list-start');
    select();
    const last = Math.max(0, Math.ceil(selected.length / PAGE) - 1);
    page = Math.min(page, last);
    const shown = selected.slice(page * PAGE, (page + 1) * PAGE);
    const keep = new Set(shown.map((record) => record.id));
    for (const [id, entry] of rows) {
      if (!keep.has(id)) {
        entry.row.remove();
        rows.delete(id);
      }
    }
    let before = list.firstChild;
    for (const record of shown) {
      let entry = rows.get(record.id);
      if (entry && inTrash(entry.record) !== inTrash(record)) {
        if (before === entry.row) before = before.nextSibling;
        entry.row.remove();
        entry = null;
      }
      if (!entry) {
        entry = { row: rowFor(record), record };
        rows.set(record.id, entry);
      }
      entry.record = record;
      if (entry.row !== before) list.insertBefore(entry.row, before);
      else before = before.nextSibling;
      fill(entry);
    }
    parts.previous.disabled = page === 0;
    parts.next.disabled = page >= last;
    parts.previous.parentElement.hidden = last === 0;
    say();
    act.chosen(chosen());
    performance.mark('brackwood-list-shown');
  }

  // What the list shows, in one line.
  function say() {
    const filter = parts.filter.value;
    const query = parts.search.value.trim();
    const pool = filter === 'trash' ? trashed.size : live.size;
    const what = (n) => `${n} ${n === 1 ? 'property' : 'properties'}`;
    let text = filter === 'trash'
      ? `The trash holds ${what(pool)}, each restorable for ${TRASH_DAYS} days after it was deleted`
      : `${what(pool)} kept` + (filter ? `, ${selectedCount(filter)} ${STATUS_NAMES[filter].toLowerCase()}` : '');
    if (query) text += `; ${selected.length} ${selected.length === 1 ? 'matches' : 'match'} “${query}”`;
    if (selected.length > PAGE) {
      text += `; ${page * PAGE + 1} to ${Math.min(selected.length, (page + 1) * PAGE)} of ${selected.length} shown`;
    }
    if (sortWhenKnown) text += `; working out the figures to sort by (${waiting.size} to go)`;
    // Said again only when it changes: the line is a live region.
    if (parts.count.textContent !== `${text}.`) parts.count.textContent = `${text}.`;
  }
  const selectedCount = (filter) => [...live.values()].filter((record) => statusOf(record) === filter).length;

  parts.search.addEventListener('input', () => {
    page = 0;
    render();
  });
  for (const control of [parts.sort, parts.filter]) {
    control.addEventListener('change', () => {
      page = 0;
      render();
    });
  }
  parts.previous.addEventListener('click', () => {
    page = Math.max(0, page - 1);
    render();
  });
  parts.next.addEventListener('click', () => {
    page += 1;
    render();
  });

  // Shows the records (the kept ones, and those in the trash);
  // current: the open deal's id.
  function show(records, current = currentId, trash = [...trashed.values()]) {
    currentId = current;
    live.clear();
    for (const record of records) live.set(record.id, record);
    trashed.clear();
    for (const record of trash) trashed.set(record.id, record);
    render();
  }

  // One deal changed (the open one, as it is typed).
  function put(record) {
    live.set(record.id, record);
    render();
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
