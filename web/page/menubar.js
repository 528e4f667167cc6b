// The menu bar, after the menu bar pattern: F10 goes to it, arrows move,
// Enter and Space choose, Escape goes back, a click opens and chooses. An
// item with data-command runs that command; every other item is advice to
// read, and choosing it does nothing.
//
// nav: the menu bar's <nav>; run(command): runs a command by its name;
// back(): gives the focus back to the worksheet.
export function menuBar(nav, { run, back }) {
  const menubar = nav.querySelector('[role="menubar"]');
  const topItems = [...menubar.children].map((li) => li.firstElementChild);

  const submenuOf = (item) => item.nextElementSibling;  // the <ul role="menu">, if any
  // A menu's items as shown (the row back is there on a narrow screen only).
  const itemsOf = (menu) => [...menu.children]
    .filter((li) => !li.classList.contains('back-row') || getComputedStyle(li).display !== 'none')
    .map((li) => li.firstElementChild);
  const parentItemOf = (item) => {
    const menu = item.closest('ul');
    return menu === menubar ? null : menu.previousElementSibling;
  };

  function setRoving(item) {
    for (const top of topItems) top.tabIndex = top === item ? 0 : -1;
  }

  function openMenu(item) {
    const menu = submenuOf(item);
    if (!menu) return null;
    for (const sibling of itemsOf(item.closest('ul'))) if (sibling !== item) closeMenu(sibling);
    menu.hidden = false;
    item.setAttribute('aria-expanded', 'true');
    return menu;
  }

  function closeMenu(item) {
    const menu = submenuOf(item);
    if (!menu || menu.hidden) return;
    for (const child of itemsOf(menu)) closeMenu(child);
    menu.hidden = true;
    item.setAttribute('aria-expanded', 'false');
  }

  function closeAll() {
    for (const top of topItems) closeMenu(top);
  }

  const anyOpen = () => topItems.some((top) => top.getAttribute('aria-expanded') === 'true');

  function activate(item) {
    if (item.getAttribute('aria-disabled') === 'true') return;
    if (submenuOf(item)) {
      itemsOf(openMenu(item))[0].focus();
      return;
    }
    closeAll();
    back();
    if (item.dataset.command) run(item.dataset.command);
  }

  function moveAmong(items, item, step) {
    const i = items.indexOf(item);
    items[(i + step + items.length) % items.length].focus();
  }

  function moveToTop(item, step) {
    let top = item;
    while (parentItemOf(top)) top = parentItemOf(top);
    const open = anyOpen();
    closeAll();
    const next = topItems[(topItems.indexOf(top) + step + topItems.length) % topItems.length];
    setRoving(next);
    if (open && submenuOf(next)) {
      itemsOf(openMenu(next))[0].focus();
    } else {
      next.focus();
    }
  }

  // A phone shows a submenu as a panel over its parent's: its first row
  // goes back to the parent.
  function goBack(item) {
    const parent = parentItemOf(item);
    if (!parent) return;
    closeMenu(parent);
    parent.focus();
  }

  menubar.addEventListener('keydown', (event) => {
    const item = event.target.closest('[role="menuitem"]');
    if (!item) return;
    const parent = parentItemOf(item);
    const siblings = itemsOf(item.closest('ul'));
    let handled = true;
    switch (event.key) {
      case 'ArrowRight':
        if (!parent) {
          moveAmong(siblings, item, 1);
          setRoving(document.activeElement);
        } else if (submenuOf(item)) {
          activate(item);
        } else {
          moveToTop(item, 1);
        }
        break;
      case 'ArrowLeft':
        if (!parent) {
          moveAmong(siblings, item, -1);
          setRoving(document.activeElement);
        } else if (parentItemOf(parent)) {
          closeMenu(parent);
          parent.focus();
        } else {
          moveToTop(item, -1);
        }
        break;
      case 'ArrowDown':
        if (!parent) activate(item);
        else moveAmong(siblings, item, 1);
        break;
      case 'ArrowUp':
        if (!parent) {
          const menu = openMenu(item);
          if (menu) itemsOf(menu).at(-1).focus();
        } else {
          moveAmong(siblings, item, -1);
        }
        break;
      case 'Home': siblings[0].focus(); break;
      case 'End': siblings.at(-1).focus(); break;
      case 'Enter':
      case ' ':
        if (item.classList.contains('back')) goBack(item);
        else activate(item);
        break;
      case 'Escape':
        if (parent) {
          closeMenu(parent);
          parent.focus();
        } else {
          closeAll();
          back();
        }
        break;
      case 'Tab':
        closeAll();
        handled = false;
        break;
      default:
        handled = false;
    }
    if (handled) event.preventDefault();
  });

  menubar.addEventListener('click', (event) => {
    const item = event.target.closest('[role="menuitem"]');
    if (!item) return;
    if (item.classList.contains('back')) {
      goBack(item);
      return;
    }
    if (submenuOf(item) && item.getAttribute('aria-expanded') === 'true') {
      closeMenu(item);
      return;
    }
    if (submenuOf(item)) {
      if (!parentItemOf(item)) setRoving(item);
      openMenu(item);
      item.focus();
      return;
    }
    activate(item);
  });

  document.addEventListener('pointerdown', (event) => {
    if (!menubar.contains(event.target)) closeAll();
  });

  // F10 goes to the menu bar, as on the desktop.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F10') return;
    event.preventDefault();
    closeAll();
    setRoving(topItems[0]);
    topItems[0].focus();
  });
  setRoving(topItems[0]);

  return { closeAll };
}
