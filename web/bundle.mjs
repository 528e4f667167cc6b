// Writes the page's script modules (page/*.js) as one script, for the site
// and for the one-file page, which has no server to fetch modules from (a
// browser refuses module imports from file://).
//
//   node bundle.mjs ENTRY OUTPUT
//
// The page's modules keep to a small form that this reads without a parser:
// imports are one line each, `import { a, b } from './name.js';`, and a
// module exports with `export function`, `export const` or `export class`
// at the start of a line. Each module becomes a function scope of its own,
// in the order of its imports; its exports are that scope's result. Written
// here rather than taken from npm because the site is built before npm runs
// (the build needs only emscripten and node) and the modules are few.
import { readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

const importLine = /^import \{([^}]*)\} from '\.\/([\w-]+)\.js';\n/gm;
const exportDeclaration = /^export (?:async )?(?:function\*?|const|let|class) ([A-Za-z_$][\w$]*)/gm;

export function bundle(entry) {
  const folder = dirname(entry);
  const order = [];
  const seen = new Set();
  const visit = (name, chain) => {
    if (chain.includes(name)) throw new Error(`modules import each other: ${[...chain, name].join(' -> ')}`);
    if (seen.has(name)) return;
    const source = readFileSync(join(folder, `${name}.js`), 'utf8');
    for (const [, , dependency] of source.matchAll(importLine)) visit(dependency, [...chain, name]);
    seen.add(name);
    order.push({ name, source });
  };
  const entryName = basename(entry, '.js');
  visit(entryName, []);
  const scope = (name) => `module_${name.replaceAll('-', '_')}`;
  const parts = order.map(({ name, source }) => {
    const exported = [...source.matchAll(exportDeclaration)].map((m) => m[1]);
    if (/^export (?!(?:async )?(?:function|const|let|class) )/m.test(source)) {
      throw new Error(`${name}.js: an export this bundler does not read`);
    }
    const body = source
      .replace(importLine, (_, names, dependency) => `const {${names}} = ${scope(dependency)};\n`)
      .replace(/^export /gm, '');
    if (name === entryName) return `// ${name}.js\n${body}${exported.length ? `\nexport { ${exported.join(', ')} };\n` : ''}`;
    return `// ${name}.js\nconst ${scope(name)} = (() => {\n${body}\nreturn { ${exported.join(', ')} };\n})();\n`;
  });
  return parts.join('\n');
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [entry, output] = process.argv.slice(2);
  if (!output) {
    console.error('usage: node bundle.mjs ENTRY OUTPUT');
    process.exit(2);
  }
  writeFileSync(output, bundle(entry));
}
