// The failures of the last edit, in order: under the edited cell, and in
// the one live region #failures, one item each. The next edit takes them
// away. Nothing here takes the focus or holds a key back.

// region: the live region #failures, a list inside. Returns
// show(input, reports) and clear().
export function failureList(live) {
  const region = live.querySelector('ul');
  const note = document.createElement('ul');
  note.className = 'failure-note';
  note.id = 'FailureNote';
  note.hidden = true;
  let shownAt = null;

  function place() {
    if (!shownAt) return;
    const cell = shownAt.getBoundingClientRect();
    const frame = note.offsetParent ?? document.body;
    const origin = frame.getBoundingClientRect();
    note.style.left = `${cell.left - origin.left - frame.clientLeft}px`;
    note.style.top = `${cell.bottom - origin.top - frame.clientTop + 2}px`;
    const room = document.documentElement.clientWidth - cell.left - 8;
    note.style.maxWidth = `${Math.max(room, 160)}px`;
  }
  addEventListener('resize', place);

  const items = (reports) => reports.map((text) => {
    const li = document.createElement('li');
    li.textContent = text;
    return li;
  });

  function clear() {
    if (region.firstChild) region.replaceChildren();
    if (!shownAt) return;
    note.hidden = true;
    note.replaceChildren();
    describe(shownAt, false);
    shownAt = null;
  }

  function show(input, reports) {
    clear();
    if (reports.length === 0) return;
    region.replaceChildren(...items(reports));
    note.replaceChildren(...items(reports));
    input.after(note);
    note.hidden = false;
    shownAt = input;
    describe(input, true);
    place();
  }

  // The cell's description names the note while it shows.
  function describe(input, withNote) {
    const ids = (input.getAttribute('aria-describedby') ?? '').split(' ').filter((id) => id && id !== note.id);
    if (withNote) ids.push(note.id);
    input.setAttribute('aria-describedby', ids.join(' '));
  }

  return { show, clear };
}
