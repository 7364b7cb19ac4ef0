// The page and the console programs give the same words for the same
// choices and dice: the name of each part of the result, its working, its
// row, its effects line and whose roll each was. Each case is played on
// the page at a phone's size, as a master would, and piped into the
// program that offers it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, phone } from './browser.js';
import { consoleResult } from './console.js';
import { asBox, pick, shown, tab, tapText, typeInto, typedRoll } from './page.js';

const cases = [
  {
    name: "critico 'E' da impatto, tiro 95 (kelto)",
    program: 'kelto', answers: ['1', '1', 'e', '95', 'f'],
    async play(page) {
      await tab(page, 'critico');
      await pick(page, '#critico-tipo', 1);
      await tapText(page, '#critico-gravita', "'E'");
      await typedRoll(page, '95');
    },
  },
  {
    name: "critico 'T' di punta, tiro 3, sotto la prima fascia (varno)",
    program: 'varno', answers: ['3', 't', '3', 'f'],
    async play(page) {
      await pick(page, '#critico-tipo', 3);
      await tapText(page, '#critico-gravita', "'T'");
      await typedRoll(page, '3');
    },
  },
  {
    name: "presa 'E' con il critico da impatto che segue, ciascuno col suo tiro (drumo)",
    program: 'drumo', answers: ['5', 'e', '95', '40', 'f'],
    async play(page) {
      await pick(page, '#critico-tipo', 5);
      await tapText(page, '#critico-gravita', "'E'");
      await typedRoll(page, '95');
      await typedRoll(page, '40');
    },
  },
  {
    name: 'colpo maldestro da mischia che chiama un critico su un compagno (kelto)',
    program: 'kelto', answers: ['2', '93', '50', 'f'],
    async play(page) {
      await tab(page, 'maldestro');
      await pick(page, '#maldestro-tabella', 1);
      await typedRoll(page, '93');
      await typedRoll(page, '50');
    },
  },
  {
    name: 'colpo maldestro da tiro, codice 25 (kelto)',
    program: 'kelto', answers: ['3', '2', '95', 'f'],
    async play(page) {
      await tab(page, 'maldestro');
      await pick(page, '#maldestro-tabella', 2);
      await pick(page, '#maldestro-codice', 25);
      await typedRoll(page, '95');
    },
  },
  {
    name: 'manovra di movimento fallita, codice 1, tiro sotto la tabella (wendo)',
    program: 'wendo', answers: ['1', '10', 'f'],
    async play(page) {
      await tab(page, 'maldestro');
      await pick(page, '#maldestro-tabella', 3);
      await pick(page, '#maldestro-codice', 1);
      await typedRoll(page, '10');
    },
  },
  {
    name: 'incantesimo fallito, codice 4, tiro oltre la tabella (pelum)',
    program: 'pelum', answers: ['3', '4', '130', 'f'],
    async play(page) {
      await tab(page, 'maldestro');
      await pick(page, '#maldestro-tabella', 4);
      await pick(page, '#maldestro-codice', 4);
      await typedRoll(page, '130');
    },
  },
  {
    name: 'attacco magico ID con limite, cuoio rinforzato, +10, poi il critico da taglio (pelum)',
    program: 'pelum', answers: ['1', '2', '3', '10', '95', '2', '60', 'f'],
    async play(page) {
      await tab(page, 'incantesimo');
      await tapText(page, '#incantesimo-famiglia', 'Attacco magico, tabelle ID (con limite)');
      await pick(page, '#incantesimo-limite', 1);
      await pick(page, '#incantesimo-armatura', 3);
      await typeInto(page, '#incantesimo-modificatore', '10');
      await typedRoll(page, '95');
      await tapText(page, '#risultato', 'Sì, critico da taglio');
      await typedRoll(page, '60');
    },
  },
  {
    name: 'attacco magico IR, nessuna armatura, -20, senza il critico (pelum)',
    program: 'pelum', answers: ['2', '5', '-20', '50', '6', 'f'],
    async play(page) {
      await tab(page, 'incantesimo');
      await tapText(page, '#incantesimo-famiglia', 'Attacco magico, tabelle IR');
      await pick(page, '#incantesimo-armatura', 5);
      await typeInto(page, '#incantesimo-modificatore', '20');
      await page.tap('#pannello-incantesimo .segno');
      await typedRoll(page, '50');
      await tapText(page, '#risultato', 'No');
    },
  },
  {
    name: 'manovra statica, -5, tiro 77 (tasko)',
    program: 'tasko', answers: ['-5', '77', 'f'],
    async play(page) {
      await tab(page, 'manovra');
      await typeInto(page, '#manovra-modificatore', '-5');
      await typedRoll(page, '77');
    },
  },
];

describe('le stesse parole dei programmi della console', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser.close(); });

  for (const c of cases) {
    test(c.name, async () => {
      const page = await open(browser, phone);
      await c.play(page);
      const result = await shown(page);
      await page.close();
      const box = consoleResult(c.program, c.answers);
      assert.equal(result.error, '');
      assert.equal(result.question, '', 'la pagina chiede ancora: ' + result.question);
      assert.deepEqual(result.parts.map(asBox), box.parts.map((p) => ({ title: p.title, text: p.lines.join(' ') })));
      assert.deepEqual(result.under, box.under);
    });
  }
});
