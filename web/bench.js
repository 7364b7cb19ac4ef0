// The page's figures, measured (a benchmark, not a test: it fails on
// nothing). The weight of the single file gzipped (goal: under 100 KB);
// in headless Chromium with the CPU slowed four times, as on a cheap phone,
// the time from the start of navigation until the page has given a first
// result (the core loaded, then one lookup: goal under 0.3 s), and the time
// of one lookup after a tap, until the result is laid out, ready to be
// painted (goal: under 16 ms, one frame). Each time is the median of several runs.
//   node web/bench.js      after bash web/build
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, pageDir, phone, singleFile } from './tests/browser.js';

const runs = 15;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const file = fs.readFileSync(path.join(pageDir, 'zedul.html'));
const gzipped = zlib.gzipSync(file, { level: 9 }).length;

const browser = await launch();
const firstResult = [];
const ready = [];
const lookups = [];
for (let i = 0; i < runs; i++) {
  const page = await browser.newPage();
  await page.setViewport(phone);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.goto(singleFile, { waitUntil: 'load' });
  await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
  // A master's first result: a roll typed and confirmed as soon as the
  // page is ready; then a tap on "Nuovo tiro" and the program's roll.
  const times = await page.evaluate(() => new Promise((resolve) => {
    const loaded = Number(document.documentElement.dataset.pronto);
    const t0 = performance.now();
    document.querySelector('#tiro').value = '95';
    document.querySelector('#usa').click();
    const shown = document.querySelector('#risultato .conti') !== null;
    // Reading a size makes the browser lay the page out: the result is
    // then ready to be painted.
    void document.querySelector('#risultato').offsetHeight;
    const first = performance.now();
    document.querySelector('#ancora').click();
    requestAnimationFrame(() => {
      const t1 = performance.now();
      document.querySelector('#tira').click();
      void document.querySelector('#risultato').offsetHeight;
      resolve({ loaded, first: first - t0 + loaded, tap: performance.now() - t1, shown });
    });
  }));
  if (!times.shown) throw new Error('nessun risultato sulla pagina');
  ready.push(times.loaded);
  firstResult.push(times.first);
  lookups.push(times.tap);
  await page.close();
}
await browser.close();

const ms = (x) => x.toFixed(1) + ' ms';
console.log(`File unico (zedul.html): ${file.length} byte, ${gzipped} byte con gzip (${(gzipped / 1024).toFixed(1)} KB; obiettivo < 100 KB)`);
console.log(`CPU rallentata 4 volte, mediana di ${runs} caricamenti da file://:`);
console.log(`  nucleo caricato e pagina pronta:   ${ms(median(ready))}`);
console.log(`  primo risultato sullo schermo:      ${ms(median(firstResult))} (obiettivo < 300 ms)`);
console.log(`  un tiro dopo un tocco, fino all'impaginazione: ${ms(median(lookups))} (obiettivo < 16 ms)`);
