// The part's two charts, drawn as SVG from the module's figures: cash flow,
// loan balance and equity by year; and the what-if, the hold's IRR with one
// thing changed each way around the current deal. Only the drawing's
// coordinates are reckoned here; each chart's figures are also given as a
// table for screen readers (the year table for the first, a table of its
// own for the what-if). Colours come from style.css (light, dark, print),
// and each series also has its own dash, for print in black and white.
// Written here rather than taken from npm: two small charts do not need a
// library's weight in a page that must stay under 100 kB.

const svgNS = 'http://www.w3.org/2000/svg';
const esc = (text) => String(text).replace(/[&<>"]/g, (c) => `&${{ '&': 'amp', '<': 'lt', '>': 'gt', '"': 'quot' }[c]};`);

// A round step for an axis over [low, high], about `count` ticks.
function ticks(low, high, count) {
  const span = high - low || Math.abs(high) || 1;
  const raw = span / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
  const list = [];
  for (let k = Math.floor(low / step); ; ++k) {
    list.push(k * step);
    if (k * step >= high) return list;
  }
}

const short = (v) => {
  const a = Math.abs(v);
  if (a >= 1e6) return `${+(v / 1e6).toFixed(2)}M`;
  if (a >= 1e3) return `${+(v / 1e3).toFixed(1)}k`;
  return `${+v.toFixed(2)}`;
};

const series = [
  { key: 'cash_flow', label: 'Cash flow', cls: 'cash-flow' },
  { key: 'balance', label: 'Loan balance', cls: 'balance' },
  { key: 'equity', label: 'Equity', cls: 'equity' },
];

// Each chart keeps its drawing between updates: the parts that move with
// every keystroke (the lines, the bars, the current deal) have their
// attributes set, and the axes are written again only when their ticks
// change. Rebuilding the whole drawing each time cost more than the
// analysis itself.

// Sets the attributes that differ; an attribute given as null is removed.
function attrs(element, values) {
  for (const [name, value] of Object.entries(values)) {
    const text = value === null ? null : String(value);
    if (element.getAttribute(name) !== text) {
      if (text === null) element.removeAttribute(name);
      else element.setAttribute(name, text);
    }
  }
}

// Puts `items` ([tag, attributes, text], all of one tag) into the group as
// its children, reusing the elements already there: an axis whose ticks
// moved changes attributes only. Each kind of mark has a group of its own,
// so that a tick more or less never turns one kind into another.
function patch(group, items) {
  const children = group.children;
  while (children.length > items.length) children[children.length - 1].remove();
  items.forEach(([tag, values, text], k) => {
    const child = children[k] ?? group.appendChild(document.createElementNS(svgNS, tag));
    attrs(child, values);
    if (text !== undefined && child.textContent !== text) child.textContent = text;
  });
}

const setText = (element, text) => {
  if (element.textContent !== text) element.textContent = text;
};

// plot: the figure's drawing box; describedBy: the id of the table with
// the same figures.
export function yearChart(plot, titleId, tableId) {
  const width = 640, height = 260, left = 56, right = 12, top = 28, bottom = 28;
  let frame = null;  // { grid, values, years, lines } while drawn

  function build() {
    let svg = `<svg xmlns="${svgNS}" viewBox="0 0 ${width} ${height}" role="img" aria-labelledby="${titleId}" aria-describedby="${tableId}"><g></g><g></g><g></g>`;
    series.forEach((s, k) => {
      svg += `<polyline class="series ${s.cls}"/>`;
      svg += `<line class="series ${s.cls}" x1="${left + k * 150}" x2="${left + k * 150 + 24}" y1="12" y2="12"/>`;
      svg += `<text class="legend" x="${left + k * 150 + 30}" y="16">${s.label}</text>`;
    });
    plot.innerHTML = `${svg}</svg>`;
    const [grid, values, years] = plot.querySelectorAll('g');
    frame = { grid, values, years, lines: [...plot.querySelectorAll('polyline')] };
  }

  function draw(years) {
    const points = series.map((s) => years.map((y) => (y[s.key] === null ? null : Number(y[s.key]))));
    const values = points.flat().filter((v) => v !== null);
    if (years.length === 0 || values.length === 0) {
      plot.replaceChildren();
      frame = null;
      return;
    }
    if (!frame) build();
    const axis = ticks(Math.min(0, ...values), Math.max(0, ...values), 5);
    const low = axis[0], high = axis.at(-1);
    const x = (t) => left + (years.length === 1 ? (width - left - right) / 2 : ((t - 1) * (width - left - right)) / (years.length - 1));
    const y = (v) => top + ((high - v) * (height - top - bottom)) / (high - low || 1);
    patch(frame.grid, axis.map((v) => ['line', { class: v === 0 ? 'grid zero' : 'grid', x1: left, x2: width - right, y1: y(v), y2: y(v) }]));
    patch(frame.values, axis.map((v) => ['text', { class: 'tick', x: left - 4, y: y(v) + 4, 'text-anchor': 'end' }, short(v)]));
    const every = Math.ceil(years.length / 10);
    const shownYears = years.filter((year) => (year.year - 1) % every === 0 || year.year === years.length);
    patch(frame.years, shownYears.map((year) => ['text', { class: 'tick', x: x(year.year), y: height - 8, 'text-anchor': 'middle' }, String(year.year)]));
    series.forEach((s, k) => {
      const path = points[k].map((v, i) => (v === null ? null : `${x(i + 1)},${y(v)}`)).filter(Boolean).join(' ');
      attrs(frame.lines[k], { points: path || null, visibility: path ? null : 'hidden' });
    });
  }
  return { draw };
}

// The what-if: one row a change, a bar from the current IRR to the IRR
// with the change each way; a line marks the current deal. table: the
// hidden <table> that says the same.
export function whatIfChart(plot, titleId, table) {
  const tableId = table.id;
  const rowHeight = 26, left = 150, right = 16, top = 30, bottom = 42, width = 640;
  // The drawing and the table's body for each set of rows met so far
  // (the rows change with what is typed), kept to be put back as they were.
  const frames = new Map();
  const bodies = new Map();

  const notDefined = (text) => text ?? 'not defined';

  table.innerHTML = '<caption></caption><thead><tr><th scope="col">Changed</th><th scope="col">Down</th><th scope="col">IRR %</th><th scope="col">Up</th><th scope="col">IRR %</th></tr></thead><tbody></tbody>';
  function drawTable(rows, current) {
    const labels = rows.map((r) => `${r.label}|${r.minusText}|${r.plusText}`).join('\n');
    let body = bodies.get(labels);
    if (!body) {
      body = document.createElement('tbody');
      body.innerHTML = rows.map((r) => `<tr><th scope="row">${esc(r.label)}</th><td>${esc(r.minusText)}</td><td></td><td>${esc(r.plusText)}</td><td></td></tr>`).join('');
      bodies.set(labels, body);
    }
    if (table.tBodies[0] !== body) table.tBodies[0].replaceWith(body);
    setText(table.caption, `The IRR over the hold, %; the current deal: ${notDefined(current)}`);
    rows.forEach((r, k) => {
      const cells = body.rows[k].cells;
      setText(cells[2], notDefined(r.minus));
      setText(cells[4], notDefined(r.plus));
    });
  }

  function build(rows) {
    const height = top + bottom + rows.length * rowHeight;
    let svg = `<svg xmlns="${svgNS}" viewBox="0 0 ${width} ${height}" role="img" aria-labelledby="${titleId}" aria-describedby="${tableId}"><g></g><g></g>`;
    rows.forEach((r, k) => {
      const mid = top + k * rowHeight + rowHeight / 2;
      svg += `<text class="label" x="${left - 8}" y="${mid + 4}" text-anchor="end">${esc(r.label)}</text>`;
      for (const cls of ['down', 'up']) svg += `<rect class="bar ${cls}" y="${mid - 8}" height="16"><title></title></rect>`;
    });
    svg += `<rect class="bar down" x="${left}" y="${height - 14}" width="14" height="10"/><text class="legend" x="${left + 18}" y="${height - 5}">the thing lowered</text>`;
    svg += `<rect class="bar up" x="${left + 150}" y="${height - 14}" width="14" height="10"/><text class="legend" x="${left + 168}" y="${height - 5}">the thing raised</text>`;
    svg += `<line class="current" y1="${top - 10}" y2="${height - bottom}"/><text class="current-label" y="${top - 14}" text-anchor="middle"></text>`;
    const holder = document.createElement('div');
    holder.innerHTML = `${svg}</svg>`;
    const [grid, values] = holder.querySelectorAll('g');
    return {
      svg: holder.firstChild,
      height,
      grid,
      values,
      bars: [...holder.querySelectorAll('rect.bar')].slice(0, 2 * rows.length),
      line: holder.querySelector('line.current'),
      label: holder.querySelector('text.current-label'),
    };
  }

  function draw(rows, current) {
    drawTable(rows, current);
    const values = rows.flatMap((r) => [r.minus, r.plus]).concat([current]).filter((v) => v !== null).map(Number);
    if (rows.length === 0 || values.length === 0) {
      plot.replaceChildren();
      return;
    }
    const key = rows.map((r) => r.label).join('\n');
    let frame = frames.get(key);
    if (!frame) {
      frame = build(rows);
      frames.set(key, frame);
    }
    if (plot.firstChild !== frame.svg) plot.replaceChildren(frame.svg);
    const { height } = frame;
    const axis = ticks(Math.min(...values), Math.max(...values), 5);
    const low = axis[0], high = axis.at(-1);
    const x = (v) => left + ((v - low) * (width - left - right)) / (high - low || 1);
    const base = current === null ? null : Number(current);
    patch(frame.grid, axis.map((v) => ['line', { class: 'grid', x1: x(v), x2: x(v), y1: top - 6, y2: height - bottom }]));
    patch(frame.values, axis.map((v) => ['text', { class: 'tick', x: x(v), y: height - 26, 'text-anchor': 'middle' }, `${short(v)} %`]));
    rows.forEach((r, k) => {
      [[r.minus, r.minusText], [r.plus, r.plusText]].forEach(([value, text], side) => {
        const bar = frame.bars[2 * k + side];
        if (value === null || base === null) {
          attrs(bar, { visibility: 'hidden' });
          return;
        }
        const v = Number(value);
        const from = Math.min(x(v), x(base)), to = Math.max(x(v), x(base));
        attrs(bar, { visibility: null, x: from, width: Math.max(to - from, 1) });
        setText(bar.firstChild, `${r.label} ${text}: ${value} %`);
      });
    });
    const shown = base === null ? 'hidden' : null;
    attrs(frame.line, { visibility: shown, x1: base === null ? 0 : x(base), x2: base === null ? 0 : x(base) });
    attrs(frame.label, { visibility: shown, x: base === null ? 0 : x(base) });
    setText(frame.label, base === null ? '' : `current deal ${current} %`);
  }
  return { draw };
}
