// The page's figures, measured (a benchmark, not a test: it fails on
// nothing). The weight of the single file gzipped (goal: under 100 KB);
// then, in headless Chromium with the CPU slowed four times, as on a cheap
// phone, what the master sees, each time the median of several loads:
// - the first result: from the start of navigation to the frame that shows
//   it, the master tapping "Usa questo tiro" as soon as a frame has shown
//   the roll's question (goal: under 0.25 s);
// - the first lookup: from that tap until its result is drawn and laid
//   out, the keeping of the result in the browser's storage included
//   (goal: under 16 ms, one frame);
// - a later lookup, the same, on "Tira ancora per me" (the same goal).
// The page is driven from inside (a script the browser runs before the
// page's own): each tap comes in a task after a frame, and the first
// result's time ends in the frame after its tap, once the page is laid
// out.
//   node web/bench.js      after bash web/build
// ZEDUL_PAGE_DIR names another build of the page, to compare.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, pageDir, phone, singleFile } from './tests/browser.js';

const runs = 10;
const later = 5;
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const file = fs.readFileSync(path.join(pageDir, 'zedul.html'));
const gzipped = zlib.gzipSync(file, { level: 9 }).length;

// Runs in the page before its own scripts: once the frame that first
// shows the roll's question is drawn, taps it with a typed roll; then, each after a frame,
// taps "Tira ancora per me" a few times. Each tap is timed to the frame that
// follows it, laid out. The figures go to window.zedulBench.
function master(taps) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  // The time of the next frame, once the page is laid out in it.
  const shownAt = () => frame().then(() => {
    void document.getElementById('risultato').offsetHeight;
    return performance.now();
  });
  const tapped = (selector) => new Promise((resolve) => {
    // A task after the frame, as a finger's tap comes.
    setTimeout(() => {
      const t = performance.now();
      document.querySelector(selector).click();
      void document.getElementById('risultato').offsetHeight;
      const laidOut = performance.now();
      shownAt().then((shown) => resolve({ t, laidOut, shown }));
    }, 0);
  });
  const go = async () => {
    await frame();
    const question = performance.now();
    document.getElementById('tiro').value = '95';
    const first = await tapped('#usa');
    const ok = document.querySelector('#risultato .conti') !== null;
    const lookups = [];
    for (let i = 0; i < taps; i++) {
      await frame();
      const next = await tapped('#ritira');
      lookups.push(next.laidOut - next.t);
    }
    window.zedulBench = { question, first: first.shown, firstLookup: first.laidOut - first.t, lookups, ok };
  };
  // Watched from the start: the question may well be drawn, and painted,
  // before the browser has read the whole page.
  const watch = new MutationObserver(() => {
    if (document.getElementById('tiro')) {
      watch.disconnect();
      go();
    }
  });
  watch.observe(document, { childList: true, subtree: true });
}

const browser = await launch();
const figures = { question: [], first: [], firstLookup: [], lookups: [] };
for (let i = 0; i < runs; i++) {
  const page = await browser.newPage();
  await page.setViewport(phone);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.evaluateOnNewDocument(master, later);
  await page.goto(singleFile, { waitUntil: 'load' });
  await page.waitForFunction(() => window.zedulBench !== undefined, { timeout: 30000 });
  const times = await page.evaluate(() => window.zedulBench);
  if (!times.ok) throw new Error('nessun risultato sulla pagina');
  figures.question.push(times.question);
  figures.first.push(times.first);
  figures.firstLookup.push(times.firstLookup);
  figures.lookups.push(median(times.lookups));
  // Nothing kept from one load to the next: each is a master's first visit.
  await page.evaluate(() => localStorage.clear());
  await page.close();
}
await browser.close();

const ms = (xs) => median(xs).toFixed(1) + ' ms';
const range = (xs) => `${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)}`;
console.log(`File unico (zedul.html): ${file.length} byte, ${gzipped} byte con gzip (${(gzipped / 1024).toFixed(1)} KB; obiettivo < 100 KB)`);
console.log(`CPU rallentata 4 volte, mediana di ${runs} caricamenti da file:// (fra parentesi il più breve e il più lungo):`);
console.log(`  la domanda del tiro sullo schermo:          ${ms(figures.question)} (${range(figures.question)})`);
console.log(`  primo risultato sullo schermo:              ${ms(figures.first)} (${range(figures.first)}; obiettivo < 250 ms)`);
console.log(`  il primo tiro, dal tocco all'impaginazione: ${ms(figures.firstLookup)} (${range(figures.firstLookup)}; obiettivo < 16 ms)`);
console.log(`  i tiri dopo, dal tocco all'impaginazione:   ${ms(figures.lookups)} (${range(figures.lookups)}; obiettivo < 16 ms)`);
