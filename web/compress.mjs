// Writes each file of the built site beside itself compressed, as FILE.gz
// (gzip, level 9) and FILE.br (brotli, quality 11), for serve.mjs to send
// to browsers that take them, and a stamp file when done.
//
//   node compress.mjs SITE_DIR STAMP
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

export const compressible = new Set(['.html', '.js', '.css', '.wasm', '.svg', '.webmanifest']);

const [site, stamp] = process.argv.slice(2);
if (!stamp) {
  console.error('usage: node compress.mjs SITE_DIR STAMP');
  process.exit(2);
}
for (const name of readdirSync(site)) {
  if (!compressible.has(extname(name))) continue;
  const body = readFileSync(join(site, name));
  writeFileSync(join(site, `${name}.gz`), gzipSync(body, { level: 9 }));
  writeFileSync(join(site, `${name}.br`), brotliCompressSync(body, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length },
  }));
}
writeFileSync(stamp, '');
