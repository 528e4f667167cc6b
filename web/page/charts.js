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

// plot: the figure's drawing box; describedBy: the id of the table with
// the same figures.
export function yearChart(plot, titleId, tableId) {
  function draw(years) {
    const width = 640, height = 260, left = 56, right = 12, top = 28, bottom = 28;
    const points = series.map((s) => years.map((y) => (y[s.key] === null ? null : Number(y[s.key]))));
    const values = points.flat().filter((v) => v !== null);
    if (years.length === 0 || values.length === 0) {
      plot.replaceChildren();
      return;
    }
    const axis = ticks(Math.min(0, ...values), Math.max(0, ...values), 5);
    const low = axis[0], high = axis.at(-1);
    const x = (t) => left + (years.length === 1 ? (width - left - right) / 2 : ((t - 1) * (width - left - right)) / (years.length - 1));
    const y = (v) => top + ((high - v) * (height - top - bottom)) / (high - low || 1);
    let svg = `<svg xmlns="${svgNS}" viewBox="0 0 ${width} ${height}" role="img" aria-labelledby="${titleId}" aria-describedby="${tableId}">`;
    for (const v of axis) {
      svg += `<line class="grid${v === 0 ? ' zero' : ''}" x1="${left}" x2="${width - right}" y1="${y(v)}" y2="${y(v)}"/>`;
      svg += `<text class="tick" x="${left - 4}" y="${y(v) + 4}" text-anchor="end">${esc(short(v))}</text>`;
    }
    const every = Math.ceil(years.length / 10);
    for (const year of years) {
      if ((year.year - 1) % every === 0 || year.year === years.length) {
        svg += `<text class="tick" x="${x(year.year)}" y="${height - 8}" text-anchor="middle">${year.year}</text>`;
      }
    }
    series.forEach((s, k) => {
      const path = points[k].map((v, i) => (v === null ? null : `${x(i + 1)},${y(v)}`)).filter(Boolean).join(' ');
      if (path) svg += `<polyline class="series ${s.cls}" points="${path}"/>`;
      svg += `<line class="series ${s.cls}" x1="${left + k * 150}" x2="${left + k * 150 + 24}" y1="12" y2="12"/>`;
      svg += `<text class="legend" x="${left + k * 150 + 30}" y="16">${s.label}</text>`;
    });
    svg += '</svg>';
    plot.innerHTML = svg;
  }
  return { draw };
}

// The what-if: one row a change, a bar from the current IRR to the IRR
// with the change each way; a line marks the current deal. table: the
// hidden <table> that says the same.
export function whatIfChart(plot, titleId, table) {
  const tableId = table.id;
  function drawTable(rows, current) {
    const cell = (text) => `<td>${esc(text ?? 'not defined')}</td>`;
    table.innerHTML = `<caption>The IRR over the hold, %; the current deal: ${esc(current ?? 'not defined')}</caption>`
      + '<thead><tr><th scope="col">Changed</th><th scope="col">Down</th><th scope="col">IRR %</th><th scope="col">Up</th><th scope="col">IRR %</th></tr></thead><tbody>'
      + rows.map((r) => `<tr><th scope="row">${esc(r.label)}</th><td>${esc(r.minusText)}</td>${cell(r.minus)}<td>${esc(r.plusText)}</td>${cell(r.plus)}</tr>`).join('')
      + '</tbody>';
  }

  function draw(rows, current) {
    drawTable(rows, current);
    const values = rows.flatMap((r) => [r.minus, r.plus]).concat([current]).filter((v) => v !== null).map(Number);
    if (rows.length === 0 || values.length === 0) {
      plot.replaceChildren();
      return;
    }
    const rowHeight = 26, left = 150, right = 16, top = 30, bottom = 42, width = 640;
    const height = top + bottom + rows.length * rowHeight;
    const axis = ticks(Math.min(...values), Math.max(...values), 5);
    const low = axis[0], high = axis.at(-1);
    const x = (v) => left + ((v - low) * (width - left - right)) / (high - low || 1);
    const base = current === null ? null : Number(current);
    let svg = `<svg xmlns="${svgNS}" viewBox="0 0 ${width} ${height}" role="img" aria-labelledby="${titleId}" aria-describedby="${tableId}">`;
    for (const v of axis) {
      svg += `<line class="grid" x1="${x(v)}" x2="${x(v)}" y1="${top - 6}" y2="${height - bottom}"/>`;
      svg += `<text class="tick" x="${x(v)}" y="${height - 26}" text-anchor="middle">${esc(short(v))} %</text>`;
    }
    rows.forEach((r, k) => {
      const mid = top + k * rowHeight + rowHeight / 2;
      svg += `<text class="label" x="${left - 8}" y="${mid + 4}" text-anchor="end">${esc(r.label)}</text>`;
      for (const [value, cls, text] of [[r.minus, 'down', r.minusText], [r.plus, 'up', r.plusText]]) {
        if (value === null || base === null) continue;
        const v = Number(value);
        const from = Math.min(x(v), x(base)), to = Math.max(x(v), x(base));
        svg += `<rect class="bar ${cls}" x="${from}" y="${mid - 8}" width="${Math.max(to - from, 1)}" height="16"><title>${esc(`${r.label} ${text}: ${value} %`)}</title></rect>`;
      }
    });
    svg += `<rect class="bar down" x="${left}" y="${height - 14}" width="14" height="10"/><text class="legend" x="${left + 18}" y="${height - 5}">the thing lowered</text>`;
    svg += `<rect class="bar up" x="${left + 150}" y="${height - 14}" width="14" height="10"/><text class="legend" x="${left + 168}" y="${height - 5}">the thing raised</text>`;
    if (base !== null) {
      svg += `<line class="current" x1="${x(base)}" x2="${x(base)}" y1="${top - 10}" y2="${height - bottom}"/>`;
      svg += `<text class="current-label" x="${x(base)}" y="${top - 14}" text-anchor="middle">current deal ${esc(current)} %</text>`;
    }
    svg += '</svg>';
    plot.innerHTML = svg;
  }
  return { draw };
}
