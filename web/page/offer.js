// The "What to offer" part: the four targets, the highest price for each
// and its room at today's price, the highest interest rate, and the stress
// grid. Every figure is a text of the module (bridge.js: offer(), grid());
// this only puts the texts in place. The grid is the whole worksheet and
// analysis run again 81 times, so it waits until typing stops and is
// marked as updating until it is drawn.

const dash = '–';
const GRID_DELAY_MS = 300;  // after the last key

// section: the part (#Offer) that the generator wrote. Its target inputs
// are the page's to hand to the module (bridge.js setTarget), as the
// hold's are; update() then shows what they give.
export function offerView(section) {
  const inputs = [...section.querySelectorAll('.offer-inputs input')];
  const messages = inputs.map((input) => document.getElementById(`${input.id}-message`));
  const figures = [...section.querySelectorAll('#offer-figures [data-field]')];
  const notes = section.querySelector('#offer-notes');
  const axis = section.querySelector('#grid-axis');
  const gridFigure = section.querySelector('#offer-grid-part');
  const grid = section.querySelector('#offer-grid');
  const gridState = section.querySelector('#offer-grid-state');
  let sheet = null;
  let timer = 0;

  const setText = (element, text) => {
    if (element.textContent !== text) element.textContent = text;
  };

  function showFigures(data) {
    for (const dd of figures) {
      const value = data.offer[dd.dataset.field];
      setText(dd, value ?? dash);
      // The JSON's own text, for scripted checks; the working's boundary.
      dd.dataset.value = value ?? '';
      const boundary = data.boundaries[dd.dataset.field];
      if (boundary) dd.title = `The target's figure at this price: ${boundary.at}; a cent higher: ${boundary.above}`;
      else dd.removeAttribute('title');
    }
    data.messages.forEach((text, k) => {
      setText(messages[k], text);
      if (text) inputs[k].setAttribute('aria-invalid', 'true');
      else inputs[k].removeAttribute('aria-invalid');
    });
    notes.replaceChildren(...data.offer.notes.map((text) => {
      const item = document.createElement('li');
      item.textContent = text;
      return item;
    }));
    notes.hidden = data.offer.notes.length === 0;
  }

  // A cell: the hold's IRR over the year-1 cash flow.
  function fillCell(td, cell) {
    const irr = document.createElement('span');
    irr.textContent = cell.irr === null ? 'IRR –' : `IRR ${cell.irr} %`;
    const flow = document.createElement('span');
    flow.textContent = cell.cashFlow === null ? 'CF –' : `CF ${cell.cashFlow}`;
    td.append(irr, ' ', flow);
  }

  function drawGrid(data) {
    const head = document.createElement('thead');
    const top = head.insertRow();
    const corner = document.createElement('th');
    corner.scope = 'col';
    corner.textContent = `${data.axis} by the price paid`;
    top.append(corner);
    data.columns.forEach((label, c) => {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = `${label} (${data.prices[c]})`;
      top.append(th);
    });
    const body = document.createElement('tbody');
    data.cells.forEach((cells, r) => {
      const row = body.insertRow();
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = data.rows[r];
      row.append(th);
      cells.forEach((cell, c) => {
        const td = row.insertCell();
        fillCell(td, cell);
        if (cell.meets === true) {
          td.classList.add('meets');
          td.append(Object.assign(document.createElement('span'), { className: 'mark', textContent: ' ✓ meets' }));
        }
        if (data.current && data.current[0] === r && data.current[1] === c) {
          td.classList.add('current');
          td.setAttribute('aria-current', 'true');
          td.append(Object.assign(document.createElement('span'), { className: 'mark', textContent: ' this deal' }));
        }
      });
    });
    grid.replaceChildren(...(grid.caption ? [grid.caption] : []), head, body);
    if (data.cells.length === 0) {
      setText(gridState, 'The grid needs a price: a Purchase Price or a price paid.');
    } else {
      setText(gridState, '');
    }
  }

  function updateGrid() {
    timer = 0;
    if (!sheet) return;
    drawGrid(sheet.grid(Number(axis.value)));
    gridFigure.removeAttribute('aria-busy');
    gridFigure.classList.remove('updating');
  }

  function scheduleGrid() {
    gridFigure.setAttribute('aria-busy', 'true');
    gridFigure.classList.add('updating');
    setText(gridState, 'Updating…');
    clearTimeout(timer);
    timer = setTimeout(updateGrid, GRID_DELAY_MS);
  }

  axis.addEventListener('change', () => { if (sheet) scheduleGrid(); });

  function update() {
    if (!sheet) return;
    showFigures(sheet.offer());
    scheduleGrid();
  }

  return {
    inputs,
    // The module is loaded: the grid's choice of rows can be made (the
    // targets are the page's to wire, with the deal's other texts).
    start(loaded) {
      sheet = loaded;
      axis.replaceChildren(...sheet.gridAxes().map((label, k) => new Option(label, String(k))));
      axis.disabled = false;
    },
    // The sheet, the hold inputs or a target changed.
    update,
    // The printed report's figures for the targets, as they stand.
    showReport(report) {
      if (!sheet) return;
      const { offer } = sheet.offer();
      for (const dd of report.querySelectorAll('[data-report-offer]')) setText(dd, offer[dd.dataset.reportOffer] ?? dash);
    },
  };
}
