// The kept deals: every property typed on this page, in the browser's own
// storage (IndexedDB: database "brackwood", store "deals", one record a
// deal), never sent anywhere. A record is
//   { id, name, named, changed (ms since 1970), decimal ("." or ","),
//     cells: { Edit1: text, ... }, memo, hold: { price_paid: text, ... } }
// with the texts exactly as typed, empty ones left out.
//
// Storage can be missing or fail at any time (a private window, storage
// turned off, a full disk, a quota, a page opened from disk where the
// browser keeps nothing). The first failure is reported once through
// failed(reason); from then on nothing more is written, and every call
// answers as if nothing were kept, so the page never shows as kept what
// was not.

const STORE = 'deals';
const OFF = 'storage is turned off here, or this is a private window';
const REASONS = { QuotaExceededError: 'the storage for this site is full', SecurityError: OFF, InvalidStateError: OFF };

// failed(reason): called once, at the first failure.
export function dealStore(failed) {
  let database = null;
  let broken = false;

  function fail(error) {
    if (broken) return;
    broken = true;
    try {
      database?.close();
    } catch {
      // closing a broken database has nothing to tell
    }
    database = null;
    failed(REASONS[error?.name] ?? String(error?.message || error?.name || error));
  }

  // Resolves to the list of records, or null when storage cannot be used.
  // A script at the top of index.html's head has opened the database (and
  // made its store, the first time) and read the records while the page
  // was parsed: window.brackwoodKept, a promise of [database, records].
  function open() {
    let timer = 0;
    // Some browsers leave a request without an answer where storage is
    // off; the page does not wait for them.
    const silent = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error('no answer from storage')), 4000);
    });
    return Promise.race([window.brackwoodKept ?? Promise.reject(new Error('storage was not opened')), silent])
      .then(([opened, records]) => {
        database = opened;
        database.onversionchange = () => database?.close();
        return records;
      })
      .catch((error) => {
        fail(error);
        return null;
      })
      .finally(() => clearTimeout(timer));
  }

  // One request in a transaction of its own: resolves to its result once
  // the transaction has committed (for a write, once it is kept), or to
  // null on failure.
  function run(mode, use) {
    if (!database) return Promise.resolve(null);
    return new Promise((resolve) => {
      try {
        const transaction = database.transaction(STORE, mode);
        const request = use(transaction.objectStore(STORE));
        transaction.oncomplete = () => resolve(request.result ?? true);
        transaction.onabort = () => {
          fail(transaction.error ?? request.error ?? 'the write was refused');
          resolve(null);
        };
      } catch (error) {
        fail(error);
        resolve(null);
      }
    });
  }

  return {
    open,
    put: (record) => run('readwrite', (store) => store.put(record)),
    remove: (id) => run('readwrite', (store) => store.delete(id)),
    working: () => database !== null,
  };
}

// A new record's id: unique enough among one browser's deals.
export function newId() {
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
}

// The name a deal shows: the one typed, else the first words of the memo.
export function dealName(record) {
  if (record.named && record.name) return record.name;
  const words = record.memo.trim().split(/\s+/).slice(0, 6).join(' ');
  if (!words) return 'Untitled property';
  return words.length > 40 ? `${words.slice(0, 39)}…` : words;
}
