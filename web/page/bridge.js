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

// The label columns of the CSV of deals (web/deal_csv.h), fields of a deal.
const LABELS = ['name', 'memo', 'id', 'changed'];

// The sheet of a loaded module (also for tests under node).
export function sheetOf(m) {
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
    // How the cell's text was computed (module.cpp, bw_working).
    working: (cell) => JSON.parse(m.UTF8ToString(m._bw_working(cell))),
    // The hold-and-sell part: its input `index` (the order of the page's
    // hold inputs), the analysis of the sheet with them, its schedule's
    // months a year at a time, and the what-if (module.cpp, bw_analysis,
    // bw_schedule_year and bw_whatif, say what they hold).
    setHoldInput: (index, text) => withText(text, (p) => m._bw_set_input(index, p)),
    analysis: () => JSON.parse(m.UTF8ToString(m._bw_analysis())),
    whatIf: () => JSON.parse(m.UTF8ToString(m._bw_whatif())),
    scheduleYear: (year) => JSON.parse(m.UTF8ToString(m._bw_schedule_year(year))),
    // What to offer: target `index` (the order of the page's targets),
    // the offer for the sheet, its inputs and targets, and the stress grid
    // against one of gridAxes() (module.cpp, bw_offer and bw_grid, say
    // what they hold).
    setTarget: (index, text) => withText(text, (p) => m._bw_set_target(index, p)),
    offer: () => JSON.parse(m.UTF8ToString(m._bw_offer())),
    gridAxes: () => JSON.parse(m.UTF8ToString(m._bw_grid_axes())),
    grid: (axis) => JSON.parse(m.UTF8ToString(m._bw_grid(axis))),
    // Every month of the schedule as CSV, the deals' CSV's convention for
    // the sheet's decimal separator (web/schedule_csv.h).
    scheduleCsv: () => m.UTF8ToString(m._bw_schedule_csv()),
    // A kept deal's figures, its worksheet and analysis run again on a
    // scratch sheet (deal_figures.cpp): decimal, the separator it was typed
    // with; cells, [cell number, text] in Tab order; hold, the eight texts;
    // targets, the offer's four.
    dealFigures(decimal, cells, hold, targets = []) {
      withText(decimal, (p) => m._bw_deal_begin(p));
      for (const [cell, text] of cells) withText(text, (p) => m._bw_deal_edit(cell, p));
      hold.forEach((text, k) => withText(text, (p) => m._bw_deal_input(k, p)));
      targets.forEach((text, k) => withText(text, (p) => m._bw_deal_target(k, p)));
      return JSON.parse(m.UTF8ToString(m._bw_deal_figures()));
    },
    // Deals as one CSV in worksheet-batch's input format, and back
    // (web/deal_csv.h says what is written and how a file is read).
    // deals: [{ name, decimal, cells: { EditN: text }, memo, hold: {
    // price_paid: text, ... }, id, changed (text) }]; decimal: '.'
    // (delimiter ',') or ',' (delimiter ';').
    csvExport(deals, decimal) {
      // A NUL ends a text in the module; no text typed holds one.
      const clean = (text) => String(text ?? '').replaceAll('\0', '');
      const keys = m.UTF8ToString(withText(decimal, (p) => m._bw_csv_export_begin(p))).split('\n');
      for (const deal of deals) {
        withText(deal.decimal || decimal, (p) => m._bw_csv_export_deal(p));
        for (const key of keys) {
          const text = LABELS.includes(key) ? deal[key] : deal.cells?.[key] ?? deal.hold?.[key];
          withText(clean(text), (p) => m._bw_csv_export_field(p));
        }
      }
      return m.UTF8ToString(m._bw_csv_export_text());
    },
    // file: the file's bytes (an ArrayBuffer or a Uint8Array, as
    // File.arrayBuffer() gives them: bytes that are not UTF-8 are then
    // found and named; File.slice(0, 2 ** 26) is enough to tell a file past
    // the limit) or its text. Never throws: { error, decimal,
    // delimiter, deals: [{ line, name, cells, memo, hold }], rejected:
    // [{ line, why }] }.
    csvImport(file) {
      const failed = (error) => ({ error, decimal: '.', delimiter: ',', deals: [], rejected: [] });
      // Past deal_csv.h's kMaxBytes (16 MiB) the module reads no further
      // than to say so.
      const most = (16 << 20) + 1;
      let bytes = typeof file === 'string' ? new TextEncoder().encode(file)
        : ArrayBuffer.isView(file) ? new Uint8Array(file.buffer, file.byteOffset, file.byteLength) : new Uint8Array(file);
      // UTF-16, which a byte-order mark names, as UTF-8 (at least half as
      // many bytes).
      const utf16 = { 0xfffe: 'utf-16le', 0xfeff: 'utf-16be' }[(bytes[0] << 8) | bytes[1]];
      if (utf16) {
        try {
          const cut = bytes.length > 2 * most;
          const text = new TextDecoder(utf16, { fatal: true }).decode(bytes.subarray(0, 2 * most), { stream: cut });
          bytes = new TextEncoder().encode(text);
        } catch {
          return failed(`the file is not ${utf16.toUpperCase()} text throughout`);
        }
      }
      bytes = bytes.subarray(0, most);
      const pointer = m._malloc(bytes.length + 1);
      if (!pointer) return failed('the file is too large to read in this browser');
      try {
        m.HEAPU8.set(bytes, pointer);
        return JSON.parse(m.UTF8ToString(m._bw_csv_import(pointer, bytes.length)));
      } catch (error) {
        return failed(`the file could not be read: ${error?.message ?? error}`);
      } finally {
        m._free(pointer);
      }
    },
  };
}
