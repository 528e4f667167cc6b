// Each key kept: a burst of keys typed 2 to 5 ms apart, and the browser
// killed (SIGKILL, no time to close anything) 0 to 7 ms after the last
// one; started again on the same profile, the page shows every key of the
// burst, in 40 runs of 40.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { browserSession } from './browser.mjs';

const session = browserSession();
const chromiumPath = process.env.BRACKWOOD_CHROMIUM ?? '/usr/bin/chromium';
const RUNS = 40;

// Debian's chromium on `profile`, started here (so that this test knows
// its process, to kill it) and driven over its DevTools port.
function startChromium(profile) {
  const child = spawn(chromiumPath, ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--remote-debugging-port=0',
    `--user-data-dir=${profile}`, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  return new Promise((resolve, reject) => {
    let text = '';
    child.stderr.on('data', (chunk) => {
      text += chunk;
      const found = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (found) {
        child.stderr.removeAllListeners('data');
        child.stderr.resume();
        chromium.connectOverCDP(found[1]).then((browser) => resolve({ child, browser, exited }), reject);
      }
    });
    child.once('exit', () => reject(new Error(`chromium ended before it listened: ${text}`)));
  });
}

// A wait of a few milliseconds, to the tenth: a timer is not that exact.
function spin(ms) {
  const until = performance.now() + ms;
  while (performance.now() < until) { /* waiting */ }
}
const between = (low, high) => low + Math.random() * (high - low);

describe('each key kept', () => {
  it(`keeps the last key of a fast burst when the browser is killed right after it (${RUNS} runs)`, async () => {
    const profile = mkdtempSync(join(tmpdir(), 'brackwood-kill-'));
    let running = null;
    const lost = [];
    try {
      let expected = null;
      for (let run = 0; run <= RUNS; ++run) {
        running = await startChromium(profile);
        const context = running.browser.contexts()[0];
        const page = context.pages()[0] ?? await context.newPage();
        await page.goto(`${session.server.origin}/`);
        await page.waitForSelector('html[data-ready="true"]');
        const memo = await page.inputValue('#Memo1');
        if (expected !== null && memo !== expected) lost.push({ run, expected, kept: memo });
        if (run === RUNS) break;
        if (run === 0) await page.fill('#Edit3', '50');
        await page.focus('#Memo1');
        await page.keyboard.press('End');
        const burst = Array.from({ length: 6 + (run % 7) }, (_, k) => String.fromCharCode(97 + ((run * 7 + k * 3) % 26)));
        for (const [k, key] of burst.entries()) {
          const started = performance.now();
          await page.keyboard.press(key);
          // keys 2 to 5 ms apart, start to start; the kill 0 to 7 ms after
          // the page has taken the last one
          if (k === burst.length - 1) spin(between(0, 7));
          else spin(Math.max(0, between(2, 5) - (performance.now() - started)));
        }
        running.child.kill('SIGKILL');
        await running.exited;
        running = null;
        expected = `${memo}${burst.join('')}`;
      }
    } finally {
      if (running) {
        running.child.kill('SIGKILL');
        await running.exited;
      }
      rmSync(profile, { recursive: true, force: true });
    }
    console.log(`# ${RUNS - lost.length} of ${RUNS} bursts kept whole`);
    assert.deepEqual(lost, []);
  });
});
