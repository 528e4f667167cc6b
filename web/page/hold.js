// The "Hold and sell" part: its inputs' messages, the summary, the notes,
// the year table and the loan's schedule by year, each year opening into
// its months. Every figure is a text of the module's analysis (bridge.js,
// analysis()); this only puts the texts in place.

const dash = '–';  // shown where a figure is not defined (null)

// section: the part (#Hold) that the generator wrote; monthsOf(year): the
// months of the schedule's year, as bridge.js scheduleYear() gives them.
export function holdView(section, monthsOf) {
  const inputs = [...section.querySelectorAll('.hold-input input')];
  const messages = inputs.map((input) => document.getElementById(`${input.id}-message`));
  const summary = [...section.querySelectorAll('#hold-summary [data-field]')];
  const sheetFigures = [...section.querySelectorAll('#hold-summary [data-cell-text]')];
  const notes = section.querySelector('#hold-notes');
  const body = section.querySelector('#hold-table tbody');
  const keys = [...section.querySelectorAll('#hold-table thead th')].map((th) => th.dataset.key);
  const scheduleBox = section.querySelector('#hold-schedule');

  // A figure's new text goes into the text node it already has: most
  // figures change with each keystroke, and a new node each time costs
  // more than the rest of the part together.
  const setText = (element, text) => {
    const node = element.firstChild;
    if (node && node.nodeType === Node.TEXT_NODE && !node.nextSibling) {
      if (node.data !== text) node.data = text;
    } else if (element.textContent !== text) {
      element.textContent = text;
    }
  };
  const figure = (value) => (value === null || value === undefined ? dash : String(value));

  function showMessages(texts) {
    texts.forEach((text, k) => {
      setText(messages[k], text);
      if (text) inputs[k].setAttribute('aria-invalid', 'true');
      else inputs[k].removeAttribute('aria-invalid');
    });
  }

  function showSummary(analysis, textOf) {
    const last = analysis.years.at(-1);
    for (const dd of summary) {
      const key = dd.dataset.field;
      setText(dd, figure(key === 'cash_to_receive' ? last?.cash_to_receive : analysis[key]));
    }
    for (const dd of sheetFigures) setText(dd, textOf(Number(dd.dataset.cellText)) || dash);
  }

  // A deal with nothing typed has a note a year; the first figure typed
  // takes them all away at once.
  function showNotes(list) {
    const items = notes.children;
    if (list.length === 0) {
      if (items.length > 0) notes.replaceChildren();
    } else {
      while (items.length > list.length) items[items.length - 1].remove();
    }
    list.forEach((text, k) => {
      if (!items[k]) notes.append(document.createElement('li'));
      setText(items[k], text);
    });
    notes.hidden = list.length === 0;
  }

  // Each row's text nodes, and the texts they hold, so that a figure is
  // compared on this side and only a changed one reaches the page.
  const shownRows = [];
  function showYears(years) {
    const rows = body.rows;
    while (rows.length > years.length) {
      rows[rows.length - 1].remove();
      shownRows.pop();
    }
    years.forEach((year, k) => {
      if (!shownRows[k]) {
        const row = body.insertRow();
        row.dataset.year = String(year.year);
        const nodes = keys.map((key) => {
          const cell = document.createElement(key === 'year' ? 'th' : 'td');
          if (key === 'year') cell.scope = 'row';
          cell.dataset.field = key;
          row.append(cell);
          return cell.appendChild(document.createTextNode(''));
        });
        shownRows[k] = { nodes, texts: keys.map(() => '') };
      }
      const { nodes, texts } = shownRows[k];
      keys.forEach((key, c) => {
        const text = figure(year[key]);
        if (texts[c] !== text) {
          nodes[c].data = text;
          texts[c] = text;
        }
      });
    });
  }

  // The schedule's columns, as the analysis' field table names them.
  const monthHeads = JSON.parse(document.getElementById('analysis-fields')?.textContent || '[]')
    .filter((f) => f.level === 'schedule').map((f) => f.label);
  function fillMonths(details) {
    const months = monthsOf(Number(details.dataset.year));
    const table = document.createElement('table');
    table.className = 'months';
    const head = table.createTHead().insertRow();
    for (const text of monthHeads) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = text;
      head.append(th);
    }
    const tbody = table.createTBody();
    for (const month of months) {
      const row = tbody.insertRow();
      month.forEach((value, c) => {
        const cell = document.createElement(c === 0 ? 'th' : 'td');
        if (c === 0) cell.scope = 'row';
        cell.textContent = String(value);
        row.append(cell);
      });
    }
    details.querySelector('table')?.remove();
    details.append(table);
  }

  // The months are written when a year is opened, and again while it is
  // open; a closed year holds only its line.
  // Years beyond the schedule's end are hidden, not removed, so that a
  // loan that comes and goes while typing does not rebuild them.
  function showSchedule(years) {
    const boxes = scheduleBox.children;
    for (let k = years.length; k < boxes.length; ++k) {
      if (boxes[k].open) boxes[k].open = false;
      boxes[k].hidden = true;
    }
    years.forEach(([year, paid, interest, principal, balance], k) => {
      let details = boxes[k];
      if (details) details.hidden = false;
      if (!details) {
        details = document.createElement('details');
        details.dataset.year = String(year);
        details.append(document.createElement('summary'));
        details.addEventListener('toggle', () => {
          if (details.open) fillMonths(details);
          else details.querySelector('table')?.remove();
        });
        scheduleBox.append(details);
      }
      setText(details.firstChild,
        `Year ${year}: paid ${paid}, interest ${interest}, principal ${principal}, balance ${balance}`);
      if (details.open) fillMonths(details);
    });
  }

  // data: bridge.js analysis(); textOf: a worksheet cell's text.
  function show(data, textOf) {
    showMessages(data.messages);
    showSummary(data.analysis, textOf);
    showNotes(data.analysis.notes);
    showYears(data.analysis.years);
    showSchedule(data.scheduleYears);
  }

  return { inputs, show };
}
