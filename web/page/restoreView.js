// The preview of a restore: what a backup (backup.js) would add, update and
// leave as kept, with the deals' names, before anything is written.
import { dealName } from './deals.js';

const SHOWN = 50;  // names shown of each kind

// section: #restore-preview; keep(records): writes the added and updated
// deals as the backup holds them.
export function restorePreview(section, keep) {
  const summary = section.querySelector('.restore-summary');
  const lists = section.querySelector('.restore-lists');
  const button = section.querySelector('.restore-keep');
  let writes = [];

  // plan: backup.js restorePlan(), or { error } for a file not read.
  function show(fileName, plan) {
    writes = plan.error ? [] : [...plan.added, ...plan.updated].map(({ deal }) => deal);
    lists.replaceChildren();
    if (plan.error) {
      summary.textContent = `${fileName}: ${plan.error}`;
    } else {
      const total = plan.added.length + plan.updated.length + plan.left.length;
      summary.textContent = `${fileName} holds ${total} ${total === 1 ? 'property' : 'properties'}. ` +
        (writes.length ? 'Nothing is written until you restore; no property is deleted.' : 'Every one is kept here as it is: there is nothing to restore.');
      for (const [kind, words] of [['added', 'to add'], ['updated', 'to update with the newer version from the backup'],
        ['left', 'to leave as kept here (the same, or newer here)']]) {
        const entries = plan[kind];
        const item = document.createElement('li');
        item.dataset.plan = kind;
        item.textContent = `${entries.length} ${words}`;
        if (entries.length && kind !== 'left') {
          const names = document.createElement('ul');
          for (const { deal } of entries.slice(0, SHOWN)) {
            const name = document.createElement('li');
            name.textContent = dealName(deal) + (typeof deal.deleted === 'number' ? ' (in the trash)' : '');
            names.append(name);
          }
          if (entries.length > SHOWN) names.append(Object.assign(document.createElement('li'), { textContent: `and ${entries.length - SHOWN} more` }));
          item.append(names);
        }
        lists.append(item);
      }
    }
    button.hidden = writes.length === 0;
    button.textContent = `Restore ${writes.length} ${writes.length === 1 ? 'property' : 'properties'}`;
    section.hidden = false;
    section.querySelector('h3').focus();
  }

  button.addEventListener('click', () => {
    const chosen = writes;
    writes = [];
    section.hidden = true;
    keep(chosen);
  });
  section.querySelector('.restore-cancel').addEventListener('click', () => {
    writes = [];
    section.hidden = true;
  });
  return { show };
}
