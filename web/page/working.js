// The working of a figure: how a cell's text was computed, step by step,
// from the record the module keeps while it computes (engine/working.h;
// the module's bw_working gives it as JSON). This only puts the record into
// words: every number shown is a text the module wrote.
//
// A cell's "how?" button, or F1 in a cell, opens the panel #working beside
// the sheet (not modal: typing goes on in the cells, and the panel follows
// the figures). The focus moves into it; Escape, or its Close button,
// closes it and gives the focus back to where it was. Each cell named in a
// working opens that cell's working in turn.

const OPS = { add: '+', sub: '−', mul: '×', div: '/' };

const element = (tag, className, text) => {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
};

// A value as the worksheet writes it, its exact value a click away where
// they differ.
function value(v) {
  if (v.exact === v.shown) return element('span', 'working-value', v.shown);
  const details = element('details', 'working-value');
  details.append(element('summary', '', v.shown), element('span', 'working-exact', `exactly ${v.exact}`));
  return details;
}

// panel: the <aside id="working">; explain(cell): the record, or null
// while the module is not loaded.
export function workingPanel(panel, explain) {
  const title = panel.querySelector('h2');
  const figure = panel.querySelector('.working-figure');
  const lead = panel.querySelector('.working-lead');
  const steps = panel.querySelector('ol');
  const after = panel.querySelector('.working-after');
  const status = panel.querySelector('[role="status"]');
  let shown = 0;
  let returnTo = null;

  // A cell named in the working: a button that opens its working.
  const cellLink = (c) => {
    const b = element('button', 'working-link', c.label);
    b.type = 'button';
    b.dataset.cell = c.cell;
    b.setAttribute('aria-label', `${c.label}: how it is computed`);
    return b;
  };
  const line = (...parts) => {
    const p = element('p');
    p.append(...parts);
    return p;
  };
  // An operand: an earlier step (its exact value is at that step) or a constant.
  const operand = (o) => (o.step ? [`step ${o.step} (${o.shown})`] : [value(o)]);

  function stepItem(s) {
    const li = element('li');
    if (s.op === 'number' || s.op === 'integer') {
      li.append(cellLink(s), ` holds “${s.text}”, ${s.rounding}: `, value(s.result));
      return li;
    }
    if (OPS[s.op]) li.append(...operand(s.a), ` ${OPS[s.op]} `, ...operand(s.b));
    else li.append(`${s.op === 'double' ? 'as a double' : s.op === 'truncate' ? 'truncate' : s.op} of `, ...operand(s.a));
    li.append(element('span', 'working-rounding', `, ${s.rounding}`), ': ', value(s.result));
    return li;
  }

  function render(w) {
    title.textContent = `How ${w.label} is computed`;
    figure.replaceChildren(line(`${w.label} (${w.name}) shows “${w.text}”.`));
    const leads = [];
    if (w.source === 'typed') leads.push(line('You typed this text: the worksheet computes nothing here.'));
    if (w.source === 'cleared') leads.push(line('Emptied when the sheet was cleared.'));
    if (w.source === 'none') leads.push(line('No working is kept for this text.'));
    if (w.source === 'copy') leads.push(line('A copy of the text of ', cellLink(w.copiedFrom), '.'));
    if (w.source === 'text') leads.push(line(`Written as the text “${w.written}”, for these reasons:`));
    if (w.formula) leads.push(line(element('strong', '', w.formula)));
    if (w.trigger) leads.push(line('Computed when ', cellLink(w.trigger), ' changed.'));
    if (w.tests.length) {
      const tests = element('ul', 'working-tests');
      for (const t of w.tests) {
        const li = element('li');
        li.append(cellLink(t), ` ${t.words}`);
        tests.append(li);
      }
      leads.push(tests);
    }
    lead.replaceChildren(...leads);
    const items = w.steps.map(stepItem);
    if (w.source === 'number') {
      const last = element('li', 'working-written');
      last.append(w.value.step ? `step ${w.value.step}, written as a number: ` : 'the constant, written as a number: ',
        element('strong', '', w.written));
      items.push(last);
    }
    steps.replaceChildren(...items);
    steps.hidden = items.length === 0;
    const notes = [];
    if (w.spreadsheet?.same) notes.push(line('To check it in a spreadsheet, type ', element('code', '', w.spreadsheet.formula), '.'));
    else if (w.spreadsheet) notes.push(line('A spreadsheet’s ', element('code', '', w.spreadsheet.formula), ` gives ${w.spreadsheet.gives} in double arithmetic, not the worksheet’s figure.`));
    if (w.stop) notes.push(line('This text is from an earlier run: a later run, when ', cellLink(w.stop.trigger), ` changed, stopped with “${w.stop.failure}”`));
    for (const c of w.changed) notes.push(line('Since then ', cellLink(c), ` has changed from “${c.then}” to “${c.now}”.`));
    after.replaceChildren(...notes);
    status.textContent = `How ${w.label} is computed: ${w.steps.length} steps, showing ${w.text || 'nothing'}.`;
  }

  function open(cell, from) {
    const w = explain(cell);
    if (!w) return;
    if (panel.hidden) returnTo = from ?? document.activeElement;
    shown = cell;
    render(w);
    panel.hidden = false;
    title.focus();
  }

  function close() {
    if (panel.hidden) return;
    panel.hidden = true;
    shown = 0;
    returnTo?.focus();
    returnTo = null;
  }

  document.addEventListener('click', (event) => {
    const how = event.target.closest?.('button.how');
    if (how) open(Number(how.dataset.how), how.previousElementSibling?.matches('input') ? how.previousElementSibling : how);
  });
  panel.addEventListener('click', (event) => {
    const link = event.target.closest('button.working-link');
    if (link) open(Number(link.dataset.cell));
    if (event.target.closest('.working-close')) close();
  });
  // F1, the help key, in a cell; nothing else is held back from it.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F1' && event.target.matches?.('input.cell')) {
      event.preventDefault();
      open(Number(event.target.dataset.cell), event.target);
    } else if (event.key === 'Escape' && !panel.hidden && (panel.contains(event.target) || event.target.matches?.('input.cell'))) {
      close();
    }
  });
  // The panel follows the figures while it is open.
  document.addEventListener('input', (event) => {
    if (shown && event.target.matches?.('input.cell')) render(explain(shown));
  });
  return { open, close };
}
