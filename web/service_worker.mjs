// Writes the site's service worker (page/sw.js) with the files it keeps,
// each with its SHA-256 as a fetch's integrity takes it, and the version
// they make together.
//
//   node service_worker.mjs SITE_DIR SW_SOURCE
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// Everything the page loads, and the icons that installing it uses (the
// manifest's), so that it installs offline too; brackwood.html, the
// one-file page for opening from disk, is not among them.
const keptFiles = ['index.html', 'style.css', 'layout.css', 'app.js', 'brackwood.js', 'brackwood.wasm',
  'favicon.svg', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

const [site, source] = process.argv.slice(2);
if (!source) {
  console.error('usage: node service_worker.mjs SITE_DIR SW_SOURCE');
  process.exit(2);
}
const files = keptFiles.map((name) =>
  [name, `sha256-${createHash('sha256').update(readFileSync(join(site, name))).digest('base64')}`]);
const version = createHash('sha256').update(JSON.stringify(files)).digest('hex').slice(0, 16);
let worker = readFileSync(source, 'utf8');
const fill = (line, value) => {
  if (!worker.includes(line)) throw new Error(`${source} has no line ${line}`);
  worker = worker.replace(line, () => line.replace(/''|\[\]/, value));
};
fill("const VERSION = '';", `'${version}'`);
fill('const FILES = [];', JSON.stringify(files));
// Sent without its comments, which are for reading the source.
writeFileSync(join(site, 'sw.js'), worker.replace(/^ *\/\/.*\n/gm, ''));
