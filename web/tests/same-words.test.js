// The page and the console programs give the same words for the same
// choices and dice: the name of each part of the result, its working, its
// row, its effects line and whose roll each was; and the journal keeps the
// result in the same lines, but for the box that only a console draws.
// Each case is played on the page at a phone's size, as a master would,
// and piped into the program that offers it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, phone } from './browser.js';
import { consoleResult, lastResult } from './console.js';
import { asBox, pick, shown, tab, tapText, typeInto, typedRoll } from './page.js';

// What the master does on the page, one step at a time: [what, ...its
// arguments]. 'tap' is a plain tap on an element (the sign of a field).
const act = { tab, pick, tapText, typeInto, typedRoll, tap: (page, selector) => page.tap(selector) };

const cases = [
  {
    name: "critico 'E' da impatto, tiro 95 (kelto)",
    program: 'kelto', answers: ['1', '1', 'e', '95', 'f'],
    steps: [['tab', 'critico'], ['pick', '#critico-tipo', 1], ['tapText', '#critico-gravita', "'E'"], ['typedRoll', '95']],
  },
  {
    name: "critico 'T' di punta, tiro 3, sotto la prima fascia (varno)",
    program: 'varno', answers: ['3', 't', '3', 'f'],
    steps: [['pick', '#critico-tipo', 3], ['tapText', '#critico-gravita', "'T'"], ['typedRoll', '3']],
  },
  {
    name: "presa 'E' con il critico da impatto che segue, ciascuno col suo tiro (drumo)",
    program: 'drumo', answers: ['5', 'e', '95', '40', 'f'],
    steps: [['pick', '#critico-tipo', 5], ['tapText', '#critico-gravita', "'E'"], ['typedRoll', '95'], ['typedRoll', '40']],
  },
  {
    name: 'colpo maldestro da mischia che chiama un critico su un compagno (kelto)',
    program: 'kelto', answers: ['2', '93', '50', 'f'],
    steps: [['tab', 'maldestro'], ['pick', '#maldestro-tabella', 1], ['typedRoll', '93'], ['typedRoll', '50']],
  },
  {
    name: 'colpo maldestro da tiro, codice 25 (kelto)',
    program: 'kelto', answers: ['3', '2', '95', 'f'],
    steps: [['tab', 'maldestro'], ['pick', '#maldestro-tabella', 2], ['pick', '#maldestro-codice', 25], ['typedRoll', '95']],
  },
  {
    name: 'manovra di movimento fallita, codice 1, tiro sotto la tabella (wendo)',
    program: 'wendo', answers: ['1', '10', 'f'],
    steps: [['tab', 'maldestro'], ['pick', '#maldestro-tabella', 3], ['pick', '#maldestro-codice', 1], ['typedRoll', '10']],
  },
  {
    name: 'incantesimo fallito, codice 4, tiro oltre la tabella (pelum)',
    program: 'pelum', answers: ['3', '4', '130', 'f'],
    steps: [['tab', 'maldestro'], ['pick', '#maldestro-tabella', 4], ['pick', '#maldestro-codice', 4], ['typedRoll', '130']],
  },
  {
    name: 'attacco magico ID con limite, cuoio rinforzato, +10, poi il critico da taglio (pelum)',
    program: 'pelum', answers: ['1', '2', '3', '10', '95', '2', '60', 'f'],
    steps: [
      ['tab', 'incantesimo'], ['tapText', '#incantesimo-famiglia', 'Attacco magico, tabelle ID (con limite)'],
      ['pick', '#incantesimo-limite', 1], ['pick', '#incantesimo-armatura', 3],
      ['typeInto', '#incantesimo-modificatore', '10'], ['typedRoll', '95'],
      ['tapText', '#risultato', 'Sì, critico da taglio'], ['typedRoll', '60'],
    ],
  },
  {
    name: 'attacco magico IR, nessuna armatura, -20, senza il critico (pelum)',
    program: 'pelum', answers: ['2', '5', '-20', '50', '6', 'f'],
    steps: [
      ['tab', 'incantesimo'], ['tapText', '#incantesimo-famiglia', 'Attacco magico, tabelle IR'],
      ['pick', '#incantesimo-armatura', 5], ['typeInto', '#incantesimo-modificatore', '20'],
      ['tap', '#pannello-incantesimo .segno'], ['typedRoll', '50'], ['tapText', '#risultato', 'No'],
    ],
  },
  {
    name: 'manovra statica, -5, tiro 77 (tasko)',
    program: 'tasko', answers: ['-5', '77', 'f'],
    steps: [['tab', 'manovra'], ['typeInto', '#manovra-modificatore', '-5'], ['typedRoll', '77']],
  },
];

// The lines of the last result the page's journal keeps, once the page
// says it is kept and the frame that shows it is drawn: the journal's
// file has it then.
async function keptOnPage(page) {
  await page.waitForFunction(() => document.querySelector('#risultato .tenuto')?.textContent === 'Tenuto nel giornale.');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  const files = await page.evaluate(() =>
    Object.entries(localStorage).filter(([k]) => k.startsWith('zedul/giornale/')).map(([, text]) => text));
  assert.equal(files.length, 1, 'una sola partita nel browser');
  return lastResult(files[0]);
}

describe('le stesse parole dei programmi della console', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser.close(); });

  for (const c of cases) {
    test(c.name, async () => {
      const page = await open(browser, phone);
      for (const [what, ...args] of c.steps) await act[what](page, ...args);
      const result = await shown(page);
      const kept = await keptOnPage(page);
      await page.close();
      const box = consoleResult(c.program, c.answers);
      assert.equal(result.error, '');
      assert.equal(result.question, '', 'la pagina chiede ancora: ' + result.question);
      assert.deepEqual(result.parts.map(asBox), box.parts.map((p) => ({ title: p.title, text: p.lines.join(' ') })));
      assert.deepEqual(result.under, box.under);
      assert.deepEqual(kept, box.kept.slice(0, box.kept.findIndex((l) => l.startsWith('┌'))));
    });
  }
});
