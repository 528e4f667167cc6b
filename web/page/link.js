// The link: the open deal's id and the texts the user typed (in the
// window's Tab order), the hold's inputs and the memo, kept in the
// address's fragment (#deal=ID&Edit3=50&...), so that the address opens the
// same sheet anywhere: here as the deal kept under that id, on a device
// that does not keep it as a deal of its own with those texts. A new deal
// opened in the tab is a new history entry (Back returns to the one
// before); each entry's state says which deal it is ({ deal: id }) and,
// for the entry a reset leaves behind, that Back to it brings its texts
// back ({ restore: true }).
//
// Only cells the user may type in are read from a fragment, each at most
// once; anything else is ignored, and the texts only ever become texts of
// cells and the memo.
import { isId } from './deals.js';

// cells: the <input>s in the window's Tab order; memo: the <textarea>;
// kept: the hold-and-sell part's <input>s; arrive(address): an address
// opened in this tab that the page did not write itself (a link typed or
// followed, Back, Forward), as parse() gives it.
export function sheetLink({ cells, kept = [], memo, arrive }) {
  let timer = 0;
  let pending = null;            // the sheet to write once a burst of edits is over
  let written = location.href;

  // The fragment of a sheet: { id, cells: { Edit1: text, ... },
  // hold: { price_paid: text, ... }, memo }.
  function fragmentOf({ id, cells: texts = {}, hold = {}, memo: memoText = '' }) {
    const params = new URLSearchParams();
    if (id) params.append('deal', id);
    for (const input of cells) {
      if (texts[input.id]) params.append(input.id, texts[input.id]);
    }
    for (const input of kept) {
      if (hold[input.id]) params.append(input.id, hold[input.id]);
    }
    if (memoText) params.append(memo.id, memoText);
    const text = params.toString();
    return text ? `#${text}` : '';
  }

  // The address as the page reads it: { id, values: { cells, hold, memo },
  // restore, ours }; ours when the history entry is one this page wrote
  // for that deal (a reload, Back, Forward), not a link followed.
  function parse() {
    let params;
    try {
      params = new URLSearchParams(location.hash.slice(1));
    } catch {
      params = new URLSearchParams();
    }
    const texts = {};
    const hold = {};
    for (const input of cells) {
      const text = params.get(input.id);
      if (!input.readOnly && text) texts[input.id] = text;
    }
    for (const input of kept) {
      const text = params.get(input.id);
      if (text) hold[input.id] = text;
    }
    const id = params.get('deal');
    const state = history.state;
    return {
      id: isId(id) ? id : null,
      values: { cells: texts, hold, memo: params.get(memo.id) ?? '' },
      restore: Boolean(state?.restore && state.deal === id),
      ours: Boolean(id) && state?.deal === id,
    };
  }

  function write(sheet, how, extra = {}) {
    clearTimeout(timer);
    timer = 0;
    pending = null;
    const hash = fragmentOf(sheet);
    const state = { deal: sheet.id, ...extra };
    history[how === 'push' ? 'pushState' : 'replaceState'](state, '', hash || location.pathname + location.search);
    written = location.href;
  }

  // Browsers throttle history updates, so a burst of edits (a paste, fast
  // typing) updates the address once at its end.
  function soon(sheet) {
    pending = sheet;
    clearTimeout(timer);
    timer = setTimeout(() => write(pending, 'replace'), 150);
  }

  const flush = () => {
    if (pending) write(pending, 'replace');
  };

  const arrived = () => {
    if (location.href === written) return;
    written = location.href;
    clearTimeout(timer);
    timer = 0;
    pending = null;
    arrive(parse());
  };
  addEventListener('popstate', arrived);
  addEventListener('hashchange', arrived);
  addEventListener('pagehide', flush);

  return {
    parse,
    fragmentOf,
    // Writes the sheet's address: how = "push" (a new history entry),
    // "replace", or "none" (nothing).
    show(sheet, how = 'push') {
      flush();
      if (how !== 'none') write(sheet, how);
    },
    soon,
    // Keeps the sheet as it stands in the current history entry, marked as
    // the one Back returns to after a reset, then gives the emptied sheet
    // an entry of its own.
    reset(before, after) {
      write(before, 'replace', { restore: true });
      write(after, 'push');
    },
    // The entry Back returned to no longer restores anything.
    restored(sheet) {
      write(sheet, 'replace');
    },
  };
}
