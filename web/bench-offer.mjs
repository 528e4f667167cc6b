// What to offer in the page's WebAssembly module under node
// (bench/README.md, "What to offer"): the five figures for one deal, and
// the stress grid's 81 cells, each timed over repeated calls on the
// README's worked example with all four targets.
//   node web/bench-offer.mjs   (BRACKWOOD_SITE: the built site, as the tests take it)
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { sheetOf } from './page/bridge.js';
import { site } from './tests/browser.mjs';

const factory = createRequire(import.meta.url)(join(site, 'brackwood.js'));
const bytes = readFileSync(join(site, 'brackwood.wasm'));
const sheet = sheetOf(await factory({
  instantiateWasm(imports, receive) {
    WebAssembly.instantiate(bytes, imports).then(({ instance, module }) => receive(instance, module));
    return {};
  },
}));

const HOUSE = { 3: '50', 5: '1000', 2: '5', 10: '100', 61: '8', 64: '100000', 65: '10', 66: '360', 1: '4' };
for (const [cell, text] of Object.entries(HOUSE)) sheet.edit(Number(cell), text);
['-3000', '-3', '0.95', '7.5'].forEach((text, k) => sheet.setTarget(k, text));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
function timed(label, rounds, run) {
  for (let k = 0; k < 5; ++k) run();  // warm up
  const times = [];
  for (let k = 0; k < rounds; ++k) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  console.log(`${label}: median ${median(times).toFixed(3)} ms over ${rounds} calls`);
}

timed('offer (five figures, notes and each price\'s boundary)', 400, () => sheet.offer());
timed('analysis (the hold part\'s, for comparison)', 400, () => sheet.analysis());
timed('stress grid (81 cells, rent)', 40, () => sheet.grid(0));
