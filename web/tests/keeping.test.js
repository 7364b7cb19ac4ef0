// What the page keeps: every result is in the browser's storage before it
// is drawn, however fast the taps come and however soon the page is
// reloaded; a browser that refuses the page its storage gets a warning
// and a page that works; a file opened as a journal, however big or
// however wrong, gets a message, and whatever the core meets on the way
// (a fault, memory it cannot have) loses nothing that was kept.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { freshPage, launch, phone, singleFile, tablet } from './browser.js';
import { exportJournal, programRoll, shown, tab, tapOn, typeInto, typedRoll, whoAttacks } from './page.js';
import { Journal, longFight } from './journals.js';

// The results the journals kept in the browser's storage hold.
function countResults() {
  return Object.entries(localStorage).filter(([k]) => k.startsWith('zedul/giornale/'))
    .reduce((n, [, text]) => n + (text.match(/ · risultato · /g) || []).length, 0);
}
const storedResults = (page) => page.evaluate(countResults);

// What the page says under the result on show.
const keptNote = (page) => page.$eval('#risultato .tenuto', (e) => e.textContent);

const ready = (page) => page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);

// Every uncaught error of a page, to be none.
function uncaught(page) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return errors;
}

// Opens a file as the journal on the journal's tab; what the page says.
async function importFile(page, file) {
  await tab(page, 'giornale');
  await page.$eval('#giornale-messaggi', (e) => { e.textContent = ''; });
  const input = await page.$('#apri-file');
  await input.uploadFile(file);
  await page.waitForFunction(() => document.querySelector('#giornale-messaggi').textContent.trim() !== '', { timeout: 60000 });
  return page.$eval('#giornale-messaggi', (e) => e.textContent.trim());
}

// A critical on a typed roll, then the result kept: the results stored
// go up by one, and the page says so under it.
async function resultKept(page, roll = '70') {
  const before = await storedResults(page);
  await tab(page, 'critico');
  await typedRoll(page, roll);
  assert.equal(await keptNote(page), 'Tenuto nel giornale.');
  await page.waitForFunction(`(${countResults})() === ${before + 1}`, { timeout: 5000 });
}

const scratches = [];
function scratchFile(name, text) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zedul-file-'));
  scratches.push(folder);
  const file = path.join(folder, name);
  fs.writeFileSync(file, text);
  return file;
}

describe('ciò che la pagina tiene', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => {
    await browser.close();
    for (const folder of scratches) fs.rmSync(folder, { recursive: true, force: true });
  });

  // Each batch of taps ends with a reload in the same task, the instant
  // after the last result is drawn: everything drawn must be in the
  // journal the page opens next.
  test('telefono: ogni risultato è tenuto prima di comparire, a tocchi rapidi e ricaricando subito', async () => {
    const page = await freshPage(browser, phone);
    const errors = uncaught(page);
    // A typed roll, then the taps.
    const tapsThenReload = async (taps, gaps) => {
      await typedRoll(page, '70');
      await page.evaluate((n, apart) => {
        let done = 0;
        const tap = () => {
          document.querySelector('#ritira').click();
          if (++done < n) {
            if (apart) setTimeout(tap, 0);
            else tap();
          } else {
            location.reload();
          }
        };
        tap();
      }, taps, gaps);
      await page.waitForNavigation({ waitUntil: 'load' });
      await ready(page);
    };
    // Thirty taps on "Tira ancora per me" in one go; twenty, each in a task of
    // its own with no wait between them; one.
    await tapsThenReload(30, false);
    assert.equal(await storedResults(page), 31);
    await tapsThenReload(20, true);
    assert.equal(await storedResults(page), 52);
    await tapsThenReload(1, false);
    assert.equal(await storedResults(page), 54);
    await tab(page, 'giornale');
    assert.match(await page.$eval('#risultati li', (l) => l.textContent), /^54\. Critico da impatto 'T'/);
    assert.equal(await page.$$eval('#risultati li', (ls) => ls.length), 54);
    // And at once, with no reload: the journal has each result as the
    // frame after it is drawn.
    await tab(page, 'critico');
    await typedRoll(page, '40');
    assert.equal(await keptNote(page), 'Tenuto nel giornale.');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    assert.equal(await storedResults(page), 55);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The program's roll is made once: the journal, and the effects
  // applied, have the roll the master saw.
  test('tablet: il tiro del programma tenuto nel giornale è quello mostrato', async () => {
    const page = await freshPage(browser, tablet);
    const shownRolls = [];
    for (let i = 0; i < 8; i++) {
      await programRoll(page, i === 0 ? '#tira' : '#ritira');
      shownRolls.push(Number(/^Tiro (\d+),/.exec((await shown(page)).parts[0].working)[1]));
    }
    await tab(page, 'giornale');
    const listed = await page.$$eval('#risultati li .conti', (ps) => ps.map((p) => Number(/^Tiro (\d+) /.exec(p.textContent)[1])));
    assert.deepEqual(listed.reverse(), shownRolls);
    await page.close();
  });

  test('tablet: un browser che non lascia salvare nulla avverte, e la pagina funziona', async () => {
    const blocked = await launch({ blockStorage: true });
    try {
      const page = await blocked.newPage();
      const errors = uncaught(page);
      await page.setViewport(tablet);
      await page.goto(singleFile, { waitUntil: 'load' });
      await ready(page);
      assert.equal(await page.evaluate(() => { try { return String(localStorage.length); } catch (e) { return e.name; } }),
        'SecurityError');
      const warning = await page.$eval('#avviso', (e) => (e.hidden ? '' : e.textContent));
      assert.match(warning, /^Questo browser non lascia salvare nulla alla pagina \(SecurityError\): .*Esportalo/);
      await typedRoll(page, '70');
      assert.match(await keptNote(page), /^Il giornale non è stato salvato nel browser \(SecurityError\)/);
      // The fight works from the page's memory.
      await tapOn(page, '#applica');
      await typeInto(page, '#nome-nuovo', 'Thorg');
      await tapOn(page, '#usa-nome');
      await whoAttacks(page);
      await page.waitForSelector('#vai-scontro', { visible: true });
      await tab(page, 'scontro');
      assert.equal(await page.$eval('#combattenti .combattente h3', (e) => e.textContent), '1. Thorg');
      await tab(page, 'giornale');
      assert.match(await page.$eval('#giornale-stato', (e) => e.textContent), /non salvato nel browser/);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      await blocked.close();
    }
  });

  // Files opened as the journal that the page must open, or refuse with
  // a message, and go on: after each, a result is drawn and kept, and a
  // reload finds what the page said.
  const results = new Journal();
  for (let i = 0; i < 25000; i++) results.result(1 + (i % 100));
  const files = [
    { what: 'un file di 2 MB che non è un giornale', name: 'note.txt', text: ('x'.repeat(99) + '\n').repeat(20000),
      said: /^Nel file non c'è alcuna voce di un giornale: nulla è cambiato\./, round: 1, combatants: 0 },
    { what: 'un giornale di 4 MB, 25.000 risultati', name: 'partita-lunga.txt', text: results.text(),
      said: /^Giornale aperto come partita-\d{4}-\d\d-\d\d-2\.txt: 25001 voci\./, round: 1, combatants: 0, listed: 25000 },
    { what: 'uno scontro di 150 combattenti per 1.000 round', name: 'scontro.txt', text: longFight(150, 1000).text(),
      said: /^Giornale aperto come partita-\d{4}-\d\d-\d\d-2\.txt: 1151 voci\./, round: 1001, combatants: 150 },
    { what: 'uno scontro di 150 combattenti per 40.000 round, 4 MB', name: 'scontro-lungo.txt',
      text: longFight(150, 40000).text(),
      said: /^Giornale aperto come partita-\d{4}-\d\d-\d\d-2\.txt: 40151 voci\./, round: 40001, combatants: 150 },
  ];
  for (const f of files) {
    test(`telefono: ${f.what}`, async () => {
      const page = await freshPage(browser, phone);
      const errors = uncaught(page);
      assert.match(await importFile(page, scratchFile(f.name, f.text)), f.said);
      const fight = async () => {
        await tab(page, 'scontro');
        return page.evaluate(() => ({
          round: Number(/round (\d+)$/.exec(document.querySelector('#scontro-titolo').textContent)[1]),
          combatants: document.querySelectorAll('#combattenti .combattente').length,
        }));
      };
      assert.deepEqual(await fight(), { round: f.round, combatants: f.combatants });
      await resultKept(page);
      await page.reload({ waitUntil: 'load' });
      await ready(page);
      assert.deepEqual(await fight(), { round: f.round, combatants: f.combatants });
      await tab(page, 'giornale');
      const first = await page.$eval('#risultati li', (l) => l.textContent);
      assert.match(first, new RegExp('^' + ((f.listed || 0) + 1) + "\\. Critico da impatto 'T'"));
      // The latest 500 of them, newest first, not the first screenful.
      const numbers = await page.$$eval('#risultati li', (ls) => ls.map((l) => Number(/^(\d+)\./.exec(l.textContent)?.[1])));
      const listed = Math.min((f.listed || 0) + 1, 500);
      assert.equal(numbers.length, listed);
      assert.equal(numbers.at(-1), (f.listed || 0) + 2 - listed);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // A file too big for the core's memory: the page says so, makes the
  // core again from what was kept, and goes on keeping results.
  test('tablet: un file di 190 MB: memoria insufficiente, e nulla di quello che era tenuto è perso', async () => {
    const page = await freshPage(browser, tablet);
    const errors = uncaught(page);
    await resultKept(page, '55');
    const keptBefore = await page.evaluate(() => Object.entries(localStorage).filter(([k]) => k.startsWith('zedul/giornale/')));
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zedul-file-'));
    scratches.push(folder);
    const file = path.join(folder, 'enorme.txt');
    const fd = fs.openSync(file, 'w');
    const block = new Journal().result(50).text().repeat(5000);
    for (let written = 0; written < 190e6; written += block.length) fs.writeSync(fd, block);
    fs.closeSync(fd);
    assert.match(await importFile(page, file), /^Il file non è stato aperto\. Memoria insufficiente\. /);
    const keptAfter = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
    for (const [k, v] of keptBefore) assert.equal(keptAfter[k], v, k);
    await resultKept(page, '70');
    assert.deepEqual(errors, []);
    await page.close();
  });

  // Journals that make the core fail as it opens them today, by a fault or
  // for the memory it would need: the page says so, the core is made again
  // from what was kept, and that and every result after stay kept.
  const hostile = [
    { what: "un annullamento senza modifiche da annullare", text: new Journal().entry('annulla', ['annulla: n.0']).text() },
    { what: 'uno scontro di 150 combattenti per 40.000 round', text: longFight(150, 40000).text() },
  ];
  for (const h of hostile) {
    test(`tablet: ${h.what}: nulla di quello che era tenuto è perso`, async () => {
      const page = await freshPage(browser, tablet);
      const errors = uncaught(page);
      await resultKept(page, '55');
      const keptBefore = await page.evaluate(() => Object.entries(localStorage).filter(([k]) => k.startsWith('zedul/giornale/')));
      const said = await importFile(page, scratchFile('ostile.txt', h.text));
      assert.notEqual(said, '');
      // What was kept is there as it was; a new result is kept as well.
      const keptAfter = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
      for (const [k, v] of keptBefore) assert.equal(keptAfter[k], v, k);
      await resultKept(page, '70');
      // The fight's keys work, on whichever game session is open.
      await tab(page, 'scontro');
      const round = () => page.$eval('#scontro-titolo', (e) => Number(/round (\d+)$/.exec(e.textContent)[1]));
      const was = await round();
      await tapOn(page, '#round');
      await page.waitForFunction((n) => document.querySelector('#scontro-titolo').textContent.endsWith('round ' + n), {}, was + 1);
      await page.reload({ waitUntil: 'load' });
      await ready(page);
      await resultKept(page, '80');
      assert.deepEqual(errors, []);
      await page.close();
    });

    test(`telefono: ${h.what}, tenuto nel browser, a ogni caricamento: la pagina funziona e non lo tocca`, async () => {
      const page = await freshPage(browser, phone);
      const errors = uncaught(page);
      const key = 'zedul/giornale/partita-2026-12-20.txt';
      await page.evaluate((k, text) => {
        localStorage.clear();
        localStorage.setItem(k, text);
      }, key, h.text);
      for (let load = 0; load < 2; load++) {
        await page.reload({ waitUntil: 'load' });
        await ready(page);
        await tab(page, 'critico');
        const before = await storedResults(page);
        await typedRoll(page, '70');
        assert.match((await shown(page)).parts[0].working, /^Tiro 70, /);
        // The line under the result tells the truth: kept, and in the
        // journal once it is on the screen, or said not kept.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
        const note = await keptNote(page);
        if (note === 'Tenuto nel giornale.') assert.equal(await storedResults(page), before + 1);
        else assert.match(note, /^Non tenuto nel giornale\. /);
        // The journal kept is as it was, or goes on after what it held.
        const now = await page.evaluate((k) => localStorage.getItem(k), key);
        assert.ok(now.startsWith(h.text), 'il giornale tenuto è cambiato');
      }
      // Export gives it, whether the core could open it or not.
      const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'zedul-scaricati-'));
      scratches.push(downloads);
      const got = await exportJournal(page, downloads);
      assert.deepEqual(got, ['partita-2026-12-20.txt']);
      await new Promise((r) => setTimeout(r, 200));
      assert.ok(fs.readFileSync(path.join(downloads, got[0]), 'utf8').startsWith(h.text));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
