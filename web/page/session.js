// The deal session: the deals this tab knows (kept and in the trash),
// which one is open, whether this tab holds it or only watches it, and
// which cells of its sheet were typed. Nothing else writes this state; the
// page calls the transitions below, and the session tells the page what to
// show through `view`:
//   view.show(record, how)  fill the sheet with the record's texts and write
//                           its address: how is "push" (a new history entry),
//                           "replace" or "none" (the address stays)
//   view.address(record)    write the record's address in place of the
//                           current one, the sheet as it is
//   view.role(role)         "asking" (for the deal's lock), "holding" (this
//                           tab changes the deal) or "watching" (another tab
//                           does: this one only shows it)
//   view.list()             the kept deals changed: draw the list again;
//   view.listSoon()         the same, once a burst of them is over
//   view.row(record)        one deal changed as it was typed
//   view.say(text, act)     a short message, with an action { label, run }
//   view.persisted(state)   what the browser answered to keeping storage
//
// Transitions: start, arrive (an address opened in this tab), open (a deal
// from the list), fresh (a new empty sheet), edit (the sheet's texts after
// a key), reset, duplicate, change (rename, status), remove (delete),
// undoRemove, restore, takeOver, absorb and absorbDelete (what the store
// merged from a backup); and from the tabs: holding, watching (this tab's
// lock), saved, trashed, restored (another tab's changes).
import { dealName, newId } from './deals.js';
import { mergeRecords, stampRecord } from './store.js';

const count = (object) => Object.keys(object ?? {}).length;
const isEmpty = (record) => count(record.cells) === 0 && count(record.hold) === 0 && !record.memo && !record.named;
const hasTexts = (values) => count(values.cells) > 0 || count(values.hold) > 0 || Boolean(values.memo);
const textsOf = (r) => JSON.stringify([Object.entries(r.cells ?? {}).sort(), Object.entries(r.hold ?? {}).sort(), r.memo ?? '', r.decimal ?? '.']);
const sameTexts = (a, b) => textsOf(a) === textsOf(b);
const named = (record) => ({ ...record, name: dealName(record) });

// store: store.js's; tabLink: tabs.js's; decimal(): the browser's separator.
export function dealSession({ store, tabLink, view, decimal }) {
  const kept = new Map();    // id -> record, the live deals as last known
  const trash = new Map();   // id -> record with `deleted`
  const deletedHere = [];    // ids this page deleted, for Undo
  const typed = new Set();   // the cells typed in since the sheet was opened or reset
  let current = null;
  let role = 'asking';
  let watched = false;       // this tab watched the deal before it came to hold it
  let persistAsked = false;

  const tabs = tabLink({ holding, watching, saved, trashed, restored });

  function setRole(next) {
    role = next;
    view.role(next);
  }

  function keep(record) {
    if (isEmpty(record) && !kept.has(record.id) && !trash.has(record.id)) return;
    if (trash.has(record.id)) trash.set(record.id, { ...record, deleted: trash.get(record.id).deleted });
    else kept.set(record.id, record);
    store.put(record).then((done) => {
      if (done) tabs.saved(done);
    });
    askPersist();
  }

  // Lasting storage is asked for once a second deal is kept.
  function askPersist() {
    if (!persistAsked && kept.size >= 2) {
      persistAsked = true;
      store.persist().then(view.persisted);
    }
  }

  // Shows the open deal's sheet as `current` holds it.
  function showing(how) {
    typed.clear();
    for (const id of Object.keys(current.cells ?? {})) typed.add(id);
    view.show(current, how);
  }

  // Makes `record` the open deal and asks for its lock.
  function become(record, how) {
    current = record;
    watched = false;
    setRole('asking');
    showing(how);
    tabs.hold(record.id);
  }

  function blank(values = {}) {
    return named({ id: newId(), rev: 0, times: {}, name: '', named: false, memo: '', cells: {}, hold: {}, decimal: decimal(), status: 'considering', ...values });
  }

  function latest() {
    return [...kept.values()].sort((a, b) => b.changed - a.changed)[0] ?? null;
  }

  function openNext(how) {
    const next = latest();
    become(next ?? blank(), how);
  }

  function take(found) {
    kept.clear();
    trash.clear();
    for (const record of found?.live ?? []) kept.set(record.id, record);
    for (const record of found?.trashed ?? []) trash.set(record.id, record);
  }

  // --- transitions ----------------------------------------------------------------

  // At start-up: what storage holds ({ live, trashed } or null), and the
  // address the tab was opened with.
  function start(found, address) {
    take(found);
    arrive(address, { start: true });
    askPersist();
  }

  // Storage works again after it could not be opened: what it holds.
  function reload(found) {
    const open = current;
    take(found);
    if (open && !kept.has(open.id) && !isEmpty(open)) keep(open);
    view.list();
  }

  // An address opened in this tab (start-up, a link, Back or Forward):
  // { id, values: { cells, hold, memo }, restore }. A deal kept here opens
  // as kept, whatever texts the address holds; restore (the entry a reset
  // left behind) puts the address's texts back into it.
  function arrive({ id, values, restore, ours }, { start: starting = false } = {}) {
    if (id && kept.has(id) && !ours && hasTexts(values) && !sameTexts({ ...kept.get(id), ...values }, kept.get(id))) {
      // A link of a deal kept here whose texts differ (sent back from
      // another device): the deal as kept, and the link's texts on offer.
      arrive({ id, values: {}, ours: true }, { start: starting });
      view.say(`This link holds other texts than “${dealName(kept.get(id))}” as kept here.`,
        { label: 'Open the link\'s texts as a new property', run: () => linkCopy(id, values) });
      return;
    }
    if (id && kept.has(id)) {
      if (current?.id === id) {
        if (restore && role === 'holding') {
          edit(values);
          showing('replace');
        } else if (!sameTexts(current, kept.get(id)) && role !== 'holding') {
          current = kept.get(id);
          showing('replace');
        } else {
          view.address(current);
        }
        return;
      }
      become(kept.get(id), 'replace');
      return;
    }
    if (id && trash.has(id)) {
      const gone = trash.get(id);
      become(blank({ ...values, decimal: gone.decimal }), 'replace');
      view.say(`“${dealName(gone)}” is in the trash.`, { label: 'Restore it', run: () => restoreAndOpen(id) });
      return;
    }
    if (!hasTexts(values)) {
      const next = starting ? latest() : null;
      become(next ?? blank({ id: id ?? newId() }), 'replace');
      return;
    }
    // A sheet that is no deal kept here (a link from another device, or
    // from before deals had ids): a deal of its own, with the link's id,
    // so that the same link opens it again.
    const stamped = stampRecord(null, blank({ ...values, id: id ?? newId() }));
    keep(stamped);
    become(stamped, 'replace');
    if (!starting) view.list();
  }

  function open(id, how = 'push') {
    const record = kept.get(id);
    if (!record || record.id === current?.id) return;
    become(record, how);
  }

  function fresh(how = 'push') {
    become(blank(), how);
  }

  function typedIn(cellId) {
    typed.add(cellId);
  }

  // The sheet's texts as they stand: { cells, hold, memo, decimal }.
  function edit(values) {
    if (!current || role === 'watching') return;
    const draft = named({ ...current, ...values });
    const next = stampRecord(current, draft);
    if (next === current) return;
    current = next;
    if (role === 'holding') {
      keep(current);
      view.row(current);
    }
  }

  function reset() {
    typed.clear();
  }

  function linkCopy(id, values) {
    const base = kept.get(id);
    const copy = stampRecord(null, blank({ ...values, decimal: base?.decimal ?? decimal(), name: `${dealName(base ?? values)} (from a link)`, named: true }));
    keep(copy);
    become(copy, 'push');
    view.list();
  }

  function duplicate(id) {
    const base = current?.id === id ? current : kept.get(id);
    if (!base) return;
    const { cells, hold, memo, decimal: separator, status } = structuredClone(base);
    const copy = stampRecord(null, blank({ cells, hold, memo, decimal: separator, status, name: `${dealName(base)} (copy)`, named: true }));
    keep(copy);
    become(copy, 'push');
    view.list();
  }

  // Changes fields of a deal other than its texts (name and named, status),
  // as kept, whichever tab holds it.
  function change(id, fields) {
    const base = current?.id === id ? current : kept.get(id);
    if (!base) return;
    const next = stampRecord(base, named({ ...base, ...fields }));
    if (next === base) return;
    kept.set(id, next);
    if (current?.id === id) current = next;
    store.merge(next).then((merged) => {
      if (!merged) return;
      tabs.saved(merged);
      if (kept.has(id)) kept.set(id, mergeRecords(kept.get(id), merged));
    });
    view.list();
  }

  function rename(id, name) {
    change(id, { name, named: name !== '' });
  }

  function remove(id) {
    const record = current?.id === id ? current : kept.get(id);
    if (!record || !kept.has(id)) return null;
    const at = Date.now();
    kept.delete(id);
    trash.set(id, { ...record, deleted: at });
    deletedHere.push(id);
    store.trash(id, at).then((done) => {
      if (done) tabs.trashed(id, at);
    });
    if (current?.id === id) {
      tabs.letGo();
      openNext('replace');
    }
    view.list();
    return record;
  }

  function restore(id) {
    const record = trash.get(id);
    if (!record) return null;
    trash.delete(id);
    const live = { ...record };
    delete live.deleted;
    kept.set(id, live);
    store.restore(id).then((found) => {
      if (!found) return;
      const merged = mergeRecords(found, kept.get(id) ?? live);
      if (kept.has(id)) kept.set(id, merged);
      tabs.restored(merged);
    });
    view.list();
    return live;
  }

  function restoreAndOpen(id) {
    if (restore(id)) open(id, 'replace');
  }

  function undoRemove() {
    while (deletedHere.length) {
      const id = deletedHere.pop();
      if (restore(id)) return kept.get(id);
    }
    return null;
  }

  function takeOver() {
    if (current && role === 'watching') tabs.takeOver(current.id);
  }

  // --- from the tabs -----------------------------------------------------------

  function holding(id) {
    if (current?.id !== id) return;
    const before = watched;
    setRole('holding');
    if (kept.get(id) !== current && !trash.has(id)) keep(current);
    if (!before) return;
    // Taken over: whatever the tab that held it kept last, which it may
    // not have had the time to tell.
    store.get(id).then((found) => {
      if (!found || found.deleted || current?.id !== id || role !== 'holding') return;
      const next = mergeRecords(current, found);
      if (sameTexts(next, current)) return;
      current = next;
      kept.set(id, current);
      showing('none');
    });
  }

  function watching(id) {
    if (current?.id !== id) return;
    watched = true;
    setRole('watching');
    const known = kept.get(id);
    if (known && !sameTexts(known, current)) {
      current = known;
      showing('none');
    }
  }

  function saved(record) {
    const { id } = record;
    if (trash.has(id)) {
      trash.set(id, { ...mergeRecords(trash.get(id), record), deleted: trash.get(id).deleted });
      view.listSoon();
      return;
    }
    kept.set(id, mergeRecords(kept.get(id), record));
    if (current?.id === id) {
      const next = mergeRecords(current, record);
      if (role === 'holding') {
        // A rename or a status from another tab: taken in, and kept with
        // this tab's next write.
        if (JSON.stringify(next) !== JSON.stringify(current)) {
          const texts = !sameTexts(next, current);
          current = next;
          kept.set(id, current);
          if (texts) showing('none');
          store.put(current);
        }
      } else {
        current = kept.get(id);
        showing('none');
      }
    }
    view.listSoon();
  }

  function trashed(id, at, where = 'was deleted in another tab') {
    const record = current?.id === id ? current : kept.get(id) ?? trash.get(id);
    kept.delete(id);
    if (record) trash.set(id, { ...record, deleted: at });
    if (current?.id === id) {
      tabs.letGo();
      openNext('replace');
      view.say(`“${dealName(record)}” ${where}.`, { label: 'Restore it', run: () => restoreAndOpen(id) });
    }
    view.listSoon();
  }

  function restored(record) {
    trash.delete(record.id);
    kept.set(record.id, mergeRecords(kept.get(record.id), record));
    view.listSoon();
  }

  // A record the store has merged from elsewhere (a restore from a
  // backup), and a delete marker written so: taken in as another tab's,
  // and told to the other tabs.
  function absorb(record) {
    saved(record);
    tabs.saved(record);
    askPersist();
  }
  function absorbDelete(id, at) {
    trashed(id, at, 'is in the trash in the backup restored');
    tabs.trashed(id, at);
  }

  return {
    absorb,
    absorbDelete,
    start,
    reload,
    arrive,
    open,
    fresh,
    typedIn,
    edit,
    reset,
    duplicate,
    change,
    rename,
    remove,
    undoRemove,
    restore,
    takeOver,
    // what the page reads
    current: () => current,
    role: () => role,
    typed: () => typed,
    kept: (id) => kept.get(id),
    live: () => [...kept.values()],
    trashed: () => [...trash.values()].sort((a, b) => b.deleted - a.deleted),
  };
}
