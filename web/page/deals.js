// What every part of the page says about a deal: its id and the name it
// shows. The kept deals themselves, their records and their storage, are
// store.js's; the open one is session.js's.

// A new deal's id: a random UUID (version 4). Where crypto.randomUUID is
// missing (a page served over plain http, older browsers) it is made from
// crypto.getRandomValues, which every browser has; where there is no
// crypto at all (node 18, which runs the page's modules in tests), from
// Math.random: an id needs to be unique, not secret.
export function newId() {
  const source = globalThis.crypto;
  if (typeof source?.randomUUID === 'function') return source.randomUUID();
  const bytes = source?.getRandomValues ? source.getRandomValues(new Uint8Array(16))
    : Uint8Array.from({ length: 16 }, () => Math.floor(Math.random() * 256));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

// An id as an address may carry it: anything else is no id.
export const isId = (text) => typeof text === 'string' && /^[0-9a-z][0-9a-z-]{7,63}$/i.test(text);

// The name a deal shows: the one typed, else the first words of the memo.
export function dealName(record) {
  if (record.named && record.name) return record.name;
  const words = (record.memo ?? '').trim().split(/\s+/).slice(0, 6).join(' ');
  if (!words) return 'Untitled property';
  return words.length > 40 ? `${words.slice(0, 39)}…` : words;
}
