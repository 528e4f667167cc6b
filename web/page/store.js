// The kept deals: every property typed on this page, in the browser's own
// storage, never sent anywhere. This module is the storage's only writer,
// and the only reader that knows what it reads: the schema, its version and
// the upgrade from older profiles are here and nowhere else.
//
// IndexedDB database "brackwood" (the page's head opens it by that name
// while the page is parsed), version 2 (VERSION), with two stores:
// "deals" (key: id), one record a deal, and "trash" (key: id), the delete
// markers. A record, version 2:
//   { id:       a random UUID (deals.js newId), given at the deal's first edit
//                and never changed; the address carries it (#deal=ID&...)
//     rev:      1 at the first write, one more with every write of the deal
//     created:  ms since 1970, the first write
//     changed:  ms since 1970, the newest entry of `times`
//     times:    { field: ms }, when each field was last changed: "name",
//               "named", "memo", "decimal", "status", and
//               "cells.Edit1", "hold.price_paid", ... for each text (also for
//               a text since emptied, which is then left out of cells/hold)
//     name, named: the name typed with Rename (named true), else the memo's
//               first words (deals.js dealName)
//     memo:     the memo's text
//     decimal:  "." or ",", the separator the deal's texts are typed with
//     cells:    { Edit1: text, ... }   the typed cells, exactly as typed,
//     hold:     { price_paid: text, ..., target_cash_flow: text, ... }: the hold
//               inputs and the offer's targets; empty ones left out
//     status:   "considering" | "offered" | "bought" | "rejected" (STATUSES)
//   }
// A deal in the trash is kept whole, restorable, beside its delete marker
// (store "trash": { id, deleted: ms since 1970 }) for 30 days (TRASH_DAYS),
// then removed when the page next opens; the store hands it out with
// `deleted` set to the marker's time.
// Any other field a newer page adds (a top-level value with an entry in
// `times`) is kept and merged the same way.
//
// Records merge field by field: of two versions of one deal, each field is
// taken from the version whose times[field] is newer (mergeRecords).
// The tab that holds a deal writes it whole at each key (put:
// no read first, so that the last key is on disk at once); everything else
// (a rename in another tab, a status, a restore from a backup) reads the
// record and writes the merge in one transaction (merge). A delete is its
// marker, which no write of the deal touches: a keystroke from a tab that
// has not yet heard of the delete does not bring the deal back, nor does
// an import; only restore(id) does.
//
// Version 1 records (the page before ids and revisions: { id, name, named,
// changed, decimal, cells, memo, hold }, with an id of the time and random
// letters) are upgraded when the database opens: each gets a UUID, rev 1,
// created and every time = its changed, status "considering".
//
// The interface:
//   openStore({ newId, failed(cause), working() }) -> store
//     newId(): a new deal's id, for the upgrade
//     failed(cause): storage stopped keeping; cause is one of CAUSES' keys
//       ("full", "blocked", "private", "file", "other"); called at each
//       failure after a working stretch, not at every write
//     working(): keeping works again after a failure
//   store.ready        Promise of { live, trashed } (arrays of records), or
//                      null when storage cannot be opened (it is tried
//                      again at the next write; working() says when it is
//                      back, and all() then reads what is kept)
//   store.put(record)  writes the deal as it stands (its current texts, as
//                      stamped by stampRecord) over the kept one, in a
//                      transaction of its own committed at once: the last
//                      key's write waits for no other. Resolves to the
//                      record written, or null when nothing could be kept.
//                      A deal in the trash stays there.
//   store.merge(record) reads the kept record and writes the merge of the
//                      two (mergeRecords); resolves to the merge, or null
//   store.get(id)      Promise of the kept record (with `deleted` when in the
//                      trash), or null
//   store.trash(id)    moves the deal to the trash (writes its marker);
//                      resolves to the marker's time, or null
//   store.restore(id)  takes it out of the trash; resolves to the record
//   store.trashed()    Promise of the deals in the trash, newest delete first
//   store.all()        Promise of every record, the trash's included
//   store.working()    true while keeping works (false after a failure,
//                      until a write succeeds again)
//   store.persist()    asks the browser to keep the storage under pressure;
//                      resolves to true (granted), false (refused) or null
//                      (the browser has no such request)
//   store.private()    Promise of true where this looks like a private
//                      window (storage held in memory only), or a quota far
//                      too small for a real profile
// and, without a store:
//   stampRecord(base, next, now) -> next with times/changed set for every
//     field that differs from base (the version the writer last saw)
//   mergeRecords(a, b) -> the newer of each field of a and b
//   STATUSES, TRASH_DAYS, CAUSES (the page's own words for each cause)

export const STATUSES = ['considering', 'offered', 'bought', 'rejected'];
export const TRASH_DAYS = 30;
export const VERSION = 2;
const DAY = 24 * 60 * 60 * 1000;

// What the line at the top says for each cause of a failure.
const AFTER = 'The page still works in this tab, and its address holds what you type: bookmark it to come back to it.';
export const CAUSES = {
  full: `The storage on this device is full: your latest changes are not kept. Free some space; the page tries again at your next edit. ${AFTER}`,
  blocked: `The browser's settings (or an extension) block storage for this page: nothing you type is kept. ${AFTER}`,
  file: `The browser keeps nothing for a page opened from disk. ${AFTER}`,
  newer: 'A newer version of this page is open in another tab: reload this tab to keep your changes.',
  other: `The browser refused to keep your properties; the page tries again at your next edit. ${AFTER}`,
  private: 'This is a private window: the properties you type here are kept only until it closes. Export them to keep them.',
};
export const KEPT_AGAIN = 'Your properties are kept again.';

function causeOf(error) {
  const name = error?.name ?? '';
  if (name === 'QuotaExceededError' || /quota|space|full/i.test(error?.message ?? '')) return 'full';
  if (location.protocol === 'file:') return 'file';
  if (name === 'SecurityError' || name === 'NotAllowedError' || name === 'InvalidStateError') return 'blocked';
  if (name === 'VersionError') return 'newer';
  return 'other';
}

// The fields of a record, each with its key in `times`.
const META = new Set(['id', 'rev', 'created', 'changed', 'times', 'deleted']);
const TEXTS = ['cells', 'hold'];
function fieldsOf(record) {
  const fields = new Map();
  for (const [key, value] of Object.entries(record)) {
    if (META.has(key)) continue;
    if (TEXTS.includes(key)) {
      for (const [id, text] of Object.entries(value ?? {})) fields.set(`${key}.${id}`, text);
    } else {
      fields.set(key, value);
    }
  }
  return fields;
}

function setField(record, key, value) {
  const dot = key.indexOf('.');
  if (dot > 0 && TEXTS.includes(key.slice(0, dot))) {
    const part = key.slice(0, dot);
    record[part] = { ...record[part] };
    if (value === undefined || value === '') delete record[part][key.slice(dot + 1)];
    else record[part][key.slice(dot + 1)] = value;
  } else {
    record[key] = value;
  }
}

// next, with the time `now` for each field that differs from base's (the
// version its writer last saw), and one more revision.
export function stampRecord(base, next, now = Date.now()) {
  const before = base ? fieldsOf(base) : new Map();
  const after = fieldsOf(next);
  const times = { ...(base?.times ?? {}), ...(next.times ?? {}) };
  let changed = false;
  for (const key of new Set([...before.keys(), ...after.keys()])) {
    const was = before.get(key);
    const is = after.get(key);
    if (was !== is && JSON.stringify(was) !== JSON.stringify(is)) {
      times[key] = now;
      changed = true;
    }
  }
  if (!changed && base) return base;
  return { ...next, rev: Math.max(base?.rev ?? 0, next.rev ?? 0) + 1, created: next.created ?? base?.created ?? now, changed: now, times };
}

// The newer of each field of two versions of a deal (b's on a tie).
export function mergeRecords(a, b) {
  if (!a) return b;
  if (!b) return a;
  const merged = { ...a, cells: { ...a.cells }, hold: { ...a.hold }, times: { ...a.times } };
  const fromB = fieldsOf(b);
  for (const key of new Set([...Object.keys(b.times ?? {}), ...fromB.keys()])) {
    const tb = b.times?.[key] ?? 0;
    const ta = a.times?.[key] ?? 0;
    if (tb >= ta) {
      setField(merged, key, fromB.get(key));
      merged.times[key] = tb;
    }
  }
  merged.rev = Math.max(a.rev ?? 0, b.rev ?? 0);
  merged.created = Math.min(a.created ?? Infinity, b.created ?? Infinity);
  merged.changed = Math.max(a.changed ?? 0, b.changed ?? 0);
  if (!Number.isFinite(merged.created)) merged.created = merged.changed;
  return merged;
}

// A version 1 record as version 2: a UUID, and every time its `changed`.
function upgraded(old, newId) {
  const changed = Number(old.changed) || Date.now();
  const record = {
    id: newId(), rev: 1, created: changed, changed, times: {},
    name: old.name ?? '', named: Boolean(old.named), memo: old.memo ?? '', decimal: old.decimal === ',' ? ',' : '.',
    cells: { ...old.cells }, hold: { ...old.hold }, status: 'considering',
  };
  for (const key of fieldsOf(record).keys()) record.times[key] = changed;
  return record;
}

// Opens (and makes, or upgrades) the database: resolves to it. The
// stores are made where they are missing (a database first opened by the
// page's head without a version has none); a version 1 store of deals is
// upgraded.
function openDatabase(newId) {
  return new Promise((resolve, reject) => {
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      reject(new DOMException('no storage', 'SecurityError'));
      return;
    }
    const opening = indexedDB.open('brackwood', VERSION);
    opening.onupgradeneeded = (event) => {
      const database = opening.result;
      const has = (name) => database.objectStoreNames.contains(name);
      const hadDeals = has('deals');
      if (!hadDeals) database.createObjectStore('deals', { keyPath: 'id' });
      if (!has('trash')) database.createObjectStore('trash', { keyPath: 'id' });
      if (hadDeals && event.oldVersion < 2) {
        const deals = opening.transaction.objectStore('deals');
        deals.getAll().onsuccess = ({ target }) => {
          if (target.result.length === 0) return;
          deals.clear();
          for (const old of target.result) deals.put(upgraded(old, newId));
        };
      }
    };
    opening.onerror = () => reject(opening.error);
    // (blocked: a tab of the page before holds it open; that page closes
    // it when asked, and the opening goes on)
    opening.onsuccess = () => resolve(opening.result);
  });
}

// The connection the page's head opened while the page was parsed, and
// the records it read (index.html: the database by its name, at whatever
// version it has), when it is this schema's; otherwise it is closed and
// the database opened (and upgraded) here.
async function earlyOrOpen(newId) {
  const [early, read] = (await window.brackwoodDatabase?.catch(() => null)) ?? [];
  if (early && early.version === VERSION && read.deals && read.trash) return [early, read];
  early?.close();
  return [await openDatabase(newId), null];
}

export function openStore({ newId, failed = () => {}, working = () => {} }) {
  let database = null;
  let broken = false;     // the last attempt failed
  let reopening = null;

  function fail(error) {
    const cause = causeOf(error);
    if (database && cause !== 'full' && cause !== 'other') {
      try {
        database.close();
      } catch {
        // closing a broken database has nothing to tell
      }
      database = null;
    }
    if (!broken) {
      broken = true;
      failed(cause);
    }
  }

  function succeeded() {
    if (broken) {
      broken = false;
      working();
    }
  }

  function use(opened) {
    database = opened;
    database.onversionchange = () => {
      database?.close();
      database = null;
      broken = true;
      failed('newer');
    };
    return database;
  }

  // Some browsers leave a request without an answer where storage is
  // off; the page does not wait for them.
  function withTimeout(promise) {
    let timer = 0;
    const silent = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new DOMException('no answer from storage', 'SecurityError')), 4000);
    });
    return Promise.race([promise, silent]).finally(() => clearTimeout(timer));
  }

  // The live deals and the trash from every record of both stores; what
  // the trash has held for longer than TRASH_DAYS is removed.
  function sortOut(records, markers) {
    const old = Date.now() - TRASH_DAYS * DAY;
    const expired = markers.filter((marker) => marker.deleted < old).map((marker) => marker.id);
    if (expired.length) {
      run(['deals', 'trash'], 'readwrite', ({ deals, trash }) => {
        for (const id of expired) {
          deals.delete(id);
          trash.delete(id);
        }
      });
    }
    const deleted = new Map(markers.map((marker) => [marker.id, marker.deleted]));
    const live = [];
    const trashed = [];
    for (const record of records) {
      if (!deleted.has(record.id)) live.push(record);
      else if (deleted.get(record.id) >= old) trashed.push({ ...record, deleted: deleted.get(record.id) });
    }
    trashed.sort((a, b) => b.deleted - a.deleted);
    return { live, trashed };
  }

  function readAll() {
    return new Promise((resolve, reject) => {
      const transaction = database.transaction(['deals', 'trash']);
      let records = null;
      let markers = null;
      transaction.objectStore('deals').getAll().onsuccess = ({ target }) => { records = target.result; };
      transaction.objectStore('trash').getAll().onsuccess = ({ target }) => { markers = target.result; };
      transaction.oncomplete = () => resolve(sortOut(records, markers));
      transaction.onabort = () => reject(transaction.error);
    });
  }

  const ready = withTimeout(earlyOrOpen(newId))
    .then(([opened, read]) => {
      use(opened);
      return read ? sortOut(read.deals, read.trash) : readAll();
    })
    .catch((error) => {
      fail(error);
      return null;
    });

  // The database, opened again after a failure to open it.
  function opened() {
    if (database) return Promise.resolve(database);
    reopening ??= withTimeout(openDatabase(newId)).then(use).finally(() => { reopening = null; });
    return reopening;
  }

  // One transaction: use(stores) makes its requests; resolves to what
  // done() gives once it has committed, or null (after fail) when it could
  // not. Writes need only reach the disk's cache to outlive a crash of the
  // browser, so they are not made to wait for it to be flushed.
  // With commit, the transaction is committed as soon as its requests
  // are made (put, trash): the browser commits auto-committed ones only
  // once the page has seen each request's success event, which waits
  // behind the keys still coming in.
  async function run(names, mode, make, { commit = false } = {}) {
    await ready;
    try {
      const db = await opened();
      return await new Promise((resolve, reject) => {
        const transaction = db.transaction(names, mode, { durability: 'relaxed' });
        const stores = Object.fromEntries(names.map((name) => [name, transaction.objectStore(name)]));
        let result = null;
        make(stores, (value) => { result = value; });
        if (commit) transaction.commit?.();
        transaction.oncomplete = () => resolve(result ?? true);
        transaction.onabort = () => reject(transaction.error ?? new DOMException('the write was refused', 'UnknownError'));
      });
    } catch (error) {
      fail(error);
      return null;
    }
  }

  // Each put is its own transaction, made at once: the renderer hears late
  // that a write has committed (input comes first), so a write that waited
  // for the one before would be behind the keys by then.
  async function put(record) {
    const done = await run(['deals'], 'readwrite', ({ deals }) => deals.put(record), { commit: true });
    if (done) succeeded();
    return done ? record : null;
  }

  async function merge(record) {
    let merged = null;
    const done = await run(['deals'], 'readwrite', ({ deals }, give) => {
      deals.get(record.id).onsuccess = ({ target }) => {
        merged = mergeRecords(target.result, record);
        // One more than the kept revision, and never below the one
        // written (a restored backup's newer version keeps its own).
        merged.rev = target.result ? Math.max((target.result.rev ?? 0) + 1, record.rev ?? 0) : (record.rev ?? 0);
        deals.put(merged);
        give(merged);
      };
    });
    if (done) succeeded();
    return done ? merged : null;
  }

  async function get(id) {
    let found = null;
    const done = await run(['deals', 'trash'], 'readonly', ({ deals, trash }) => {
      let record;
      deals.get(id).onsuccess = ({ target }) => { record = target.result; };
      trash.get(id).onsuccess = ({ target }) => {
        if (record) found = target.result ? { ...record, deleted: target.result.deleted } : record;
      };
    });
    return done ? found : null;
  }

  async function trashIt(id, at = Date.now()) {
    const done = await run(['trash'], 'readwrite', ({ trash }) => trash.put({ id, deleted: at }), { commit: true });
    if (done) succeeded();
    return done ? at : null;
  }

  async function restore(id) {
    let found = null;
    const done = await run(['deals', 'trash'], 'readwrite', ({ deals, trash }) => {
      trash.delete(id);
      deals.get(id).onsuccess = ({ target }) => { found = target.result ?? null; };
    });
    if (done) succeeded();
    return done ? found : null;
  }

  async function all() {
    await ready;
    try {
      await opened();
      const { live, trashed } = await readAll();
      succeeded();
      return [...live, ...trashed];
    } catch (error) {
      fail(error);
      return null;
    }
  }

  async function trashed() {
    const records = await all();
    return records ? records.filter((record) => record.deleted).sort((a, b) => b.deleted - a.deleted) : null;
  }

  async function persist() {
    const storage = navigator.storage;
    if (!storage?.persist) return null;
    try {
      return (await storage.persisted()) || await storage.persist();
    } catch {
      return null;
    }
  }

  // Chromium keeps a private window's IndexedDB in memory, where a
  // database's size is whole pages of 4 kB from the first (72 kB for an
  // empty one); one on disk is a log of the bytes written. Elsewhere a
  // private window shows in a quota far below a real profile's.
  async function isPrivate() {
    try {
      const { quota, usageDetails } = await navigator.storage.estimate();
      if (quota < 512 * 1024 * 1024) return true;
      const used = usageDetails?.indexedDB;
      return typeof used === 'number' && used >= 65536 && used % 4096 === 0;
    } catch {
      return false;
    }
  }

  return {
    ready,
    put,
    merge,
    get,
    trash: trashIt,
    restore,
    trashed,
    all,
    working: () => database !== null && !broken,
    persist,
    private: isPrivate,
  };
}
