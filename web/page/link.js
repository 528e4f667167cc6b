// The link: the texts the user typed (in the window's Tab order) and the
// memo, kept in the address's fragment, so that the address opens the same
// sheet. A new address in the same tab opens its sheet, and the one before
// stays in the history (Back returns to it).
//
// Only cells the user may type in are read from a fragment, each at most
// once; anything else is ignored, and the texts only ever become texts of
// cells and the memo.

// cells: the <input>s in the window's Tab order; memo: the <textarea>;
// kept: the hold-and-sell part's <input>s, carried whenever they are not
// empty (a reset of the sheet keeps them); open(entries, memoText, fresh):
// makes the sheet of a fragment, where entries are [input, text] pairs in
// Tab order, then the kept inputs'; fresh when the sheet has not been
// touched yet (at start-up).
export function sheetLink({ cells, kept = [], memo, open }) {
  const typed = new Set();  // the cells typed in since the sheet was opened or reset
  let timer = 0;
  let written = location.hash;

  // The fragment of a sheet's values: { cells: { Edit1: text, ... },
  // hold: { price_paid: text, ... }, memo }, as values() gives them.
  function fragmentOf({ cells: texts = {}, hold = {}, memo: memoText = '' }) {
    const params = new URLSearchParams();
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

  // The sheet as the link carries it: the cells typed in, the kept inputs
  // and the memo, each only when not empty.
  function values() {
    const texts = {};
    const hold = {};
    for (const input of cells) {
      if (typed.has(input) && input.value !== '') texts[input.id] = input.value;
    }
    for (const input of kept) {
      if (input.value !== '') hold[input.id] = input.value;
    }
    return { cells: texts, hold, memo: memo.value };
  }

  const fragment = () => fragmentOf(values());

  function write(how = 'replace') {
    clearTimeout(timer);
    timer = 0;
    const hash = fragment();
    if (how === 'push' && hash === written) return false;
    written = hash;
    history[how === 'push' ? 'pushState' : 'replaceState'](null, '', hash || location.pathname + location.search);
    return true;
  }

  // Browsers throttle history updates, so a burst of edits (a paste, fast
  // typing) updates the address once at its end.
  function typedIn(input) {
    if (input !== memo && !kept.includes(input)) typed.add(input);
    clearTimeout(timer);
    timer = setTimeout(write, 150);
  }

  function read(fresh) {
    let params;
    try {
      params = new URLSearchParams(location.hash.slice(1));
    } catch {
      params = new URLSearchParams();
    }
    const entries = [];
    for (const input of cells) {
      const text = params.get(input.id);
      if (input.readOnly || text === null) continue;
      typed.add(input);
      entries.push([input, text]);
    }
    for (const input of kept) {
      const text = params.get(input.id);
      if (text !== null) entries.push([input, text]);
    }
    open(entries, params.get(memo.id) ?? '', fresh);
  }

  function openFromAddress(fresh = false) {
    clearTimeout(timer);
    timer = 0;
    written = location.hash;
    typed.clear();
    read(fresh);
  }

  addEventListener('hashchange', () => {
    if (location.hash !== written) openFromAddress();
  });
  addEventListener('pagehide', () => {
    if (timer) write();
  });

  return {
    // Opens the address's sheet at start-up.
    open: () => openFromAddress(true),
    values,
    fragmentOf,
    // Opens the sheet of `values` (as values() gives them) in a new history
    // entry, or in place of the current one with how = 'replace'.
    show(sheetValues, how = 'push') {
      if (timer) write();
      const hash = fragmentOf(sheetValues);
      history[how === 'push' ? 'pushState' : 'replaceState'](null, '', hash || location.pathname + location.search);
      openFromAddress(false);
    },
    typedIn,
    // Keeps the sheet as it stands in the current history entry, then gives
    // the emptied sheet an entry of its own (Back returns to the old one):
    // true when there is an old one to return to.
    keepBeforeReset: () => write(),
    afterReset: () => {
      typed.clear();
      return write('push');
    },
  };
}
