// The backup of all deals: one JSON file with every kept deal, the trash's
// included, each record whole (records.js), so that restoring it gives the
// deals back exactly, field by field. The file:
//   { "format": "brackwood-deals", "version": 1,
//     "written": "2027-01-03T07:30:00.000Z",
//     "deals": [ { "id", "name", "named", "memo", "decimal", "cells",
//                  "hold", "targets"?, "created", "changed", "rev",
//                  "status", "times"?, "deleted"? }, ... ] }
// with every text exactly as typed, a text that does not read as a number
// included. readBackup() checks the shape before anything is kept, and says
// in the page's words what is wrong; a field a later page adds is kept as
// it is. A later version of the format is refused, not guessed at.
//
// Restoring merges by id (restorePlan): a deal not kept here is added; one
// kept here is updated where the file's is the newer revision
// (records.js newer), and left as kept otherwise; nothing the file lacks is
// touched, nothing is kept twice. This module only reads and checks: no
// storage, no page, no figure.
import { newer, sameDeal } from './records.js';
import { STATUSES } from './store.js';

export const FORMAT = 'brackwood-deals';
export const VERSION = 1;
export const LARGEST = 64 * 1024 * 1024;  // bytes of a backup read at all

// The file's text of `records` (live and in the trash), the last changed
// first; `now`: the time it is written.
export function backupText(records, now = new Date()) {
  const deals = [...records].sort((a, b) => b.changed - a.changed);
  return `${JSON.stringify({ format: FORMAT, version: VERSION, written: now.toISOString(), deals }, null, 1)}\n`;
}

// The name a file for it: "brackwood-deals-2027-01-03.json".
export const backupName = (now = new Date()) => `brackwood-deals-${now.toISOString().slice(0, 10)}.json`;

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const isTime = (value) => Number.isSafeInteger(value) && value >= 0;

// What is wrong with a map of texts whose keys are in `keys`, or null.
function textsProblem(value, keys, what) {
  if (!isObject(value)) return `its ${what} are not a list of texts`;
  for (const [key, text] of Object.entries(value)) {
    if (keys && !keys.has(key)) return `its ${what} name “${key}”, which this page does not have`;
    if (typeof text !== 'string') return `its ${what} hold a value for “${key}” that is not text`;
  }
  return null;
}

// The deal's fields: [key, required, what is wrong with a value, or null].
function fieldChecks(cells, hold) {
  return [
    ['id', true, (v) => (typeof v === 'string' && v !== '' && v.length <= 200 ? null : 'its id is missing or not a short text')],
    ['name', true, (v) => (typeof v === 'string' ? null : 'its name is not text')],
    ['named', true, (v) => (typeof v === 'boolean' ? null : '“named” is neither true nor false')],
    ['memo', true, (v) => (typeof v === 'string' ? null : 'its memo is not text')],
    ['decimal', true, (v) => (v === '.' || v === ',' ? null : 'its decimal separator is neither “.” nor “,”')],
    ['cells', true, (v) => textsProblem(v, cells, 'cells')],
    ['hold', true, (v) => textsProblem(v, hold, 'hold-and-sell inputs')],
    ['targets', false, (v) => textsProblem(v, null, 'targets')],
    ['created', false, (v) => (isTime(v) ? null : 'its time of creation is not a time')],
    ['changed', true, (v) => (isTime(v) ? null : 'its time of the last change is not a time')],
    ['rev', false, (v) => (isTime(v) ? null : 'its revision is not a whole number')],
    ['status', false, (v) => (STATUSES.includes(v) ? null : `its status is not one of ${STATUSES.join(', ')}`)],
    ['deleted', false, (v) => (isTime(v) ? null : 'the time it went to the trash is not a time')],
    ['times', false, (v) => (isObject(v) && Object.values(v).every(isTime) ? null : 'its times of change are not times')],
  ];
}

// Reads a backup's text: { deals } (the records as written), or { error }
// saying what is wrong. known: { cells, hold }, the keys the page has (a
// Set each).
export function readBackup(text, known) {
  let file;
  try {
    file = JSON.parse(text);
  } catch {
    const csv = /^[^{[]*[,;]/.test(text.slice(0, 200));
    return {
      error: 'The file is not a backup of deals: it is not JSON, or not all of it (a file cut short?).' +
        (csv ? ' A CSV file of deals is read with Import CSV.' : ''),
    };
  }
  if (!isObject(file) || file.format !== FORMAT) {
    return { error: `The file is JSON, but not a backup of deals: it does not say "format": "${FORMAT}".` };
  }
  if (!Number.isInteger(file.version) || file.version < 1) {
    return { error: 'The backup does not say which version of the format it is written in, so it is not read.' };
  }
  if (file.version > VERSION) {
    return {
      error: `The backup is written in version ${file.version} of the format, by a later version of this page; ` +
        `this page reads version ${VERSION}. Open the backup with the later page.`,
    };
  }
  if (!Array.isArray(file.deals)) return { error: 'The backup holds no list of deals ("deals").' };
  const checks = fieldChecks(known.cells, known.hold);
  const seen = new Map();
  for (const [k, deal] of file.deals.entries()) {
    const which = isObject(deal) && typeof deal.name === 'string' && deal.name.trim()
      ? `Deal ${k + 1} (“${deal.name.trim().slice(0, 60)}”)` : `Deal ${k + 1}`;
    if (!isObject(deal)) return { error: `${which} of the backup is not a deal. Nothing was restored.` };
    for (const [key, required, problem] of checks) {
      const wrong = key in deal ? problem(deal[key]) : required ? `it has no “${key}”` : null;
      if (wrong) return { error: `${which} of the backup cannot be read: ${wrong}. Nothing was restored.` };
    }
    if (seen.has(deal.id)) {
      return { error: `Deals ${seen.get(deal.id) + 1} and ${k + 1} of the backup have the same id, so it is not read. Nothing was restored.` };
    }
    seen.set(deal.id, k);
  }
  return { deals: file.deals, written: typeof file.written === 'string' ? file.written : '' };
}

// What restoring `deals` into the kept ones (a Map id -> record, the
// trash's included) does: { added, updated, left }, each a list of
// { deal, kept } (kept: the record kept now, or undefined).
export function restorePlan(kept, deals) {
  const plan = { added: [], updated: [], left: [] };
  for (const deal of deals) plan[planOf(kept, deal)].push({ deal, kept: kept.get(deal.id) });
  return plan;
}

// What becomes of one deal: "added", "updated" or "left".
export function planOf(kept, deal) {
  const now = kept.get(deal.id);
  if (!now) return 'added';
  return !sameDeal(deal, now) && newer(deal, now) ? 'updated' : 'left';
}
