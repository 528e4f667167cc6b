// Writes the page as one self-contained file: the site's index.html with its
// stylesheets, icon and scripts inlined, and the module embedded in its loader
// (emscripten's SINGLE_FILE build). It opens from disk with no server.
//
//   node single_file.mjs SITE_DIR SINGLE_FILE_LOADER OUTPUT
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [site, loader, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node single_file.mjs SITE_DIR SINGLE_FILE_LOADER OUTPUT');
  process.exit(2);
}

const read = (path) => readFileSync(path, 'utf8');
// Inline script text must not close its element early.
const scriptText = (text) => text.replaceAll('</script', '<\\/script');
const styleText = (text) => text.replaceAll('</style', '<\\/style');

let page = read(join(site, 'index.html'));
const replaceOnce = (tag, replacement) => {
  if (!page.includes(tag)) throw new Error(`index.html has no ${tag}`);
  page = page.replace(tag, () => replacement);
};
replaceOnce('<link rel="stylesheet" href="style.css">', `<style>\n${styleText(read(join(site, 'style.css')))}</style>`);
replaceOnce('<link rel="stylesheet" href="layout.css">', `<style>\n${styleText(read(join(site, 'layout.css')))}</style>`);
// The module travels inside the loader: nothing to fetch ahead.
const fetchAhead = /<script>\n[^<]*window\.brackwoodWasm = [^<]*<\/script>\n/;
if (!fetchAhead.test(page)) throw new Error('index.html does not fetch the module ahead');
page = page.replace(fetchAhead, '');
replaceOnce('<script defer src="brackwood.js"></script>', `<script>\n${scriptText(read(loader))}</script>`);
const icon = readFileSync(join(site, 'favicon.svg')).toString('base64');
replaceOnce('<link rel="icon" href="favicon.svg" type="image/svg+xml">',
  `<link rel="icon" href="data:image/svg+xml;base64,${icon}" type="image/svg+xml">`);
// Opened from disk it installs nothing and has no service worker, which
// app.js registers only where the page links its manifest.
replaceOnce('<link rel="manifest" href="manifest.webmanifest">\n', '');
replaceOnce('<script type="module" src="app.js"></script>',
  `<script type="module">\n${scriptText(read(join(site, 'app.js')))}</script>`);
writeFileSync(output, page);
