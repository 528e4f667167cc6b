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
//   inp        what a user feels: each key (pressed through the browser's
//              input, as a keyboard does) to the next frame on screen, with
//              the CPU slowed 1, 4 and 6 times (the devtools protocol's
//              Emulation.setCPUThrottlingRate): 220 keys into a worksheet
//              cell and into a hold input, a 30-year loan held 40 years,
//              against the plain page (the part's update left out) in the
//              same run; the long tasks while typing; the key to the
//              what-if drawn; and the load to a typable cell at 4 times
//
// BRACKWOOD_BENCH_PARTS (a comma-separated list of engine, size, load,
// keystroke, hold, inp; all by default) runs some of them only.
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
const parts = new Set((process.env.BRACKWOOD_BENCH_PARTS ?? 'engine,size,load,keystroke,hold,inp').split(','));

// --- the engine: WebAssembly under node against native, alternately -------------
if (nativeBench && wasmBench && parts.has('engine')) {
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
if (parts.has('size')) {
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
}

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
const plainScript = pageScript.replace(/function analyse\(([^)]*)\) \{/, 'function analyse($1) {\n  return; // plain');
variant('plain', plainScript, 'return; // plain');
// The page's drawing alone (drawn/): the same page whose part takes the
// module's analysis and what-if for a worksheet it has already met from a
// table the round fills (window.brackwoodReplay, keyed by Edit1's text, as
// only Edit1 changes once a round has begun). What is left is the
// worksheet's edit and every figure and drawing put on the page: the part
// can take no less than this however fast the module were.
if (parts.has('hold')) variant('drawn', pageScript
  .replace('const data = sheet.analysis();',
    'const replay = window.brackwoodReplay;\n  const met = replay?.get(sheet.text(1));\n  const data = met?.data ?? sheet.analysis();')
  .replace('currentIrr = data.analysis.irr;', 'currentIrr = data.analysis.irr;\n  lastMet = met;')
  .replace('whatIf.draw(sheet.whatIf(), currentIrr);',
    'const replay = window.brackwoodReplay;\n  const rows = lastMet?.rows ?? sheet.whatIf();\n  if (replay && !lastMet) replay.set(sheet.text(1), { data: lastData, rows });\n  whatIf.draw(rows, currentIrr);')
  .replace('function drawRest() {', 'let lastMet = null;\nlet lastData = null;\nfunction drawRest() {')
  .replace('const data = met?.data ?? sheet.analysis();', 'const data = met?.data ?? sheet.analysis();\n  lastData = data;'),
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
  for (let i = 0; i < (parts.has('load') ? 20 : 0); ++i) {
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
  if (parts.has('load')) console.log(`load: navigation to typeable cells ${fixed(median(loads.page), 1)} ms, the static page ${fixed(median(loads.static), 1)} ms, ratio ${fixed(median(loads.page) / median(loads.static))}` +
    ` (the module ready at ${fixed(median(loads.ready), 1)} ms; the static page's load event at ${fixed(median(loads.loadEvent), 1)} ms)`);
  if (before) {
    console.log(`load: against the earlier site ${fixed(median(loads.before), 1)} ms, ratio ${fixed(median(loads.page) / median(loads.before))}`);
  }

  // The traced keystroke: the inputs entered, then 4 typed into the empty
  // Edit1, timed from the input event until its handler has written every
  // field; Edit1 emptied again between rounds (not timed).
  const times = !parts.has('keystroke') ? [] : await page.evaluate(() => {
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
  if (times.length) console.log(`keystroke: input event to every field updated, median ${fixed(median(times) * 1000, 0)} us, 90th percentile ${fixed(sorted[Math.floor(sorted.length * 0.9)] * 1000, 0)} us (${times.length} keystrokes)`);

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
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
      const times = { sheet: [], part: [], whole: [] };
      for (let i = 0; i < 300; ++i) {
        set('Edit1', '');
        await tick();
        await tick();
        const start = performance.now();
        set('Edit1', '4');
        times.sheet.push(performance.now() - start);
        // The what-if follows the next frame.
        await frame();
        await frame();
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
  for (let round = 0; round < (parts.has('hold') ? 4 : 0); ++round) {
    hold.plain.push(...(await holdRounds(`${server.origin}/plain/`, false)).sheet);
    hold.drawn.push(...(await holdRounds(`${server.origin}/drawn/`, true, true)).whole);
    const shown = await holdRounds(`${server.origin}/`, true);
    hold.sheet.push(...shown.sheet);
    hold.part.push(...shown.part);
    hold.whole.push(...shown.whole);
  }
  const ms = (values) => `median ${fixed(median(values))} ms, p95 ${fixed(percentile(values, 0.95))} ms`;
  if (hold.whole.length) console.log(`hold (30-year loan, 40-year hold, ${hold.whole.length} keystrokes each): the plain keystroke ${ms(hold.plain)};` +
    ` with the part, input event to the analysis, its table and the year chart updated ${ms(hold.part)},` +
    ` to the what-if drawn as well ${ms(hold.whole)}, to the handler's end ${ms(hold.sheet)};` +
    ` the same with the module's answers for the part replayed (the drawing alone), to the what-if drawn ${ms(hold.drawn)}`);

  // --- inp: a key to the next frame on screen, the CPU slowed ----------------------
  // Each key is pressed through the devtools protocol's input (keydown,
  // the character, keyup, as a keyboard sends them), one every 120 ms as
  // a quick typist does, alternately "5" and Backspace after the text
  // already there (Edit1 "4", value_growth "2"). Two figures a key: Event
  // Timing's duration (the interaction's longest event, from the key's own
  // time stamp to the next paint, in steps of 8 ms; the browser reports
  // only those of 16 ms and more, so a key without an entry took less) and
  // the key's time stamp to a task queued by the next animation frame
  // (which runs once that frame has been drawn). The part's marks tell when
  // the what-if was drawn after the key.
  if (parts.has('inp')) {
    const deal = [['Edit3', '50'], ['Edit5', '1000'], ['Edit2', '5'], ['Edit10', '100'], ['Edit61', '8'],
      ['Edit64', '100000'], ['Edit65', '10'], ['Edit66', '360'], ['Edit1', '4'], ['hold_years', '40'], ['value_growth', '2']];
    const keys = Number(process.env.BRACKWOOD_BENCH_KEYS ?? 220);
    const typing = async (url, rate, field) => {
      const context = await chromium.browser.newContext({ viewport: { width: 1280, height: 800 } });
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForSelector('html[data-ready="true"]');
      await page.evaluate((deal) => {
        for (const [id, text] of deal) {
          const input = document.getElementById(id);
          input.value = text;
          input.dispatchEvent(new InputEvent('input', { bubbles: true }));
        }
      }, deal);
      await page.waitForSelector('#whatif-chart:not([aria-busy])', { state: 'attached' });
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      await page.focus(`#${field}`);
      await page.keyboard.press('End');
      await page.evaluate(() => {
        const got = { events: [], keys: [], long: [] };
        window.brackwoodInp = got;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            if (['keydown', 'keypress', 'beforeinput', 'input', 'keyup'].includes(entry.name)) got.events.push([entry.startTime, entry.duration]);
          }
        }).observe({ type: 'event', durationThreshold: 16 });
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) got.long.push(entry.duration);
        }).observe({ type: 'longtask' });
        document.addEventListener('keydown', (event) => {
          const key = { start: event.timeStamp, frame: null };
          got.keys.push(key);
          requestAnimationFrame(() => setTimeout(() => { key.frame = performance.now() - key.start; }));
        }, true);
      });
      await new Promise((resolve) => setTimeout(resolve, 500));
      await page.evaluate(() => { window.brackwoodInp.long.length = 0; });
      for (let k = 0; k < keys; ++k) {
        await page.keyboard.press(k % 2 === 0 ? '5' : 'Backspace');
        await new Promise((resolve) => setTimeout(resolve, 120));
      }
      await page.waitForFunction(() => window.brackwoodInp.keys.every((key) => key.frame !== null));
      await new Promise((resolve) => setTimeout(resolve, 300));
      const result = await page.evaluate(() => {
        const got = window.brackwoodInp;
        // A key's events are those from its keydown until the next key's.
        const during = (t, k) => t >= got.keys[k].start && t < (got.keys[k + 1]?.start ?? Infinity);
        const events = got.keys.map((key, k) => Math.max(0, ...got.events.filter(([t]) => during(t, k)).map(([, d]) => d)))
          .filter((d) => d > 0);
        const drawn = performance.getEntriesByName('brackwood-what-if').map((e) => e.startTime);
        const whatIf = got.keys.map((key, k) => {
          const next = got.keys[k + 1]?.start ?? Infinity;
          const at = drawn.find((t) => t >= key.start && t < next);
          return at === undefined ? null : at - key.start;
        }).filter((t) => t !== null);
        return {
          frame: got.keys.map((key) => key.frame),
          events,
          long: got.long,
          whatIf,
        };
      });
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      await context.close();
      if (result.frame.length !== keys) throw new Error(`${result.frame.length} keys seen of ${keys}`);
      return result;
    };
    const p = (values, q) => (values.length ? fixed(percentile(values, q), 1) : '–');
    // Event Timing reports only keys of 16 ms and more: the others count
    // as under 16 ms (shown "<16").
    const eventFigure = (events, q) => {
      const missing = keys - events.length;
      const all = [...Array(missing).fill(0), ...events];
      const value = percentile(all, q);
      return value < 16 ? '<16' : fixed(value, 0);
    };
    const rows = [];
    for (const rate of [1, 4, 6]) {
      for (const [name, url, field] of [['plain page, worksheet cell', `${server.origin}/plain/`, 'Edit1'],
        ['worksheet cell', `${server.origin}/`, 'Edit1'], ['hold input', `${server.origin}/`, 'value_growth']]) {
        const r = await typing(url, rate, field);
        rows.push({ rate, name, ...r });
        console.log(`inp ${rate}x, ${name}: key to next frame median ${p(r.frame, 0.5)} ms, p98 ${p(r.frame, 0.98)} ms;` +
          ` Event Timing duration median ${eventFigure(r.events, 0.5)} ms, p98 ${eventFigure(r.events, 0.98)} ms` +
          ` (${r.events.length} of ${keys} keys at 16 ms or more, longest ${r.events.length ? Math.max(...r.events) : '<16'} ms);` +
          ` long tasks ${r.long.length}${r.long.length ? `, longest ${fixed(Math.max(...r.long), 0)} ms` : ''};` +
          ` key to the what-if drawn median ${p(r.whatIf, 0.5)} ms, p98 ${p(r.whatIf, 0.98)} ms, most ${r.whatIf.length ? fixed(Math.max(...r.whatIf), 1) : '–'} ms`);
      }
    }
    // The load to a typable cell (as "load" above: the later of the first
    // contentful paint and the module ready), the CPU slowed 4 times, the
    // page and the plain page taking turns at going first.
    const slowLoads = { page: [], plain: [] };
    const context = await chromium.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    for (let i = 0; i < 10; ++i) {
      const order = [['page', '/'], ['plain', '/plain/']];
      if (i % 2 === 1) order.reverse();
      for (const [key, path] of order) {
        await page.goto(`${server.origin}${path}`);
        await page.waitForSelector('html[data-ready="true"]');
        await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0);
        slowLoads[key].push(await page.evaluate(() => Math.max(performance.getEntriesByName('brackwood-ready')[0].startTime,
          performance.getEntriesByName('first-contentful-paint')[0].startTime)));
      }
    }
    await context.close();
    console.log(`inp load at 4x: navigation to a typable cell ${fixed(median(slowLoads.page), 1)} ms, the plain page ${fixed(median(slowLoads.plain), 1)} ms, ratio ${fixed(median(slowLoads.page) / median(slowLoads.plain))}`);
  }
  await context.close();
} finally {
  await chromium.close();
  await server.close();
  await before?.close();
  rmSync(copy, { recursive: true, force: true });
}
