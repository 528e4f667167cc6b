// Kept deals for the tests and the bench: records generated from a seed as
// the page keeps them (web/page/store.js states the record), written straight into a
// page's storage, and read back from it.
import { cellText, random } from './scripts.mjs';

// Cells a user types in, and the hold's inputs.
const CELLS = ['Edit1', 'Edit2', 'Edit3', 'Edit5', 'Edit10', 'Edit57', 'Edit61', 'Edit63', 'Edit64', 'Edit65', 'Edit66'];
export const HOLD_INPUTS = ['price_paid', 'income_growth', 'expense_growth', 'value_growth', 'hold_years', 'selling_costs',
  'purchase_costs', 'extra_principal'];
const STATUSES = ['considering', 'offered', 'bought', 'rejected'];
const WORDS = ['Elm', 'Harbour', 'Mill', 'Quay', 'Oak', 'Ünïcødé', 'flat', 'house', 'garden', '"quoted"', 'roof;', '=SUM(A1)', '✓'];

// A version-4 UUID's form from the generator.
function uuid(next) {
  const hex = (n) => Array.from({ length: n }, () => Math.floor(next() * 16).toString(16)).join('');
  return `${hex(8)}-${hex(4)}-4${hex(3)}-a${hex(3)}-${hex(12)}`;
}

// `count` deals: texts that read and texts that do not (cellText), typed
// with '.' or ',', names typed or from the memo, every status, targets for
// some, some in the trash, the times of the last four weeks (the trash
// keeps a deal 30 days).
export function generatedDeals(count, seed = 36) {
  const next = random(seed);
  const pick = (items) => items[Math.floor(next() * items.length)];
  const start = Date.now() - 28 * 86400000;
  return Array.from({ length: count }, (_, k) => {
    const decimal = next() < 0.5 ? '.' : ',';
    const cells = {};
    for (const id of CELLS) if (next() < 0.6) cells[id] = cellText(next, decimal);
    const hold = {};
    for (const id of HOLD_INPUTS) if (next() < 0.3) hold[id] = cellText(next, decimal);
    const memo = Array.from({ length: 1 + Math.floor(next() * 8) }, () => pick(WORDS)).join(next() < 0.2 ? '\n' : ' ');
    const named = next() < 0.4;
    const created = start + Math.floor(next() * 20 * 86400000);
    const changed = created + Math.floor(next() * 4 * 86400000);
    const record = {
      id: uuid(next), name: named ? `Deal ${String(k).padStart(4, '0')} ${pick(WORDS)}` : memo.split(/\s+/).slice(0, 6).join(' ').slice(0, 40),
      named, changed, decimal, cells, memo, hold, created, rev: 1 + Math.floor(next() * 30), status: pick(STATUSES),
    };
    if (next() < 0.2) record.targets = { irr: cellText(next, decimal), cash_flow: cellText(next, decimal) };
    // The time of each field's last change, as the storage keeps it: the
    // deal's change for each (some earlier), none later.
    record.times = {};
    for (const key of ['name', 'named', 'memo', 'decimal', 'status', ...(record.targets ? ['targets'] : []),
      ...Object.keys(cells).map((id) => `cells.${id}`), ...Object.keys(hold).map((id) => `hold.${id}`)]) {
      record.times[key] = next() < 0.7 ? changed : created + Math.floor(next() * (changed - created));
    }
    record.times.name = changed;
    if (next() < 0.15) record.deleted = changed + 3600000;
    return record;
  });
}

// Writes the records into the page's storage, as kept (the page is then
// reloaded to show them). A storage with a store of its own for the trash
// keeps there the trash's marker ({ id, deleted }) of a deal in the trash,
// and the deal, without it, with the others.
export function putRecords(page, records) {
  return page.evaluate((all) => new Promise((resolve, reject) => {
    const request = indexedDB.open('brackwood');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const database = request.result;
      const marked = database.objectStoreNames.contains('trash');
      const transaction = database.transaction(marked ? ['deals', 'trash'] : ['deals'], 'readwrite');
      for (const record of all) {
        if (marked && typeof record.deleted === 'number') {
          const { deleted, ...deal } = record;
          transaction.objectStore('deals').put(deal);
          transaction.objectStore('trash').put({ id: record.id, deleted });
        } else {
          transaction.objectStore('deals').put(record);
        }
      }
      transaction.oncomplete = () => { database.close(); resolve(); };
      transaction.onerror = () => reject(transaction.error);
    };
  }), records);
}

// The deals kept in the origin's storage, the trash's included (each with
// its `deleted`), read straight from IndexedDB.
export function keptRecords(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('brackwood');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const database = request.result;
      const marked = database.objectStoreNames.contains('trash');
      const transaction = database.transaction(marked ? ['deals', 'trash'] : ['deals']);
      let deals = [];
      let markers = [];
      transaction.objectStore('deals').getAll().onsuccess = ({ target }) => { deals = target.result; };
      if (marked) transaction.objectStore('trash').getAll().onsuccess = ({ target }) => { markers = target.result; };
      transaction.oncomplete = () => {
        database.close();
        const deleted = new Map(markers.map((marker) => [marker.id, marker.deleted]));
        resolve(deals.map((deal) => (deleted.has(deal.id) ? { ...deal, deleted: deleted.get(deal.id) } : deal)));
      };
      transaction.onerror = () => reject(transaction.error);
    };
  }));
}

export const byId = (a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
