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
  const tableTitle = section.querySelector('#HoldTableTitle');
  const scheduleTitle = section.querySelector('#HoldScheduleTitle');
  const summaryTitle = section.querySelector('#HoldSummaryTitle');
  const summaryList = section.querySelector('#hold-summary');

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
  // What waits for finish() is aria-busy, and so is its heading, which
  // style.css marks as updating.
  const busy = (element, on) => {
    const heading = { 'hold-table': tableTitle, 'hold-schedule': scheduleTitle, 'hold-summary': summaryTitle }[element.id];
    for (const e of [element, heading]) {
      if (on) e.setAttribute('aria-busy', 'true');
      else e.removeAttribute('aria-busy');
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
  // compared on this side and only a changed one reaches the page. A row
  // out of view is written after the frame that shows the key (finish()),
  // with the what-if; until then the table is marked as updating
  // (aria-busy, which its heading shows: a mark on each row would lay the
  // whole table out again). Which rows are in view, an observer says.
  const table = section.querySelector('#hold-table');
  const shownRows = [];
  const inView = new Set();
  const watcher = typeof IntersectionObserver === 'function'
    ? new IntersectionObserver((entries) => {
      for (const entry of entries) {
        if (entry.isIntersecting) inView.add(entry.target);
        else inView.delete(entry.target);
      }
    })
    : null;
  let later = null;  // the years that rows out of view still wait for
  function writeRow(row, year) {
    const { nodes, texts } = row;
    keys.forEach((key, c) => {
      const text = figure(year[key]);
      if (texts[c] !== text) {
        nodes[c].data = text;
        texts[c] = text;
      }
    });
    row.waiting = false;
  }
  // The summary and the schedule's years out of view wait too.
  const inViewOf = (element) => {
    const seen = { now: true };
    if (watcher) new IntersectionObserver((entries) => { seen.now = entries.at(-1).isIntersecting; }).observe(element);
    return seen;
  };
  const scheduleSeen = inViewOf(scheduleBox);
  const summarySeen = inViewOf(summaryList);
  let scheduleLater = null;
  let summaryLater = null;

  function showYears(years) {
    const rows = body.rows;
    while (rows.length > years.length) {
      watcher?.unobserve(rows[rows.length - 1]);
      rows[rows.length - 1].remove();
      shownRows.pop();
    }
    later = null;
    years.forEach((year, k) => {
      if (!shownRows[k]) {
        const element = body.insertRow();
        element.dataset.year = String(year.year);
        const nodes = keys.map((key) => {
          const cell = document.createElement(key === 'year' ? 'th' : 'td');
          if (key === 'year') cell.scope = 'row';
          cell.dataset.field = key;
          element.append(cell);
          return cell.appendChild(document.createTextNode(''));
        });
        shownRows[k] = { element, nodes, texts: keys.map(() => ''), waiting: false, fresh: true };
        watcher?.observe(element);
      }
      const row = shownRows[k];
      // A new row has not been seen by the observer yet: it is written now.
      if (!watcher || row.fresh || inView.has(row.element)) {
        row.fresh = false;
        writeRow(row, year);
      } else {
        later = years;
        row.waiting = true;
      }
    });
    busy(table, Boolean(later));
  }

  // Writes the rows and the schedule that wait.
  function finish() {
    if (summaryLater) {
      showSummary(...summaryLater);
      summaryLater = null;
      busy(summaryList, false);
    }
    if (scheduleLater) {
      showSchedule(scheduleLater);
      scheduleLater = null;
      busy(scheduleBox, false);
    }
    if (!later) return;
    later.forEach((year, k) => { if (shownRows[k].waiting) writeRow(shownRows[k], year); });
    later = null;
    busy(table, false);
  }

  // The schedule's columns, as the analysis' field table names them.
  const monthHeads = JSON.parse(document.getElementById('analysis-fields')?.textContent || '[]')
    .filter((f) => f.level === 'schedule').map((f) => f.label);
  // months: [[month, payment, interest, principal, balance], ...].
  function monthTable(months) {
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
    return table;
  }
  function fillMonths(details) {
    const table = monthTable(monthsOf(Number(details.dataset.year)));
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

  // data: bridge.js analysis(); textOf: a worksheet cell's text. The rows
  // out of view wait for finish().
  function show(data, textOf) {
    showMessages(data.messages);
    if (summarySeen.now) {
      showSummary(data.analysis, textOf);
      summaryLater = null;
      busy(summaryList, false);
    } else {
      summaryLater = [data.analysis, textOf];
      busy(summaryList, true);
    }
    showNotes(data.analysis.notes);
    showYears(data.analysis.years);
    if (scheduleSeen.now) {
      showSchedule(data.scheduleYears);
      scheduleLater = null;
      busy(scheduleBox, false);
    } else {
      scheduleLater = data.scheduleYears;
      busy(scheduleBox, true);
    }
  }

  // The printed report's first page (#Report, which the generator wrote):
  // the figures of the same analysis as the part's, and the price paid
  // as its input shows it (the text, or the default it takes).
  function showReport(report, data, textOf) {
    const { years } = data.analysis;
    for (const dd of report.querySelectorAll('[data-report-field]')) {
      const key = dd.dataset.reportField;
      setText(dd, figure(key === 'cash_to_receive' ? years.at(-1)?.cash_to_receive : data.analysis[key]));
    }
    for (const dd of report.querySelectorAll('[data-report-year]')) setText(dd, figure(years[0]?.[dd.dataset.reportYear]));
    for (const dd of report.querySelectorAll('[data-report-cell]')) setText(dd, textOf(Number(dd.dataset.reportCell)) || dash);
    for (const dd of report.querySelectorAll('[data-report-input]')) {
      const input = document.getElementById(dd.dataset.reportInput);
      setText(dd, input.value || input.placeholder || dash);
    }
  }

  // The whole schedule by month, one table (its head repeated on each
  // printed page), into `box` in place of the one before.
  function showAllMonths(box, yearCount) {
    const months = [];
    for (let year = 1; year <= yearCount; ++year) months.push(...monthsOf(year));
    box.querySelector('table')?.remove();
    box.append(monthTable(months));
  }

  // Whether any of the part's figures is in view.
  const anyInView = () => !watcher || summarySeen.now || scheduleSeen.now || inView.size > 0;

  return { inputs, show, finish, anyInView, showReport, showAllMonths };
}
