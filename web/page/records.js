// A kept deal's record as the list, the backup and the CSV see it: the one
// place outside the storage that knows the record's fields. The record is
//   { id, name, named, memo, decimal ("." or ","), cells: { Edit1: text },
//     hold: { price_paid: text, ... }, targets?: { key: text },
//     created, changed (ms since 1970), rev (one more at every write),
//     times?: { field: ms }, status (store.js STATUSES), deleted?: ms (in the trash) }
// with the texts exactly as typed, empty ones left out. A record from before
// statuses reads as "considering".

import { STATUSES } from './store.js';

export const STATUS_NAMES = { considering: 'Considering', offered: 'Offered', bought: 'Bought', rejected: 'Rejected' };

export const statusOf = (record) => (STATUSES.includes(record.status) ? record.status : 'considering');
export const inTrash = (record) => typeof record.deleted === 'number';

// Whether `a` is a newer version of its deal than `b`: the later revision,
// and of two equal ones the later change. A version without a revision (a
// row of a CSV file, perhaps changed in a spreadsheet since) is compared by
// its change alone, and is the newer one when the two are as old.
export function newer(a, b) {
  if (!Number.isInteger(a.rev)) return a.changed >= b.changed;
  if (Number.isInteger(b.rev) && a.rev !== b.rev) return a.rev > b.rev;
  return a.changed > b.changed;
}

// The same texts, name, memo, separator and status: nothing to write.
export function sameDeal(a, b) {
  const texts = (x = {}, y = {}) => Object.keys(x).length === Object.keys(y).length &&
    Object.entries(x).every(([key, text]) => y[key] === text);
  return a.name === b.name && Boolean(a.named) === Boolean(b.named) && a.memo === b.memo &&
    (a.decimal || '.') === (b.decimal || '.') && texts(a.cells, b.cells) && texts(a.hold, b.hold) &&
    texts(a.targets, b.targets) && statusOf(a) === statusOf(b) && a.deleted === b.deleted;
}
