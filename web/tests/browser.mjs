// What the browser tests share: Debian's chromium started through Playwright
// (never a browser of Playwright's own), a static server for the built site
// on the loopback address, and the page's own helpers.
import { existsSync } from 'node:fs';
import { after, before } from 'node:test';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serveSite as serveSiteFrom } from '../serve.mjs';

const here = new URL('.', import.meta.url).pathname;
export const repository = resolve(here, '../..');
export const site = resolve(process.env.BRACKWOOD_SITE ?? join(repository, 'build-web/site'));
export const replayProgram = resolve(process.env.BRACKWOOD_REPLAY ?? join(repository, 'build/tools/worksheet-replay'));
const chromiumPath = process.env.BRACKWOOD_CHROMIUM ?? '/usr/bin/chromium';

// Serves the built site on 127.0.0.1 (a free port): { origin, close }.
export const serveSite = () => serveSiteFrom(site);

// Debian's chromium, headless. Playwright gives every launch a fresh
// profile folder of its own (its --user-data-dir) and removes it on close.
const chromiumArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
export async function launch() {
  const browser = await chromium.launch({ executablePath: chromiumPath, args: chromiumArgs });
  return {
    browser,
    close: () => browser.close(),
  };
}

// The same with a profile of its own in `folder`, as a user's: the
// contexts of launch() are private ones, in which nothing installs.
export function launchWithProfile(folder) {
  return chromium.launchPersistentContext(folder, { executablePath: chromiumPath, args: chromiumArgs });
}

// A page of the site, in a context with the given locale and viewport,
// once the module is ready.
export async function openPage(browser, url, { locale = 'en-US', viewport = { width: 1280, height: 800 }, colorScheme } = {}) {
  const context = await browser.newContext({ locale, viewport, colorScheme });
  const page = await context.newPage();
  page.on('pageerror', (error) => { throw error; });
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]');
  return { context, page };
}

// All 71 texts, Edit1..Edit71.
export function fieldTexts(page) {
  return page.evaluate(() => Array.from({ length: 71 }, (_, i) => document.getElementById(`Edit${i + 1}`).value));
}

export function chromiumAvailable() {
  return existsSync(chromiumPath);
}

// The site served and chromium started for the tests of one file, both
// stopped after them: session.server and session.chromium.
export function browserSession() {
  const session = {};
  before(async () => {
    session.server = await serveSite();
    session.chromium = await launch();
  });
  after(async () => {
    await session.chromium?.close();
    await session.server?.close();
  });
  return session;
}
