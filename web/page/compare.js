// Two to four deals side by side: each deal's worksheet and analysis run
// again when the comparison is shown (bridge.js dealFigures()), never
// figures kept beside the deal. In each row the best figure is marked, and
// the row says what best means there.
import { dealName } from './deals.js';

const dash = '–';

// The analysis' fields as the page generator wrote them (#analysis-fields):
// the label of a summary or a year's figure.
const FIELDS = JSON.parse(document.getElementById('analysis-fields')?.textContent || '[]');
const labelOf = (level, key) => FIELDS.find((f) => f.level === level && f.key === key)?.label ?? key;

// [label, what is best, the figure from dealFigures()'s data]; best is
// 1 where the highest is best, -1 where the lowest is.
const summaryRow = (key, best) => [labelOf('summary', key), best, (d) => d.analysis[key]];
const firstYearRow = (key) => [`${labelOf('year', key)}, year 1`, 1, (d) => d.analysis.years[0]?.[key]];
const ROWS = [
  ['Price', -1, (d) => d.price],
  firstYearRow('noi'),
  summaryRow('cap_rate', 1),
  firstYearRow('cash_flow'),
  firstYearRow('cash_on_cash'),
  summaryRow('payment', -1),
  summaryRow('irr', 1),
  summaryRow('total_profit', 1),
  [labelOf('summary', 'cash_to_receive'), 1, (d) => d.analysis.years.at(-1)?.cash_to_receive],
  // The most that meets every target the deal was given (its "What to
  // offer"), the lowest of its highest prices, as the module finds it.
  ['Highest price for your targets', 1, (d) => d.targetPrice],
];

// A figure's value for ranking: the analysis writes "-1234.50"; a price
// from the worksheet may carry the decimal comma.
const valueOf = (text) => {
  if (text === null || text === undefined || text === '') return null;
  const value = Number(String(text).replace(',', '.'));
  return Number.isFinite(value) ? value : null;
};

// section: #Compare, with its <table>; figuresOf(record) as for the list.
export function compareView(section, figuresOf) {
  const table = section.querySelector('table');

  // records: the two to four deals, in the order chosen.
  function show(records) {
    const data = records.map((record) => figuresOf(record));
    table.replaceChildren();
    const caption = table.createCaption();
    caption.textContent = `${records.length} properties compared; ★ marks the best of each row`;
    const head = table.createTHead().insertRow();
    const corner = document.createElement('td');
    head.append(corner);
    for (const record of records) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = dealName(record);
      head.append(th);
    }
    const body = table.createTBody();
    for (const [label, best, pick] of ROWS) {
      const row = body.insertRow();
      const th = document.createElement('th');
      th.scope = 'row';
      th.append(label, document.createElement('br'));
      const rule = document.createElement('small');
      rule.textContent = best > 0 ? 'best: the highest' : 'best: the lowest';
      th.append(rule);
      row.append(th);
      const texts = data.map((d) => pick(d) ?? null);
      const values = texts.map(valueOf);
      const known = values.filter((v) => v !== null);
      const top = known.length > 1 && new Set(known).size > 1
        ? (best > 0 ? Math.max(...known) : Math.min(...known)) : null;
      texts.forEach((text, k) => {
        const cell = row.insertCell();
        cell.textContent = text ?? dash;
        if (top !== null && values[k] === top) {
          cell.className = 'best';
          const mark = document.createElement('span');
          mark.textContent = ' ★';
          mark.setAttribute('aria-hidden', 'true');
          const said = document.createElement('span');
          said.className = 'visually-hidden';
          said.textContent = ' (best)';
          cell.append(mark, said);
        }
      });
    }
    section.hidden = false;
    performance.mark('brackwood-compared');
  }

  return { show, hide: () => { section.hidden = true; } };
}
