// Whether a node is one that every package of package-lock.json accepts:
// each package's engines.node range (the ranges npm writes, as
// "^18.18.0 || ^20.9.0 || >=21.1.0"). npm itself only warns of a package
// that refuses the node it runs on, and the package then fails as it runs
// (the browser tests, long after the build); scripts/bootstrap asks here
// first.
//
//   usage: node check-node.mjs [VERSION]     (the node running it by default)
//
// Exits 0 if every package accepts the node, and 1 with one paragraph on
// standard error naming those that refuse it. Written for any node from 12
// on (no newer syntax), as the node it judges may be an old one.
import { readFileSync, realpathSync } from 'fs';
import { fileURLToPath } from 'url';
import { dirname, join } from 'path';

const number = (part) => (part === undefined || /^[xX*]$/.test(part) ? undefined : Number(part));

// A version as up to three numbers (undefined where it is left out or x).
function parse(text) {
  const match = /^v?(\d+|[xX*])?(?:\.(\d+|[xX*]))?(?:\.(\d+|[xX*]))?(?:[-+].*)?$/.exec(text);
  if (!match) throw new Error(`not a version: "${text}"`);
  const parts = [number(match[1]), number(match[2]), number(match[3])];
  // Once a part is left out, so are those after it.
  const given = parts.indexOf(undefined);
  return given < 0 ? parts : parts.map((p, i) => (i < given ? p : undefined));
}

function compare(a, b) {
  for (let i = 0; i < 3; i++) if (a[i] !== b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}
const filled = (parts) => parts.map((p) => (p === undefined ? 0 : p));
const keep = (parts, count) => parts.map((p, i) => (i < count ? p : undefined));
// The first version past the given parts: 18 -> 19.0.0, 18.2 -> 18.3.0.
function past(parts) {
  const given = parts.filter((p) => p !== undefined).length;
  if (given === 0) return undefined;
  return filled(parts.map((p, i) => (i === given - 1 ? p + 1 : i < given ? p : 0)));
}

// One comparator ("^18.18.0", ">= 8", "18.x", "*") as [lowest, lowest
// included, highest, highest included]; undefined where there is no bound.
function bounds(comparator) {
  const [, op, text] = /^(<=|>=|<|>|=|~>|~|\^)?(.*)$/.exec(comparator);
  const parts = parse(text);
  const given = parts.filter((p) => p !== undefined).length;
  switch (op) {
    case '>': return given === 0 ? [[0, 0, 0], false, [0, 0, 0], false] : given < 3 ? [past(parts), true] : [parts, false];
    case '>=': return [filled(parts), true];
    case '<': return [undefined, true, filled(parts), false];
    case '<=': return given < 3 ? [undefined, true, past(parts), false] : [undefined, true, parts, true];
    case '~': case '~>': return [filled(parts), true, past(keep(parts, given > 1 ? 2 : 1)), false];
    case '^': {
      // Up to the first part that is not zero (or the last one given).
      const first = parts.findIndex((p, i) => p !== 0 || i === given - 1);
      return [filled(parts), true, given === 0 ? undefined : past(keep(parts, first + 1)), false];
    }
    default: return [filled(parts), true, past(parts), false];
  }
}

function within(version, [low, lowIn = true, high, highIn = false]) {
  if (low) {
    const c = compare(version, low);
    if (c < 0 || (c === 0 && !lowIn)) return false;
  }
  if (high) {
    const c = compare(version, high);
    if (c > 0 || (c === 0 && !highIn)) return false;
  }
  return true;
}

// Whether the version ("18.20.4", "v20.1.0") satisfies the range.
export function satisfies(versionText, range) {
  const version = filled(parse(versionText.trim()));
  return range.split('||').some((alternative) => {
    const text = alternative.trim().replace(/(<=|>=|<|>|=|~>|~|\^)\s+/g, '$1');
    const hyphen = /^(\S+)\s+-\s+(\S+)$/.exec(text);
    if (hyphen) {
      const high = parse(hyphen[2]);
      const upper = high.includes(undefined) ? [past(high), false] : [high, true];
      return within(version, [filled(parse(hyphen[1])), true, ...upper]);
    }
    return text === '' || text.split(/\s+/).every((comparator) => within(version, bounds(comparator)));
  });
}

// The packages of the lock file that refuse the version: "name version
// (node range)".
export function refusing(lock, version) {
  return Object.entries(lock.packages || {})
    .filter(([path, entry]) => path !== '' && entry.engines && typeof entry.engines.node === 'string' &&
      !satisfies(version, entry.engines.node))
    .map(([path, entry]) => `${path.split('node_modules/').pop()} ${entry.version} (node ${entry.engines.node})`);
}

if (process.argv[1] && realpathSync(process.argv[1]) === realpathSync(fileURLToPath(import.meta.url))) {
  const lockPath = join(dirname(fileURLToPath(import.meta.url)), 'package-lock.json');
  const version = process.argv[2] || process.version;
  const refused = refusing(JSON.parse(readFileSync(lockPath, 'utf8')), version);
  if (refused.length > 0) {
    const who = process.argv[2] ? `node ${version}` : `This node (${version}, ${process.execPath})`;
    process.stderr.write(`${who} is not one that every package of ${lockPath} accepts, ` +
      `and the browser tests and the page's lint need them all: ${refused.slice(0, 3).join(', ')}` +
      `${refused.length > 3 ? ` and ${refused.length - 3} more` : ''}. ` +
      'Install a node that they accept (Debian 12\'s nodejs package is one) or put one first ' +
      'on PATH, and run this again.\n');
    process.exit(1);
  }
}
