// The page's figures, measured against what the master waits for (a
// benchmark, not a test: bash tools/test does not run it). The weight of
// the single file with gzip -9; then, in headless Chromium at a phone's
// size (390x844) with the CPU slowed four times, as on a cheap phone, the
// median of several loads of each kind, taken in turn in the same run so
// that a slower moment of the machine falls on all of them alike:
// - a blank page's first paint: the yardstick, every time is also given
//   as so many times it, since the machine's speed moves the figures and
//   not their ratio;
// - the page with nothing saved, and with a journal of 10,000 results
//   saved as the page itself keeps it: from the start of navigation to the
//   first result painted, the master tapping "Usa questo tiro" as soon as
//   a frame has shown the roll's question;
// - then "Tira ancora per me" tapped with the mouse and with a finger, each
//   tap a real input of the browser's: the page's own work, from the
//   click's dispatch to the end of its handlers and the layout; the time
//   from the finger lifted to the frame that shows the result painted, and
//   whether that is the first frame after the page's work;
// - after every result, the first one's too, the longest main-thread task
//   from its tap until the page is idle again, the keeping of the result in
//   the journal included (the browser reports only those over 50 ms).
// A frame counts as painted once its rendering is done: the time is taken
// in a task posted from the frame's animation callback, which runs only
// after the browser has styled, laid out and painted that frame. The blank
// page is timed the same way, so that both sides of each ratio use the
// same clock. (For the taps, the browser's own Event Timing, to the frame
// presented, agrees within its 8 ms steps; it leaves out what is quicker
// than 16 ms, so it is not the measure.)
// Each figure is printed with its goal beside it, where there is one; the
// exit status is 1 when a goal is missed, 0 when all are met.
//   node web/bench.js      after bash web/build
// ZEDUL_PAGE_DIR names another build of the page, to compare;
// ZEDUL_BENCH_RUNS the loads of each kind (10).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch, pageDir, phone, singleFile } from './tests/browser.js';
import { Journal } from './tests/journals.js';

const runs = Number(process.env.ZEDUL_BENCH_RUNS || 10);
// The later taps of each input, in every load of the page.
const taps = 5;
const savedResults = 10000;
// The master's goals.
const goals = { gzipped: 100000, firstPaint: 3.0, work: 8, task: 50 };

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// gzip itself, not node's zlib: the two differ by hundreds of bytes at
// the same level, and the goal is given in gzip's.
const filePath = path.join(pageDir, 'zedul.html');
const file = fs.readFileSync(filePath);
const gzipped = execFileSync('gzip', ['-9', '-c', filePath], { maxBuffer: 1 << 26 }).length;

// The yardstick: a page with one line of text and nothing else, as light
// as a page can be, on the same file:// origin as the page.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zedul-bench-'));
const blankFile = path.join(scratch, 'vuota.html');
fs.writeFileSync(blankFile, '<!doctype html><html lang="it"><meta charset="utf-8">' +
  '<meta name="viewport" content="width=device-width, initial-scale=1"><title>Vuota</title><p>Pagina vuota.</p>\n');
const blank = pathToFileURL(blankFile).href;

// Runs in every document before its own scripts. paintedAt() resolves
// with the time the next frame is painted, once check() holds in one
// (counting the frames it took); the blank page's first paint and the
// main-thread tasks over 50 ms (the browser's long tasks) are kept in
// window.zedulBench.
function watcher() {
  const bench = { tasks: [] };
  window.zedulBench = bench;
  new PerformanceObserver((list) => {
    for (const t of list.getEntries()) bench.tasks.push({ start: t.startTime, duration: t.duration });
  }).observe({ type: 'longtask', buffered: true });
  // At the highest priority, ahead of the page's own timers that the
  // frame set off (the keeping of a result comes in one), which would
  // otherwise delay the stamp by their length.
  bench.paintedAt = (check) => new Promise((resolve) => {
    let frames = 0;
    const frame = () => requestAnimationFrame(() => {
      frames += 1;
      if (!check()) return frame();
      scheduler.postTask(() => resolve({ painted: performance.now(), frames }), { priority: 'user-blocking' });
    });
    frame();
  });
  if (location.pathname.endsWith('/vuota.html')) {
    document.addEventListener('DOMContentLoaded', () => {
      bench.paintedAt(() => true).then((p) => { bench.firstPaint = p.painted; });
    });
  }
}

// Runs in the page before its own scripts: once a frame has shown the
// roll's question, taps "Usa questo tiro" with a typed roll, in a task after
// that frame, as a finger's tap comes; window.zedulBench.first is then the
// time its result was first painted, and firstTask the longest task from
// the tap until the page was idle again.
function master() {
  const bench = window.zedulBench;
  const go = () => bench.paintedAt(() => true).then(() => setTimeout(() => {
    const t = performance.now();
    document.getElementById('tiro').value = '95';
    document.getElementById('usa').click();
    bench.paintedAt(() => document.querySelector('#risultato .conti') !== null).then((p) => {
      // Then idle, the result kept and the journal opened for it.
      setTimeout(() => {
        const tasks = bench.tasks.filter((task) => task.start + task.duration >= t);
        bench.firstTask = Math.max(0, ...tasks.map((task) => task.duration));
        bench.first = p.painted;
      }, 1000);
    });
  }, 0));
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

// Before a tap of "Tira ancora per me" from outside: listens for the
// tap's lifting and its click, on the window, first (capture) and last
// (bubbling, after the page's handlers); window.zedulTap resolves with the
// times once the new result is painted and the page has been idle for a
// while, its flush to the browser's storage done.
function armTap() {
  const bench = window.zedulBench;
  const old = document.querySelector('#risultato .conti');
  const times = {};
  const up = (e) => { times.up = e.timeStamp; };
  const start = () => { times.dispatch = performance.now(); };
  window.zedulTap = new Promise((resolve) => {
    const end = () => {
      void document.getElementById('risultato').offsetHeight;
      times.end = performance.now();
      removeEventListener('pointerup', up, true);
      removeEventListener('click', start, true);
      removeEventListener('click', end);
      const fresh = () => {
        const now = document.querySelector('#risultato .conti');
        return now !== null && now !== old;
      };
      bench.paintedAt(fresh).then(({ painted, frames }) => {
        times.painted = painted;
        times.frames = frames;
        // Idle: no task of the page for a while after the keeping's.
        setTimeout(() => {
          const tasks = bench.tasks.filter((t) => t.start + t.duration >= times.up);
          times.task = Math.max(0, ...tasks.map((t) => t.duration));
          resolve(times);
        }, 400);
      });
    };
    addEventListener('pointerup', up, true);
    addEventListener('click', start, true);
    addEventListener('click', end);
  });
}

// The texts the page keeps for its results, read back from its own store
// after a hundred rolls typed, and a journal of that many results made of
// them the way the page writes it: today's game session under its key in
// the browser's storage, each entry numbered and checked as the core
// writes them.
async function pageJournal(browser, count) {
  const page = await browser.newPage();
  await page.goto(singleFile, { waitUntil: 'load' });
  await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
  const [key, text] = await page.evaluate(async () => {
    localStorage.clear();
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    for (let roll = 1; roll <= 100; roll++) {
      document.getElementById('tiro').value = String(roll);
      document.getElementById('usa').click();
      await frame();
      document.getElementById('ancora').click();
      await frame();
    }
    while (localStorage.getItem('zedul/in-attesa')) await frame();
    return Object.entries(localStorage).find(([k]) => k.startsWith('zedul/giornale/'));
  });
  await page.close();
  const entries = text.split(/^(?==== n\.)/m).map((e) => {
    const [head, ...lines] = e.replace(/\n\n$/, '').split('\n');
    const [, program, time, kind] = /^=== n\.\d+ · (\S+) · ([\d-]+ [\d:]+) · (\S+) · /.exec(head);
    return { program, time, kind, lines };
  });
  const start = entries[0];
  const results = entries.filter((e) => e.kind === 'risultato');
  if (start.kind !== 'inizio' || results.length !== 100) throw new Error('il giornale della pagina non è come atteso');
  const journal = new Journal(start.program, start.time, start.lines[0]);
  for (let i = 0; i < count; i++) journal.entry('risultato', results[i % results.length].lines);
  return [key, journal.text()];
}

// One load with the CPU slowed, at a phone's size. store is null for the
// blank page, or what the browser's storage holds before it.
async function load(browser, url, store) {
  const setup = await browser.newPage();
  await setup.goto(blank, { waitUntil: 'load' });
  await setup.evaluate((s) => {
    localStorage.clear();
    for (const [k, v] of s || []) localStorage.setItem(k, v);
  }, store);
  await setup.close();
  const page = await browser.newPage();
  await page.setViewport(phone);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.evaluateOnNewDocument(watcher);
  if (url === singleFile) await page.evaluateOnNewDocument(master);
  await page.goto(url, { waitUntil: 'load' });
  if (url === blank) {
    await page.waitForFunction(() => window.zedulBench.firstPaint !== undefined, { timeout: 30000 });
    const firstPaint = await page.evaluate(() => window.zedulBench.firstPaint);
    await page.close();
    return { firstPaint };
  }
  await page.waitForFunction(() => window.zedulBench.first !== undefined, { timeout: 60000 });
  const got = await page.evaluate(() => ({ first: window.zedulBench.first, firstTask: window.zedulBench.firstTask }));
  got.mouse = [];
  got.touch = [];
  for (const input of ['mouse', 'touch']) {
    for (let i = 0; i < taps; i++) {
      await page.evaluate(armTap);
      const button = await page.waitForSelector('#ritira', { visible: true });
      if (input === 'mouse') await button.click();
      else await button.tap();
      got[input].push(await page.evaluate(() => window.zedulTap));
    }
  }
  await page.close();
  return got;
}

const browser = await launch();
const saved = await pageJournal(browser, savedResults);
const kinds = [
  { name: 'vuota', url: blank, store: null },
  { name: 'nuova', url: singleFile, store: [] },
  { name: 'piena', url: singleFile, store: [saved] },
];
const loads = { vuota: [], nuova: [], piena: [] };
for (let i = 0; i < runs; i++) {
  // Each round in another order, so that none always comes first.
  for (let k = 0; k < kinds.length; k++) {
    const kind = kinds[(i + k) % kinds.length];
    loads[kind.name].push(await load(browser, kind.url, kind.store));
  }
}
await browser.close();
fs.rmSync(scratch, { recursive: true, force: true });

// ---- The figures, each beside its goal ----

let missed = 0;
let met = 0;
const verdict = (ok) => {
  if (ok) met += 1;
  else missed += 1;
  return ok ? 'raggiunto' : 'MANCATO';
};
const yardstick = median(loads.vuota.map((l) => l.firstPaint));
const ms = (x) => x.toFixed(1) + ' ms';
const range = (xs) => `${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)}`;
const times = (x) => (x / yardstick).toFixed(2) + ' volte la vuota';
const line = (label, xs, goal) => {
  const m = median(xs);
  console.log(`  ${label.padEnd(44)} ${ms(m).padStart(9)} (${range(xs)})  ${times(m).padEnd(20)} ${goal}`);
};
// Per load, the median of its taps of an input; per load, the longest task.
const perLoad = (ls, input, f) => ls.map((l) => median(l[input].map(f)));

console.log(`File unico (zedul.html): ${file.length} byte, ${gzipped} byte con gzip -9` +
  `  obiettivo < ${goals.gzipped}: ${verdict(gzipped < goals.gzipped)}`);
console.log(`CPU rallentata 4 volte, ${phone.width}x${phone.height}, mediana di ${runs} caricamenti di ogni tipo, alternati` +
  ' (fra parentesi il più breve e il più lungo; ogni tempo anche in volte il primo disegno della pagina vuota):');
line('pagina vuota, primo disegno', loads.vuota.map((l) => l.firstPaint), '(il metro)');
for (const [name, what] of [['nuova', 'nulla salvato'], ['piena', `un giornale di ${savedResults} risultati salvato (${Buffer.byteLength(saved[1])} byte)`]]) {
  const ls = loads[name];
  console.log(`La pagina, ${what}:`);
  const first = ls.map((l) => l.first);
  line('primo risultato disegnato, dall\'apertura', first,
    `obiettivo ≤ ${goals.firstPaint.toFixed(1)} volte: ${verdict(median(first) / yardstick <= goals.firstPaint)}`);
  for (const [input, how] of [['mouse', 'col mouse'], ['touch', 'col dito']]) {
    const work = perLoad(ls, input, (t) => t.end - t.dispatch);
    line(`tocco ${how}: lavoro della pagina`, work, `obiettivo ≤ ${goals.work} ms: ${verdict(median(work) <= goals.work)}`);
    const late = ls.reduce((n, l) => n + l[input].filter((t) => t.frames !== 1).length, 0);
    const all = ls.length * taps;
    line(`tocco ${how}: fino al risultato disegnato`, perLoad(ls, input, (t) => t.painted - t.up),
      `nel primo frame dopo il lavoro ${all - late} volte su ${all} (obiettivo: tutte): ${verdict(late === 0)}`);
  }
  // The worst of every tap of the load, then its median over the loads;
  // the goal holds for every result, the longest of all.
  const tasks = ls.map((l) => Math.max(l.firstTask, ...l.mouse.concat(l.touch).map((t) => t.task)));
  const worst = Math.max(...tasks);
  const label = 'compito più lungo dopo un risultato';
  const goal = name === 'piena' ? `obiettivo: nessuno > ${goals.task} ms (il più lungo, ${worst.toFixed(0)} ms): ${verdict(worst <= goals.task)}`
    : 'nessun obiettivo con nulla salvato';
  // The browser reports only the tasks over 50 ms.
  if (worst === 0) console.log(`  ${label}: nessuno oltre 50 ms  ${goal}`);
  else line(label, tasks, goal);
}
console.log(`Obiettivi: ${met} raggiunti, ${missed} mancati.`);
process.exitCode = missed ? 1 : 0;
