// The kept deals' figures, in headless chromium (bench/README.md):
//   load     navigation until the cells can be typed in (on screen, and the
//            module ready), with 200 deals kept against none, taking turns;
//            with BRACKWOOD_SITE_BEFORE set to an earlier build of the
//            site, against that site's page too
//   open     a click on a deal in the list until its sheet is shown, and
//            on until the hold-and-sell part is shown
//   compare  a click on "Compare chosen" with four deals chosen until the
//            comparison is in the page, and until the next frame
//   1000     with 1,000 deals kept: the load until the list's first page is
//            in the page, and that drawing alone; a deal opened from the
//            list; a search typed (each
//            key until the list is drawn, and until the next frame); each
//            sort; every deal's figures worked out for a sort by price;
//            the longest task while the page is scrolled over the list and
//            its pages are turned
//
//   node web/bench-deals.mjs      (the site of BRACKWOOD_SITE or build-web/site)
import { launch } from './tests/browser.mjs';
import { serveSite } from './serve.mjs';
import { site } from './tests/browser.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 20);
const KEPT = 200;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))];
const fixed = (value, digits = 1) => value.toFixed(digits);

// Deals, each a different house: rents, expenses, loans and holds vary.
function deals(count) {
  return Array.from({ length: count }, (_, k) => ({
    id: `bench-deal-${k}`, rev: 1, created: Date.now() - k * 60000, changed: Date.now() - k * 60000, times: {},
    name: '', named: false, decimal: '.', status: 'considering',
    cells: {
      Edit1: String(1 + (k % 6)), Edit3: String(40 + (k % 30)), Edit5: String(700 + 7 * k), Edit2: String(k % 9),
      Edit10: String(80 + (k % 50)), Edit61: String(5 + (k % 5) / 2), Edit64: String(50000 + 1000 * k),
      Edit65: String(3 + (k % 8) / 2), Edit66: String(120 + 12 * (k % 20)),
    },
    memo: `House number ${k} on a street with a long name, three bedrooms and a garden`,
    hold: { income_growth: String(k % 4), value_growth: '2', hold_years: String(5 + (k % 30)), selling_costs: '6' },
  }));
}

const server = await serveSite(site);
const before = process.env.BRACKWOOD_SITE_BEFORE ? await serveSite(process.env.BRACKWOOD_SITE_BEFORE) : null;
const chromium = await launch();
try {
  const empty = await (await chromium.browser.newContext()).newPage();
  const full = await (await chromium.browser.newContext()).newPage();
  const earlier = before ? await (await chromium.browser.newContext()).newPage() : null;
  await full.goto(`${server.origin}/`);
  await full.waitForSelector('html[data-ready="true"]');
  await full.evaluate((records) => new Promise((resolve, reject) => {
    const request = indexedDB.open('brackwood');  // as the page made it (store.js)
    request.onsuccess = () => {
      const transaction = request.result.transaction('deals', 'readwrite');
      for (const record of records) transaction.objectStore('deals').put(record);
      transaction.oncomplete = () => { request.result.close(); resolve(); };
      transaction.onerror = () => reject(transaction.error);
    };
  }), deals(KEPT));

  // A cell can be typed in once it is on screen (the first contentful
  // paint) and the module is ready, as web/bench.mjs measures it.
  async function load(page, origin) {
    await page.goto(`${origin}/`);
    await page.waitForSelector('html[data-ready="true"]');
    await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0);
    return page.evaluate(() => Math.max(performance.getEntriesByName('brackwood-ready')[0].startTime,
      performance.getEntriesByName('first-contentful-paint')[0].startTime));
  }
  const loads = { full: [], empty: [], before: [] };
  for (let i = 0; i < ROUNDS; ++i) {
    // Each page takes each place in the round in turn: a load's place
    // changes its time (the same site measured as the earlier one came out
    // 1.15 times faster while the pages kept their order, reversed or not).
    const turns = [[full, server, 'full'], [empty, server, 'empty'], ...(earlier ? [[earlier, before, 'before']] : [])];
    turns.push(...turns.splice(0, i % turns.length));
    for (const [page, where, key] of turns) loads[key].push(await load(page, where.origin));
  }
  const kept = KEPT;  // the list shows a page of them
  console.log(`load: to typeable cells with ${kept} deals kept ${fixed(median(loads.full))} ms, with none ${fixed(median(loads.empty))} ms, ratio ${fixed(median(loads.full) / median(loads.empty), 2)}`);
  if (earlier) {
    console.log(`load: the earlier site ${fixed(median(loads.before))} ms; with ${kept} deals kept against it ${fixed(median(loads.full) / median(loads.before), 2)}, with none ${fixed(median(loads.empty) / median(loads.before), 2)}`);
  }

  // Opening: two deals far apart in the list in turn.
  await full.waitForFunction(() => ![...document.querySelectorAll('#deal-list dd')].some((dd) => dd.textContent === '…'), null, { timeout: 60000 });
  const opens = await full.evaluate(async (rounds) => {
    const times = { sheet: [], hold: [] };
    const buttons = [...document.querySelectorAll('#deal-list .deal-open')];
    for (let i = 0; i < rounds; ++i) {
      const button = buttons[i % 2 ? 3 : 45];  // far apart on the list's first page
      performance.clearMarks('brackwood-hold');
      const start = performance.now();
      button.click();
      times.sheet.push(performance.now() - start);
      await new Promise((resolve) => {
        const wait = () => (performance.getEntriesByName('brackwood-hold').length ? resolve() : setTimeout(wait, 0));
        wait();
      });
      times.hold.push(performance.getEntriesByName('brackwood-hold')[0].startTime - start);
    }
    return times;
  }, ROUNDS);
  console.log(`open: a deal from the list, to its sheet shown median ${fixed(median(opens.sheet), 2)} ms (p95 ${fixed(p95(opens.sheet), 2)}), to the hold-and-sell part shown median ${fixed(median(opens.hold), 2)} ms (p95 ${fixed(p95(opens.hold), 2)})`);

  // Comparing four.
  const compares = await full.evaluate(async (rounds) => {
    const times = { shown: [], frame: [] };
    const boxes = [...document.querySelectorAll('#deal-list .deal-choose')];
    for (const k of [0, 15, 30, 45]) boxes[k].click();
    const button = document.getElementById('deal-compare');
    for (let i = 0; i < rounds; ++i) {
      const start = performance.now();
      button.click();
      times.shown.push(performance.now() - start);
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
      times.frame.push(performance.now() - start);
    }
    return times;
  }, ROUNDS);
  console.log(`compare: four deals, to the table in the page median ${fixed(median(compares.shown), 2)} ms (p95 ${fixed(p95(compares.shown), 2)}), to the next frame median ${fixed(median(compares.frame), 2)} ms`);

  // 1,000 deals.
  const many = await (await chromium.browser.newContext()).newPage();
  await many.goto(`${server.origin}/`);
  await many.waitForSelector('html[data-ready="true"]');
  await many.evaluate((records) => new Promise((resolve, reject) => {
    const request = indexedDB.open('brackwood');
    request.onsuccess = () => {
      const transaction = request.result.transaction('deals', 'readwrite');
      for (const record of records) transaction.objectStore('deals').put(record);
      transaction.oncomplete = () => { request.result.close(); resolve(); };
      transaction.onerror = () => reject(transaction.error);
    };
  }), deals(1000));
  const opened = { shown: [], drawing: [] };
  for (let i = 0; i < Math.min(ROUNDS, 10); ++i) {
    await many.goto(`${server.origin}/`);
    await many.waitForSelector('#deal-list [data-deal]');
    const [shown, drawing] = await many.evaluate(() => {
      const start = performance.getEntriesByName('brackwood-list-start')[0].startTime;
      const end = performance.getEntriesByName('brackwood-list-shown')[0].startTime;
      return [end, end - start];
    });
    opened.shown.push(shown);
    opened.drawing.push(drawing);
  }
  const rows = await many.$$eval('#deal-list [data-deal]', (all) => all.length);
  const picks = await many.evaluate(async (rounds) => {
    const times = [];
    const buttons = [...document.querySelectorAll('#deal-list .deal-open')];
    for (let i = 0; i < rounds; ++i) {
      const start = performance.now();
      buttons[i % 2 ? 3 : 45].click();
      times.push(performance.now() - start);
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    }
    return times;
  }, ROUNDS);
  console.log(`1000: open a deal from the list, to its sheet shown median ${fixed(median(picks), 2)} ms (p95 ${fixed(p95(picks), 2)})`);
  console.log(`1000: load until the list's first page (${rows} rows) is in the page median ${fixed(median(opened.shown))} ms; the list's drawing alone median ${fixed(median(opened.drawing), 2)} ms (p95 ${fixed(p95(opened.drawing), 2)})`);

  // Each step: an event in the page until the list is drawn, and until the next frame.
  const timed = (act) => many.evaluate(async (what) => {
    const [kind, id, value] = what;
    const control = document.getElementById(id);
    const start = performance.now();
    control.value = value;
    control.dispatchEvent(new Event(kind, { bubbles: true }));
    const drawn = performance.now() - start;
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    return [drawn, performance.now() - start];
  }, act);
  const searches = { drawn: [], frame: [] };
  for (let i = 0; i < ROUNDS; ++i) {
    for (const text of ['g', 'ga', 'gar', 'gard', 'garden', 'number 5', 'House number 77', '']) {
      const [drawn, frame] = await timed(['input', 'deal-search', text]);
      searches.drawn.push(drawn);
      searches.frame.push(frame);
    }
  }
  console.log(`1000: search, a key until the list is drawn median ${fixed(median(searches.drawn), 2)} ms (p95 ${fixed(p95(searches.drawn), 2)}), until the next frame median ${fixed(median(searches.frame), 2)} ms (p95 ${fixed(p95(searches.frame), 2)})`);

  // Every deal's figures, for a sort by price, and the longest task meanwhile.
  await many.evaluate(() => {
    window.benchTasks = [];
    new PerformanceObserver((list) => window.benchTasks.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });
  const figured = await many.evaluate(async () => {
    const start = performance.now();
    const sort = document.getElementById('deal-sort');
    sort.value = 'price';
    sort.dispatchEvent(new Event('change', { bubbles: true }));
    await new Promise((resolve) => {
      const wait = () => (document.getElementById('deal-count').textContent.includes('working out') ? setTimeout(wait, 20) : resolve());
      wait();
    });
    return performance.now() - start;
  });
  const figureTasks = await many.evaluate(() => window.benchTasks.splice(0));
  console.log(`1000: every deal's figures worked out for a sort by price ${fixed(figured)} ms in the background; long tasks meanwhile ${figureTasks.length} (longest ${fixed(Math.max(0, ...figureTasks))} ms)`);
  for (const key of ['name', 'price', 'cash_flow', 'irr', 'changed']) {
    const times = { drawn: [], frame: [] };
    for (let i = 0; i < ROUNDS; ++i) {
      const [drawn, frame] = await timed(['change', 'deal-sort', key]);
      times.drawn.push(drawn);
      times.frame.push(frame);
      await timed(['change', 'deal-sort', key === 'name' ? 'changed' : 'name']);
    }
    console.log(`1000: sort by ${key}, until the list is drawn median ${fixed(median(times.drawn), 2)} ms (p95 ${fixed(p95(times.drawn), 2)}), until the next frame median ${fixed(median(times.frame), 2)} ms`);
  }

  // Scrolling over the list, 120 px a frame, and every page turned.
  await many.evaluate(() => window.benchTasks.splice(0));
  const scrolled = await many.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const list = document.getElementById('deal-list');
    let frames = 0;
    for (let page = 0; page < 20; ++page) {
      const top = list.getBoundingClientRect().top + scrollY - 200;
      const bottom = top + list.offsetHeight + 400;
      for (let y = top; y < bottom; y += 120) {
        scrollTo(0, y);
        await frame();
        ++frames;
      }
      const next = document.getElementById('deal-next');
      if (next.disabled) break;
      next.click();
      await frame();
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
    return frames;
  });
  const scrollTasks = await many.evaluate(() => window.benchTasks.splice(0));
  console.log(`1000: scrolling ${scrolled} frames over every page of the list: ${scrollTasks.length} long tasks (longest ${fixed(Math.max(0, ...scrollTasks))} ms)`);
} finally {
  await chromium.close();
  await server.close();
  await before?.close();
}
