// A toast: a short message where the user is looking, read out by screen
// readers (role="status"), with an optional action button that Tab reaches.
// A new message replaces the one shown.

// element: the toast's container, with a <p role="status"> and a <button>
// inside. The container stays in the page (an empty live region is read out
// when text arrives) and shows while it has something to say.
export function toast(element) {
  const text = element.querySelector('p');
  const button = element.querySelector('button');
  let timer = 0;
  let action = null;

  function hide() {
    clearTimeout(timer);
    element.classList.remove('shown');
    text.textContent = '';
    button.hidden = true;
    action = null;
  }

  button.addEventListener('click', () => {
    const run = action;
    hide();
    if (run) run();
  });

  // Shows `message` for `seconds`; `act` is { label, run } or nothing.
  function say(message, { act = null, seconds = 6 } = {}) {
    clearTimeout(timer);
    text.textContent = message;
    action = act ? act.run : null;
    button.hidden = !act;
    if (act) button.textContent = act.label;
    element.classList.add('shown');
    timer = setTimeout(hide, seconds * 1000);
  }

  return { say, hide, showing: () => element.classList.contains('shown') };
}
