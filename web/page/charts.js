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
  { key: 'cash_flow', label: 'Cash flow (right scale)', cls: 'cash-flow' },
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

// A text goes into the text node the element has.
const setText = (element, text) => {
  const node = element.firstChild;
  if (node && node.nodeType === Node.TEXT_NODE && !node.nextSibling) {
    if (node.data !== text) node.data = text;
  } else if (element.textContent !== text) {
    element.textContent = text;
  }
};

// The drawing's width is the plot's own in CSS pixels (a ResizeObserver
// tells it), so that a text of 12 units is 12 pixels on any screen; the
// drawing is made again when the width changes. Until the plot has been
// laid out, `fallback` units.
function widthOf(plot, fallback, redraw) {
  const state = { width: fallback };
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver((entries) => {
      const width = Math.round(entries.at(-1).contentRect.width);
      if (width > 0 && width !== state.width) {
        state.width = width;
        redraw();
      }
    }).observe(plot);
  }
  return state;
}

// Legend entries ([label, x] of each, and the rows they take), set left
// to right and onto a next row where the width ends; a label's width is
// reckoned from its length (12 px text).
function legendPlaces(labels, width, from) {
  const places = [];
  let x = from, row = 0;
  for (const label of labels) {
    const wide = 30 + label.length * 6.6 + 18;
    if (x > from && x + wide > width) {
      x = from;
      ++row;
    }
    places.push({ x, row });
    x += wide;
  }
  return { places, rows: row + 1 };
}

// plot: the figure's drawing box; describedBy: the id of the table with
// the same figures. Cash flow has its own scale (on the right): beside
// the loan balance and the equity it would lie flat at 0.
export function yearChart(plot, titleId, tableId) {
  const height = 280, left = 52, right = 52, bottom = 28;
  let frame = null;  // { grid, values, flows, years, lines, width, top } while drawn
  let last = null;
  const size = widthOf(plot, 640, () => {
    frame = null;
    if (last) draw(last);
  });

  function build() {
    const width = size.width;
    const { places, rows } = legendPlaces(series.map((s) => s.label), width, 8);
    const top = 14 + rows * 18;
    let svg = `<svg xmlns="${svgNS}" viewBox="0 0 ${width} ${height}" role="img" aria-labelledby="${titleId}" aria-describedby="${tableId}"><g></g><g></g><g></g><g></g>`;
    series.forEach((s, k) => {
      const { x, row } = places[k];
      const y = 12 + row * 18;
      svg += `<polyline class="series ${s.cls}"/>`;
      svg += `<line class="series ${s.cls}" x1="${x}" x2="${x + 24}" y1="${y}" y2="${y}"/>`;
      svg += `<text class="legend" x="${x + 30}" y="${y + 4}">${esc(s.label)}</text>`;
    });
    plot.innerHTML = `${svg}</svg>`;
    const [grid, values, flows, years] = plot.querySelectorAll('g');
    frame = { grid, values, flows, years, lines: [...plot.querySelectorAll('polyline')], width, top };
  }

  function draw(years) {
    last = years;
    const points = series.map((s) => years.map((y) => (y[s.key] === null ? null : Number(y[s.key]))));
    const defined = (list) => list.filter((v) => v !== null);
    const flows = defined(points[0]);
    const amounts = defined(points.slice(1).flat());
    if (years.length === 0 || flows.length + amounts.length === 0) {
      plot.replaceChildren();
      frame = null;
      return;
    }
    if (!frame) build();
    const { width, top } = frame;
    const count = Math.max(3, Math.min(6, Math.floor((height - top - bottom) / 40)));
    const axis = ticks(Math.min(0, ...amounts), Math.max(0, ...amounts), count);
    const flowAxis = ticks(Math.min(0, ...flows), Math.max(0, ...flows), count);
    const scale = (list) => {
      const low = list[0], high = list.at(-1);
      return (v) => top + ((high - v) * (height - top - bottom)) / (high - low || 1);
    };
    const y = scale(axis), yFlow = scale(flowAxis);
    const x = (t) => left + (years.length === 1 ? (width - left - right) / 2 : ((t - 1) * (width - left - right)) / (years.length - 1));
    patch(frame.grid, axis.map((v) => ['line', { class: v === 0 ? 'grid zero' : 'grid', x1: left, x2: width - right, y1: y(v), y2: y(v) }]));
    patch(frame.values, axis.map((v) => ['text', { class: 'tick', x: left - 4, y: y(v) + 4, 'text-anchor': 'end' }, short(v)]));
    patch(frame.flows, flowAxis.map((v) => ['text', { class: 'tick cash-flow-tick', x: width - right + 4, y: yFlow(v) + 4, 'text-anchor': 'start' }, short(v)]));
    const every = Math.ceil(years.length / Math.max(2, Math.floor((width - left - right) / 36)));
    const shownYears = years.filter((year) => (year.year - 1) % every === 0 || year.year === years.length);
    patch(frame.years, shownYears.map((year) => ['text', { class: 'tick', x: x(year.year), y: height - 8, 'text-anchor': 'middle' }, String(year.year)]));
    series.forEach((s, k) => {
      const at = k === 0 ? yFlow : y;
      const path = points[k].map((v, i) => (v === null ? null : `${x(i + 1)},${at(v)}`)).filter(Boolean).join(' ');
      attrs(frame.lines[k], { points: path || null, visibility: path ? null : 'hidden' });
    });
  }
  return { draw };
}

// The what-if: one row a change, a bar from the current IRR to the IRR
// with the change each way, its value written at its end; a line marks
// the current deal. table: the hidden <table> that says the same.
export function whatIfChart(plot, titleId, table) {
  const tableId = table.id;
  const rowHeight = 26, right = 8, top = 30, bottom = 42, room = 50;
  // The drawing and the table's body for each set of rows met so far
  // (the rows change with what is typed), kept to be put back as they were.
  const frames = new Map();
  const bodies = new Map();
  let last = null;
  const size = widthOf(plot, 640, () => {
    frames.clear();
    if (last) draw(...last);
  });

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
    const width = size.width;
    const left = Math.min(150, Math.round(width * 0.34));
    const height = top + bottom + rows.length * rowHeight;
    let svg = `<svg xmlns="${svgNS}" viewBox="0 0 ${width} ${height}" role="img" aria-labelledby="${titleId}" aria-describedby="${tableId}"><g></g><g></g>`;
    rows.forEach((r, k) => {
      const mid = top + k * rowHeight + rowHeight / 2;
      svg += `<text class="label" x="${left - 8}" y="${mid + 4}" text-anchor="end">${esc(r.label)}</text>`;
      for (const cls of ['down', 'up']) svg += `<rect class="bar ${cls}" y="${mid - 8}" height="16"><title></title></rect><text class="bar-value" y="${mid + 4}"></text>`;
    });
    svg += `<rect class="bar down" x="8" y="${height - 14}" width="14" height="10"/><text class="legend" x="26" y="${height - 5}">the thing lowered</text>`;
    svg += `<rect class="bar up" x="${Math.min(158, width / 2)}" y="${height - 14}" width="14" height="10"/><text class="legend" x="${Math.min(176, width / 2 + 18)}" y="${height - 5}">the thing raised</text>`;
    svg += `<line class="current" y1="${top - 10}" y2="${height - bottom}"/><text class="current-label" y="${top - 14}" text-anchor="middle"></text>`;
    const holder = document.createElement('div');
    holder.innerHTML = `${svg}</svg>`;
    const [grid, values] = holder.querySelectorAll('g');
    return {
      svg: holder.firstChild,
      width,
      left,
      height,
      grid,
      values,
      bars: [...holder.querySelectorAll('rect.bar')].slice(0, 2 * rows.length),
      texts: [...holder.querySelectorAll('text.bar-value')],
      line: holder.querySelector('line.current'),
      label: holder.querySelector('text.current-label'),
    };
  }

  function draw(rows, current) {
    last = [rows, current];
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
    const { height, width, left } = frame;
    const from = left + room, to = width - right - room;
    const axis = ticks(Math.min(...values), Math.max(...values), Math.max(2, Math.min(5, Math.floor((to - from) / 56))));
    const low = axis[0], high = axis.at(-1);
    const x = (v) => from + ((v - low) * (to - from)) / (high - low || 1);
    const base = current === null ? null : Number(current);
    patch(frame.grid, axis.map((v) => ['line', { class: 'grid', x1: x(v), x2: x(v), y1: top - 6, y2: height - bottom }]));
    patch(frame.values, axis.map((v) => ['text', { class: 'tick', x: x(v), y: height - 26, 'text-anchor': 'middle' }, `${short(v)} %`]));
    rows.forEach((r, k) => {
      // Each value at its bar's far end from the current deal; where both
      // bars lie on one side, the lowered one's at the left of both.
      const sides = [r.minus, r.plus].map((value) => (value === null || base === null ? 0 : Math.sign(Number(value) - base)));
      const apart = sides[0] * sides[1] < 0;
      const ends = [r.minus, r.plus].filter((value) => value !== null).map((value) => x(Number(value)));
      [[r.minus, r.minusText], [r.plus, r.plusText]].forEach(([value, text], side) => {
        const bar = frame.bars[2 * k + side];
        const label = frame.texts[2 * k + side];
        if (value === null || base === null) {
          attrs(bar, { visibility: 'hidden' });
          attrs(label, { visibility: 'hidden' });
          return;
        }
        const v = Number(value);
        const start = Math.min(x(v), x(base)), end = Math.max(x(v), x(base));
        attrs(bar, { visibility: null, x: start, width: Math.max(end - start, 1) });
        setText(bar.firstChild, `${r.label} ${text}: ${value} %`);
        const leftward = apart ? v < base : side === 0;
        const at = apart ? (leftward ? start : end) : (leftward ? Math.min(start, ...ends) : Math.max(end, ...ends));
        attrs(label, { visibility: null, x: leftward ? at - 3 : at + 3, 'text-anchor': leftward ? 'end' : 'start' });
        setText(label, value);
      });
    });
    const shown = base === null ? 'hidden' : null;
    attrs(frame.line, { visibility: shown, x1: base === null ? 0 : x(base), x2: base === null ? 0 : x(base) });
    attrs(frame.label, { visibility: shown, x: base === null ? 0 : Math.min(Math.max(x(base), 80), width - 80) });
    setText(frame.label, base === null ? '' : `current deal ${current} %`);
  }
  return { draw };
}
