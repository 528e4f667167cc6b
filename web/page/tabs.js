// The page's tabs: which one holds each deal, and what they tell each
// other. A tab that opens a deal asks for a Web Lock named for it
// ("brackwood-deal-" and the deal's id); the tab granted the lock holds the
// deal and alone writes its texts. A tab that finds the lock taken shows
// the deal without changing it and waits in the lock's queue, so that when
// the holder closes, moves to another deal or crashes (the browser then
// lets its locks go) the next tab takes the deal over by itself. "Change it
// here instead" takes the lock from the holder (steal), which then waits in
// turn.
//
// Changes travel on a BroadcastChannel ("brackwood-deals") once they are
// kept: { kind: "saved", record }, { kind: "trashed", id, at },
// { kind: "restored", record }.
//
// Where a browser has no Web Locks (a page not served from a secure
// origin), every tab holds what it opens, and the records' merge keeps the
// newer of each field.

const LOCK = 'brackwood-deal-';

// on: { holding(id), watching(id), saved(record), trashed(id, at),
// restored(record) }; holding and watching say what this tab now is for the
// deal it asked to hold.
export function tabLink(on) {
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('brackwood-deals') : null;
  const locks = globalThis.navigator?.locks;
  let want = null;     // { id, release(), abort } for the deal this tab asks to hold
  let asked = 0;       // which ask a lock's answer belongs to

  if (channel) {
    channel.onmessage = ({ data }) => {
      if (data?.kind === 'saved' && data.record) on.saved(data.record);
      else if (data?.kind === 'trashed' && data.id) on.trashed(data.id, data.at);
      else if (data?.kind === 'restored' && data.record) on.restored(data.record);
    };
  }
  const post = (message) => {
    try {
      channel?.postMessage(message);
    } catch {
      // a record the channel cannot carry is read from storage by the others
    }
  };

  function letGo() {
    if (!want) return;
    want.abort.abort();
    want.release();
    want = null;
  }

  // Asks for the lock, and holds it until this tab moves on: first without
  // waiting (steal: taking it from the tab that has it); when it is taken,
  // the tab watches and waits in the queue.
  function ask(id, { steal = false } = {}) {
    letGo();
    const ticket = ++asked;
    if (!locks) {
      on.holding(id);
      return;
    }
    let release = () => {};
    const held = new Promise((resolve) => { release = resolve; });
    const abort = new AbortController();
    want = { id, release, abort };
    const hold = (lock) => {
      if (!lock) return null;
      if (ticket === asked) on.holding(id);
      return held;
    };
    const lost = () => {
      // taken by another tab's "Change it here instead": wait for it again
      if (ticket !== asked) return;
      on.watching(id);
      queue();
    };
    const taken = (error) => {
      if (error?.name === 'AbortError' && !abort.signal.aborted) lost();
    };
    const queue = () => {
      locks.request(LOCK + id, { signal: abort.signal }, hold).catch(taken);
    };
    const first = steal ? { steal: true } : { ifAvailable: true };
    locks.request(LOCK + id, first, (lock) => {
      if (!lock) {
        if (ticket === asked) {
          on.watching(id);
          queue();
        }
        return null;
      }
      return hold(lock);
    }).catch(taken);
  }

  return {
    hold: (id) => ask(id),
    takeOver: (id) => ask(id, { steal: true }),
    letGo: letGo,
    saved: (record) => post({ kind: 'saved', record }),
    trashed: (id, at) => post({ kind: 'trashed', id, at }),
    restored: (record) => post({ kind: 'restored', record }),
  };
}
