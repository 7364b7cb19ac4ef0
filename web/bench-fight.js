// The fight's tab over a large fight, measured (a benchmark, not a test:
// it fails on nothing). In headless Chromium at a phone's size (390x844)
// with the CPU slowed four times, each time the median of several loads:
// - opening a journal of 1,000 combatants (each entered with its hit
//   points and initiative, then struck) from "Apri un giornale": from the
//   file's choice until the page says it is open, laid out (goal, with
//   the tab below: under 2 s);
// - then the tap on the fight's tab, until its cards are laid out;
// - over a journal of 200 combatants, a tap of the fight's tab: "Tocca al
//   seguente" and a blow's "Colpi", from the tap until the cards drawn
//   again are laid out (goal: under 50 ms).
// The page is driven from inside, each tap in a task of its own.
//   node web/bench-fight.js      after bash web/build
// ZEDUL_PAGE_DIR names another build of the page, to compare;
// ZEDUL_BENCH_RUNS the loads (5), ZEDUL_BENCH_SIZES the fights ("1000,200":
// a slow build may take minutes over the larger).
import { launch, phone, singleFile } from './tests/browser.js';
import { Journal } from './tests/journals.js';

const runs = Number(process.env.ZEDUL_BENCH_RUNS || 5);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// That many combatants, as the console programs write them: each entered
// with hit points and an initiative (many shared), then each struck once
// by the one before it.
function combatants(n) {
  const j = new Journal();
  const name = (i) => 'Combattente ' + (i + 1);
  for (let i = 0; i < n; i++) {
    j.entry('combattente', [`bersaglio: "${name(i)}"`, `punti ferita: ${10 + (i % 90)}`, `iniziativa: ${(i * 7919) % 1999 - 999}`]);
  }
  for (let i = 0; i < n; i++) {
    j.entry('danno', [`bersaglio: "${name(i)}"`, `attaccante: "${name((i + n - 1) % n)}"`, `Pf: ${1 + (i % 20)}`]);
  }
  return j.text();
}

// Runs in the page: opens the journal's text as a file chosen on the
// journal's tab, then taps the fight's tab; with taps, taps that many
// times "Tocca al seguente" and as many a blow on the second card. The
// figures go to window.zedulBench.
async function drive(text, taps) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const task = () => new Promise((resolve) => setTimeout(resolve, 0));
  const laidOut = () => void document.body.offsetHeight;
  await task();
  document.getElementById('scheda-giornale').click();
  await frame();
  await task();
  const input = document.getElementById('apri-file');
  const files = new DataTransfer();
  files.items.add(new File([text], 'grande.txt', { type: 'text/plain' }));
  input.files = files.files;
  const t0 = performance.now();
  input.dispatchEvent(new Event('change', { bubbles: true }));
  while (!/aperto come/.test(document.getElementById('giornale-messaggi').textContent)) await task();
  laidOut();
  const opened = performance.now() - t0;
  await frame();
  await task();
  const t1 = performance.now();
  document.getElementById('scheda-scontro').click();
  laidOut();
  const tab = performance.now() - t1;
  const count = document.querySelectorAll('#combattenti > li').length;
  const turns = [];
  const blows = [];
  for (let i = 0; i < taps; i++) {
    await frame();
    await task();
    let t = performance.now();
    document.getElementById('turno').click();
    laidOut();
    turns.push(performance.now() - t);
    await frame();
    await task();
    document.querySelector('#combattenti > li:nth-child(2) .colpi-pf').value = '3';
    t = performance.now();
    document.querySelector('#combattenti > li:nth-child(2) .colpisci').click();
    laidOut();
    blows.push(performance.now() - t);
  }
  window.zedulBench = { opened, tab, count, turns, blows };
}

const browser = await launch();
const figures = {};
const sizes = (process.env.ZEDUL_BENCH_SIZES || '1000,200').split(',').map(Number);
for (const n of sizes) {
  const taps = n <= 200 ? 5 : 0;
  const text = combatants(n);
  const f = { opened: [], tab: [], turns: [], blows: [], count: 0 };
  for (let i = 0; i < runs; i++) {
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.goto(singleFile, { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined, { timeout: 60000 });
    await page.evaluate(() => localStorage.clear());
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined, { timeout: 60000 });
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.evaluate(drive, text, taps);
    await page.waitForFunction(() => window.zedulBench !== undefined, { timeout: 900000, polling: 1000 });
    const times = await page.evaluate(() => window.zedulBench);
    f.opened.push(times.opened);
    f.tab.push(times.tab);
    if (taps) {
      f.turns.push(median(times.turns));
      f.blows.push(median(times.blows));
    }
    f.count = times.count;
    await page.evaluate(() => localStorage.clear());
    await page.close();
  }
  figures[n] = f;
}
await browser.close();

const ms = (xs) => median(xs).toFixed(0) + ' ms';
const range = (xs) => `${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)}`;
console.log(`CPU rallentata 4 volte, 390x844, mediana di ${runs} caricamenti (fra parentesi il più breve e il più lungo):`);
for (const n of sizes) {
  const f = figures[n];
  console.log(`${n} combattenti (${f.count} schede):`);
  console.log(`  aprire il giornale:          ${ms(f.opened)} (${range(f.opened)})`);
  console.log(`  aprire la scheda Scontro:    ${ms(f.tab)} (${range(f.tab)})`);
  console.log(`  aprire e scheda, insieme:    ${ms(f.opened.map((o, i) => o + f.tab[i]))} (obiettivo < 2000 ms)`);
  if (f.turns.length) {
    console.log(`  «Tocca al seguente»:         ${ms(f.turns)} (${range(f.turns)}; obiettivo < 50 ms)`);
    console.log(`  «Colpi» su una scheda:       ${ms(f.blows)} (${range(f.blows)}; obiettivo < 50 ms)`);
  }
}
