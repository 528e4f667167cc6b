// Generated worksheet scripts in worksheet-replay's format (type, set, back,
// clear, reset), the same from the same seed: texts that read as numbers
// and texts that do not, typed, replaced, shortened and cleared in any
// cell the user may type in, with the decimal separator of the locale.
//
// Each script is a list of commands; scriptText() writes it for
// worksheet-replay.

// A small seeded generator (mulberry32): the same seed, the same scripts.
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pick = (next, items) => items[Math.floor(next() * items.length)];
const digits = (next, count) => Array.from({ length: count }, () => Math.floor(next() * 10)).join('');

// A text to type or set: mostly numbers the worksheet reads, written with
// `separator`; some it cannot read, some at the edges of its range.
export function cellText(next, separator) {
  const roll = next();
  if (roll < 0.6) {
    let text = String(Math.floor(next() * 10 ** (1 + Math.floor(next() * 6))));
    if (next() < 0.3) text += separator + digits(next, 1 + Math.floor(next() * 3));
    if (next() < 0.08) text = `-${text}`;
    return text;
  }
  if (roll < 0.75) return pick(next, ['0', '00', `0${separator}0`, '1', '100', '12', '240', '-1', `0${separator}5`]);
  if (roll < 0.85) {
    return pick(next, ['1e5', '2E-3', `1${separator}5e2`, '1e4000', '1e-4000', '9'.repeat(25), `${separator}5`, `5${separator}`]);
  }
  const other = separator === '.' ? ',' : '.';
  return pick(next, ['abc', `1${separator}${separator}2`, ' 5', '5 ', '+3', '--1', `1${other}5`, '€', '½', 'x1', '1-', '٫', 'ä']);
}

// One script of `length` commands over the cells the user may type in.
export function generateScript(next, editableCells, separator, length) {
  const commands = [];
  for (let i = 0; i < length; ++i) {
    const roll = next();
    const cell = `Edit${pick(next, editableCells)}`;
    if (roll < 0.55) commands.push({ op: 'type', cell, text: cellText(next, separator) });
    else if (roll < 0.75) commands.push({ op: 'set', cell, text: cellText(next, separator) });
    else if (roll < 0.87) commands.push({ op: 'back', cell, count: Math.floor(next() * 4) });
    else if (roll < 0.97) commands.push({ op: 'clear', cell });
    else commands.push({ op: 'reset' });
  }
  return commands;
}

// The script as worksheet-replay reads it, ending with a dump.
export function scriptText(commands, separator) {
  const lines = separator === '.' ? [] : [`decimal ${separator}`];
  for (const c of commands) {
    if (c.op === 'reset') lines.push('reset');
    else if (c.op === 'clear') lines.push(`clear ${c.cell}`);
    else if (c.op === 'back') lines.push(`back ${c.cell} ${c.count}`);
    else lines.push(`${c.op} ${c.cell} ${c.text}`);
  }
  lines.push('dump');
  return `${lines.join('\n')}\n`;
}

// Reads a script of worksheet-replay (comments, blank lines and dump left out).
export function parseScript(text) {
  const commands = [];
  for (const line of text.split('\n')) {
    if (line.trim() === '' || line.startsWith('#') || line === 'dump') continue;
    const [op, cell, ...rest] = line.split(' ');
    if (op === 'reset') commands.push({ op });
    else if (op === 'clear') commands.push({ op, cell });
    else if (op === 'back') commands.push({ op, cell, count: Number(rest[0]) });
    else commands.push({ op, cell, text: rest.join(' ') });
  }
  return commands;
}
