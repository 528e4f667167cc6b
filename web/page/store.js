// The kept deals: every property typed on this page, in the browser's own
// storage, never sent anywhere. This module is the storage's only reader and
// writer: the schema, its version and the upgrade from older profiles are
// here and nowhere else.
//
// IndexedDB database "brackwood", version 2, one store "deals" (key: id).
// A record, version 2:
//   { id:       a random UUID (deals.js newId), given at the deal's first edit
//                and never changed; the address carries it (#deal=ID&...)
//     rev:      1 at the first write, one more with every write of the deal
//     created:  ms since 1970, the first write
//     changed:  ms since 1970, the newest entry of `times`
//     times:    { field: ms }, when each field was last changed: "name",
//               "named", "memo", "decimal", "status", "deleted", and
//               "cells.Edit1", "hold.price_paid", ... for each text (also for
//               a text since emptied, which is then left out of cells/hold)
//     name, named: the name typed with Rename (named true), else the memo's
//               first words (deals.js dealName)
//     memo:     the memo's text
//     decimal:  "." or ",", the separator the deal's texts are typed with
//     cells:    { Edit1: text, ... }   the typed cells, exactly as typed,
//     hold:     { price_paid: text, ... } and the hold inputs; empty ones left out
//     status:   "considering" | "offered" | "bought" | "rejected" (STATUSES)
//     deleted:  ms since 1970 while the deal is in the trash, else absent;
//               a deal in the trash is kept whole, restorable, for 30 days
//               (TRASH_DAYS), then removed when the page next opens
//   }
// Any other field a newer page adds (a top-level value with an entry in
// `times`) is kept and merged the same way.
//
// Records merge field by field: of two versions of one deal, each field is
// taken from the version whose times[field] is newer (mergeRecords). Every
// write merges with the record as kept, in one transaction, so that a tab
// that writes from an older copy (another tab renamed the deal meanwhile)
// keeps the newer name, and a keystroke from a tab that has not yet heard
// of a delete does not bring the deal back: the delete is newer than that
// tab's times.deleted. Only restore(), or a record whose times.deleted is
// newer than the delete, takes a deal out of the trash.
//
// Version 1 records (the page before ids and revisions: { id, name, named,
// changed, decimal, cells, memo, hold }, with an id of the time and random
// letters) are upgraded when the database opens: each gets a UUID, rev 1,
// created and every time = its changed, status "considering".
//
// The interface:
//   openStore({ failed(cause), working() }) -> store
//     failed(cause): storage stopped keeping; cause is one of CAUSES' keys
//       ("full", "blocked", "private", "file", "other"); called at each
//       failure after a working stretch, not at every write
//     working(): keeping works again after a failure
//   store.ready        Promise of the live deals (an array), or null when
//                      storage cannot be opened at all
//   store.put(record)  writes the deal as it stands (its current texts), as
//                      stamped by stampRecord; a burst of puts of one deal is
//                      one transaction at a time, each writing the newest
//                      record given. Resolves to the record as kept (merged,
//                      with its rev), or null when nothing could be kept.
//                      A deal in the trash stays there: resolves to the
//                      kept record, whose `deleted` is set.
//   store.trash(id)    moves the deal to the trash (the delete marker);
//                      resolves to the kept record, or null
//   store.restore(id)  takes it out of the trash; resolves to the record
//   store.trashed()    Promise of the deals in the trash, newest delete first
//   store.all()        Promise of every record, the trash's included
//   store.working()    true while keeping works (false after a failure,
//                      until a write succeeds again)
//   store.persist()    asks the browser to keep the storage under pressure;
//                      resolves to true (granted), false (refused) or null
//                      (the browser has no such request)
//   store.private()    Promise of true where this looks like a private
//                      window: a quota far too small for a real profile
// and, without a store:
//   stampRecord(base, next, now) -> next with times/changed set for every
//     field that differs from base (the version the writer last saw)
//   mergeRecords(a, b) -> the newer of each field of a and b
//   STATUSES, TRASH_DAYS, CAUSES (the page's own words for each cause)

export const STATUSES = ['considering', 'offered', 'bought', 'rejected'];
export const TRASH_DAYS = 30;
