// The web page's figures, measured side by side in one run (bench/README.md):
//   keystroke  input event to every field updated, in headless chromium,
//              over the traced keystroke repeated
//   engine     the traced keystroke as WebAssembly under node against the
//              same program built natively
//   load       navigation until the cells can be typed in (on screen, and the
//              module ready), against the same page's static HTML without
//              the module (on screen, and loaded)
//              and, with BRACKWOOD_SITE_BEFORE set to an earlier build of
//              the site, against that site's page, alternately
//   size       everything the site transfers, as served (brotli), and gzipped
//   hold       the same keystroke with the hold-and-sell part shown (a
//              30-year loan, a 40-year hold): input event to the worksheet,
//              the analysis, its table, the year chart and the what-if all
//              updated (one handler does it all); against the plain
//              keystroke, the same page with the part's update left out,
//              and the drawing alone, the same page with the module's
//              answers for the part replayed, taking turns
//
//   node web/bench.mjs NATIVE_KEYSTROKE_BENCH WASM_KEYSTROKE_BENCH.js
//   (scripts/bench-web builds both and runs this)
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import { launch, site } from './tests/browser.mjs';
import { serveSite } from './serve.mjs';
import { bundle } from './bundle.mjs';

const here = new URL('.', import.meta.url).pathname;

const [nativeBench, wasmBench] = process.argv.slice(2);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fixed = (value, digits = 2) => value.toFixed(digits);

// --- the engine: WebAssembly under node against native, alternately -------------
if (nativeBench && wasmBench) {
  const native = [];
  const wasm = [];
  // traced_keystroke_clock prints "traced keystroke: median M us, ...".
  const medianOf = (output) => Number(/median ([0-9.]+) us/.exec(output)[1]);
  for (let i = 0; i < 5; ++i) {
    native.push(medianOf(execFileSync(nativeBench, ['20000'], { encoding: 'utf8' })));
    wasm.push(medianOf(execFileSync('node', [wasmBench, '20000'], { encoding: 'utf8' })));
  }
  console.log(`engine: traced keystroke median native ${fixed(median(native))} us, WebAssembly under node ${fixed(median(wasm))} us, ratio ${fixed(median(wasm) / median(native))}`);
}

// --- size ---------------------------------------------------------------------------
const served = ['index.html', 'style.css', 'layout.css', 'app.js', 'brackwood.js', 'brackwood.wasm', 'favicon.svg'];
let raw = 0;
let gzipped = 0;
let brotli = 0;
for (const file of served) {
  const data = readFileSync(join(site, file));
  raw += data.length;
  gzipped += readFileSync(join(site, `${file}.gz`)).length;
  brotli += readFileSync(join(site, `${file}.br`)).length;
}
const single = readFileSync(join(site, 'brackwood.html'));
console.log(`size: the site ${fixed(raw / 1024, 1)} kB, as sent brotli ${fixed(brotli / 1024, 1)} kB (gzip ${fixed(gzipped / 1024, 1)} kB); brackwood.html ${fixed(single.length / 1024, 1)} kB, gzipped ${fixed(gzipSync(single, { level: 9 }).length / 1024, 1)} kB`);

// --- load and keystroke in chromium ---------------------------------------------------
// A copy of the site with the static page beside it: index.html without its
// scripts and without fetching the module ahead.
const copy = mkdtempSync(join(tmpdir(), 'brackwood-bench-'));
for (const file of readdirSync(site)) copyFileSync(join(site, file), join(copy, file));
const staticPage = readFileSync(join(site, 'index.html'), 'utf8').replace(/<script[^>]*>[^<]*<\/script>\n/g, '');
writeFileSync(join(copy, 'static.html'), staticPage);
writeFileSync(join(copy, 'static.html.br'), brotliCompressSync(staticPage));
// A variant of the page in its own folder of the copy: the site's files
// but app.js, which is `script`, made from the page's sources (the site's
// is minified) and checked to hold `mark`.
function variant(folder, script, mark) {
  if (!script.includes(mark)) throw new Error(`app.js is not as ${folder}/ expects`);
  mkdirSync(join(copy, folder));
  for (const file of readdirSync(site)) {
    if (!file.startsWith('app.js')) copyFileSync(join(site, file), join(copy, folder, file));
  }
  writeFileSync(join(copy, folder, 'app.js'), script);
}
const pageScript = bundle(join(here, 'page/app.js'));
// The plain keystroke's page: the same page with the hold-and-sell part's
// update left out (plain/).
variant('plain', pageScript.replace('function analyse() {', 'function analyse() {\n  return;'), '  return;');
// The page's drawing alone (drawn/): the same page whose part takes the
// module's analysis and what-if for a worksheet it has already met from a
// table the round fills (window.brackwoodReplay, keyed by Edit1's text, as
// only Edit1 changes once a round has begun). What is left is the
// worksheet's edit and every figure and drawing put on the page: the part
// can take no less than this however fast the module were.
variant('drawn', pageScript
  .replace('const data = sheet.analysis();',
    'const replay = window.brackwoodReplay;\n  const met = replay?.get(sheet.text(1));\n  const data = met?.data ?? sheet.analysis();')
  .replace('whatIf.draw(sheet.whatIf(), data.analysis.irr);',
    'const rows = met?.rows ?? sheet.whatIf();\n  if (replay && !met) replay.set(sheet.text(1), { data, rows });\n  whatIf.draw(rows, data.analysis.irr);'),
  'replay.set(');
const server = await serveSite(copy);
const before = process.env.BRACKWOOD_SITE_BEFORE ? await serveSite(process.env.BRACKWOOD_SITE_BEFORE) : null;
const chromium = await launch();
try {
  const context = await chromium.browser.newContext();
  const page = await context.newPage();
  // A cell can be typed in once it is on screen (the first contentful paint)
  // and, on the page, once the module is ready; the static page's cells once
  // they are on screen and its load event has passed. Both milestones are
  // printed as well.
  const painted = () => page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0);
  const paintTime = () => page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0].startTime);
  const loads = { page: [], static: [], ready: [], loadEvent: [], before: [] };
  for (let i = 0; i < 20; ++i) {
    await page.goto(`${server.origin}/static.html`, { waitUntil: 'load' });
    await painted();
    const loadEvent = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
    loads.loadEvent.push(loadEvent);
    loads.static.push(Math.max(loadEvent, await paintTime()));
    // The page and the earlier one take turns at going first: the second
    // load of a pair is faster (the same site measured twice showed 1.28).
    const sites = [[server, 'page'], ...(before ? [[before, 'before']] : [])];
    if (i % 2 === 1) sites.reverse();
    for (const [where, key] of sites) {
      await page.goto(`${where.origin}/`);
      await page.waitForSelector('html[data-ready="true"]');
      await painted();
      const ready = await page.evaluate(() => performance.getEntriesByName('brackwood-ready')[0].startTime);
      if (key === 'page') loads.ready.push(ready);
      loads[key].push(Math.max(ready, await paintTime()));
    }
  }
  console.log(`load: navigation to typeable cells ${fixed(median(loads.page), 1)} ms, the static page ${fixed(median(loads.static), 1)} ms, ratio ${fixed(median(loads.page) / median(loads.static))}` +
    ` (the module ready at ${fixed(median(loads.ready), 1)} ms; the static page's load event at ${fixed(median(loads.loadEvent), 1)} ms)`);
  if (before) {
    console.log(`load: against the earlier site ${fixed(median(loads.before), 1)} ms, ratio ${fixed(median(loads.page) / median(loads.before))}`);
  }

  // The traced keystroke: the inputs entered, then 4 typed into the empty
  // Edit1, timed from the input event until its handler has written every
  // field; Edit1 emptied again between rounds (not timed).
  const times = await page.evaluate(() => {
    const set = (id, text) => {
      const input = document.getElementById(id);
      input.value = text;
      input.dispatchEvent(new InputEvent('input', { bubbles: true }));
    };
    for (const [id, text] of [['Edit3', '50'], ['Edit5', '1000'], ['Edit2', '5'], ['Edit10', '100'], ['Edit61', '8'],
      ['Edit64', '100000'], ['Edit65', '10'], ['Edit66', '240']]) set(id, text);
    const result = [];
    for (let i = 0; i < 2000; ++i) {
      set('Edit1', '');
      const start = performance.now();
      set('Edit1', '4');
      result.push(performance.now() - start);
    }
    if (document.getElementById('Edit67').value !== '4487') throw new Error('the trace went wrong');
    return result;
  });
  const sorted = [...times].sort((a, b) => a - b);
  console.log(`keystroke: input event to every field updated, median ${fixed(median(times) * 1000, 0)} us, 90th percentile ${fixed(sorted[Math.floor(sorted.length * 0.9)] * 1000, 0)} us (${times.length} keystrokes)`);

  // The hold-and-sell part: a 30-year loan held 40 years. Each round types
  // 4 into the emptied Edit1 (the emptying not timed); the input event's
  // handler updates the worksheet's fields and then the whole part, whose
  // marks tell how far in each step ended.
  const holdRounds = async (url, withPart, replay = false) => {
    await page.goto(url);
    await page.waitForSelector('html[data-ready="true"]');
    return page.evaluate(async ([withPart, replay]) => {
      const set = (id, text) => {
        const input = document.getElementById(id);
        input.value = text;
        input.dispatchEvent(new InputEvent('input', { bubbles: true }));
      };
      for (const [id, text] of [['Edit3', '50'], ['Edit5', '1000'], ['Edit2', '5'], ['Edit10', '100'], ['Edit61', '8'],
        ['Edit64', '100000'], ['Edit65', '10'], ['Edit66', '360'], ['hold_years', '40']]) set(id, text);
      if (replay) window.brackwoodReplay = new Map();
      const tick = () => new Promise((resolve) => setTimeout(resolve));
      const times = { sheet: [], part: [], whole: [] };
      for (let i = 0; i < 300; ++i) {
        set('Edit1', '');
        await tick();
        await tick();
        const start = performance.now();
        set('Edit1', '4');
        times.sheet.push(performance.now() - start);
        await tick();
        await tick();
        if (!withPart) continue;
        const since = (mark) => {
          const entry = performance.getEntriesByName(mark).at(-1);
          if (!entry || entry.startTime < start) throw new Error(`no ${mark} after the keystroke`);
          return entry.startTime - start;
        };
        times.part.push(since('brackwood-hold'));
        times.whole.push(since('brackwood-what-if'));
      }
      if (document.getElementById('Edit67').value !== '4080') throw new Error('the hold trace went wrong');
      // The replayed rounds' first two keystrokes fill the table.
      if (replay) for (const list of Object.values(times)) list.splice(0, 2);
      return times;
    }, [withPart, replay]);
  };
  const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.floor(values.length * p)];
  const hold = { plain: [], sheet: [], part: [], whole: [], drawn: [] };
  for (let round = 0; round < 4; ++round) {
    hold.plain.push(...(await holdRounds(`${server.origin}/plain/`, false)).sheet);
    hold.drawn.push(...(await holdRounds(`${server.origin}/drawn/`, true, true)).whole);
    const shown = await holdRounds(`${server.origin}/`, true);
    hold.sheet.push(...shown.sheet);
    hold.part.push(...shown.part);
    hold.whole.push(...shown.whole);
  }
  const ms = (values) => `median ${fixed(median(values))} ms, p95 ${fixed(percentile(values, 0.95))} ms`;
  console.log(`hold (30-year loan, 40-year hold, ${hold.whole.length} keystrokes each): the plain keystroke ${ms(hold.plain)};` +
    ` with the part, input event to the analysis, its table and the year chart updated ${ms(hold.part)},` +
    ` to the what-if drawn as well ${ms(hold.whole)}, to the handler's end ${ms(hold.sheet)};` +
    ` the same with the module's answers for the part replayed (the drawing alone), to the what-if drawn ${ms(hold.drawn)}`);
  await context.close();
} finally {
  await chromium.close();
  await server.close();
  await before?.close();
  rmSync(copy, { recursive: true, force: true });
}
