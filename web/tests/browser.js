// What the browser tests and the benchmark share: Debian's Chromium found
// on the PATH, started headless with an empty profile of its own and no
// traffic of its own, driven by puppeteer-core; the sizes of a phone and
// a tablet; the page's files.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
// The page's build and the console programs' build, as tools/test --web
// makes them; ZEDUL_PAGE_DIR=dist ZEDUL_HOSTED_DIR=dist/zedul-web tries
// what tools/package put out instead, its zedul-VERSION-web.zip unpacked
// in dist.
export const pageDir = process.env.ZEDUL_PAGE_DIR || path.join(root, 'build/web/page');
export const binDir = process.env.ZEDUL_BIN_DIR || path.join(root, 'build/test/bin');
export const singleFile = pathToFileURL(path.join(pageDir, 'zedul.html')).href;
// The folder for a web host: zedul-web/ of dist/zedul-VERSION-web.zip once
// packaged.
export const hostedDir = process.env.ZEDUL_HOSTED_DIR || path.join(pageDir, 'hosted');

export const phone = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
export const tablet = { width: 1024, height: 768, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

function chromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this name
    }
  }
  throw new Error('Chromium non trovato sul PATH: bash tools/setup --web lo installa');
}

// A browser of our own: its profile folder is removed when it closes.
// With blockStorage its settings block every site's data, as a master's
// browser may: the page's localStorage then throws a SecurityError.
export async function launch({ blockStorage = false } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zedul-chromium-'));
  if (blockStorage) {
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
      JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  }
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args, userDataDir: profile });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page at a size, open at a URL, with the core loaded.
export async function open(browser, viewport, url = singleFile) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
  return page;
}

// A page with nothing in the browser's storage yet.
export async function freshPage(browser, viewport) {
  const page = await open(browser, viewport);
  await page.evaluate(() => localStorage.clear());
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
  return page;
}
