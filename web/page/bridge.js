// The bridge to the worksheet's WebAssembly module: loading it, and its C
// API as plain functions. Every text of the sheet comes from here; nothing
// is computed on this side.

// Loads the module. index.html has fetched and compiled it while the page
// was parsed (window.brackwoodWasm); brackwood.html carries it inside the
// loader instead. Resolves to the sheet, or rejects with what went wrong.
export function loadSheet() {
  if (typeof window.Brackwood !== 'function') {
    return Promise.reject(new Error('brackwood.js did not load'));
  }
  const options = {};
  let failed;
  const failure = new Promise((resolve, reject) => { failed = reject; });
  if (window.brackwoodWasm) {
    options.instantiateWasm = (imports, receive) => {
      window.brackwoodWasm
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((error) => failed(error));
      return {};
    };
  }
  return Promise.race([window.Brackwood(options), failure]).then(sheetOf);
}

function sheetOf(m) {
  const withText = (text, use) => {
    const size = m.lengthBytesUTF8(text) + 1;
    const pointer = m._malloc(size);
    try {
      m.stringToUTF8(text, pointer, size);
      return use(pointer);
    } finally {
      m._free(pointer);
    }
  };
  return {
    // The user's edit: the cell's whole new text.
    edit: (cell, text) => withText(text, (p) => m._bw_edit(cell, p)) === 1,
    reset: () => m._bw_reset(),
    setDecimalSeparator: (c) => withText(c, (p) => m._bw_set_decimal_separator(p)),
    text: (cell) => m.UTF8ToString(m._bw_text(cell)),
    readsAsNumber: (cell) => m._bw_reads_as_number(cell) === 1,
    // The cells that the last edit or reset changed, and what it reported.
    changed: () => Array.from({ length: m._bw_changed_count() }, (_, i) => m._bw_changed(i)),
    reports: () => Array.from({ length: m._bw_report_count() }, (_, i) => m.UTF8ToString(m._bw_report(i))),
    // The hold-and-sell part: its input `index` (the order of the page's
    // hold inputs), the analysis of the sheet with them, its schedule's
    // months a year at a time, and the what-if (module.cpp, bw_analysis,
    // bw_schedule_year and bw_whatif, say what they hold).
    setHoldInput: (index, text) => withText(text, (p) => m._bw_set_input(index, p)),
    analysis: () => JSON.parse(m.UTF8ToString(m._bw_analysis())),
    whatIf: () => JSON.parse(m.UTF8ToString(m._bw_whatif())),
    scheduleYear: (year) => JSON.parse(m.UTF8ToString(m._bw_schedule_year(year))),
    // A kept deal's figures, its worksheet and analysis run again on a
    // scratch sheet (deal_figures.cpp): decimal, the separator it was typed
    // with; cells, [cell number, text] in Tab order; hold, the eight texts.
    dealFigures(decimal, cells, hold) {
      withText(decimal, (p) => m._bw_deal_begin(p));
      for (const [cell, text] of cells) withText(text, (p) => m._bw_deal_edit(cell, p));
      hold.forEach((text, k) => withText(text, (p) => m._bw_deal_input(k, p)));
      return JSON.parse(m.UTF8ToString(m._bw_deal_figures()));
    },
  };
}
