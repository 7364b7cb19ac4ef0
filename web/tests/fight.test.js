// The fight and the journal on the page, played as a master would: a
// result's effects applied to a combatant (the row's condition asked, its
// chance rolled or typed), the next round, figures by hand, a combatant
// taken out, undo; the journal kept in the browser's storage, exported as
// a file that kelto reads as its own, and a file of kelto's opened on the
// page. What the page says is checked against what kelto says for the
// same choices and dice.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { freshPage, launch, open, phone, tablet } from './browser.js';
import { runProgram } from './console.js';
import { exportJournal, pick, tab, tapOn, tapText, typeInto, typedRoll, whoAttacks } from './page.js';
import { Journal } from './journals.js';

// A critical strike on a typed roll, as on the critical's tab.
async function critical(page, kind, letter, roll) {
  await tab(page, 'critico');
  await pick(page, '#critico-tipo', kind);
  await tapText(page, '#critico-gravita', `'${letter}'`);
  await typedRoll(page, roll);
}

// Applies the result on show: a new combatant by name, who attacks (not
// known unless given), then each question answered in turn (a choice by
// its words, a roll typed); what the page said it applied.
async function applyTo(page, name, answers = [], { attacker } = {}) {
  await tapOn(page, '#applica');
  await typeInto(page, '#nome-nuovo', name);
  await tapOn(page, '#usa-nome');
  await whoAttacks(page, attacker);
  await answer(page, answers);
  return said(page);
}

// The rest of the dialog of applying: each question answered in turn.
async function answer(page, answers) {
  for (const a of answers) {
    if (a.roll !== undefined) {
      await typeInto(page, '#tiro-effetto', a.roll);
      await tapOn(page, '#usa-effetto');
    } else if (a.attacker !== undefined || a.unknown) {
      await whoAttacks(page, a.attacker);
    } else {
      await tapText(page, '.applica', a.choice);
    }
  }
}

// What the dialog said it applied, once it has.
async function said(page) {
  await page.waitForSelector('#vai-scontro', { visible: true });
  return page.$$eval('.applica .detto', (ps) => ps.map((p) => p.textContent));
}

// The combatants on the fight's tab, in their order, as the cards show
// them: name, the figures under the table's heads, the states column
// (hit points spent, then each item) and whether it is on turn.
async function combatants(page) {
  await tab(page, 'scontro');
  return page.$$eval('#combattenti .combattente', (cards) => cards.map((c) => {
    const spent = c.querySelector('.finiti');
    const items = [...c.querySelectorAll('.voci li span')].map((s) => s.textContent);
    return { name: c.querySelector('h3').textContent.replace(/^\d+\. /, ''), turn: c.classList.contains('di-turno'),
      cells: [...c.querySelectorAll('.cifre dd')].map((d) => d.textContent),
      states: (spent ? [spent.textContent] : []).concat(items).join(', ') };
  }));
}

// A combatant entered on the fight's tab, with hit points and initiative
// where given; what the page said.
async function enter(page, name, hitPoints = '', initiative = '') {
  await tab(page, 'scontro');
  await typeInto(page, '#entra-nome', name);
  await typeInto(page, '#entra-pf', hitPoints);
  await typeInto(page, '#entra-iniziativa', initiative);
  await markMessages(page);
  await tapOn(page, '#entra');
  return saidAgain(page);
}

// The fight's messages marked, so that a wait can tell when they are drawn
// again (the same words may well come twice).
const markMessages = (page) => page.$eval('#scontro-messaggi', (m) => {
  for (const e of m.children) e.dataset.prima = '';
});
async function saidAgain(page) {
  await page.waitForFunction(() => {
    const m = document.querySelector('#scontro-messaggi');
    return m.firstElementChild !== null && m.firstElementChild.dataset.prima === undefined;
  });
  return fightMessage(page);
}

// A tap on a key of the fight's tab, or of a combatant's card (by its
// number from 1): what the page said after it.
async function fightKey(page, selector, n) {
  await markMessages(page);
  if (n === undefined) await tapOn(page, selector);
  else await tapOn(page, `#combattenti > li:nth-child(${n}) ${selector}`);
  return saidAgain(page);
}

// The hits of a blow on the combatant numbered n, by the one chosen
// ('' not said; left as the page offers it when by is not given).
async function blow(page, n, hits, by) {
  const card = `#combattenti > li:nth-child(${n})`;
  await typeInto(page, card + ' .colpi-pf', hits);
  // The list of who struck is there once the master opens it.
  if (by !== undefined) {
    await page.focus(card + ' .colpi-da');
    await page.select(card + ' .colpi-da', by);
  }
  return fightKey(page, '.colpisci', n);
}

const fightMessage = (page) => page.$eval('#scontro-messaggi', (e) => e.textContent.trim());

// kelto (or another program) with piped answers and a state folder of
// its own: its output.
const kelto = (stateHome, answers, program = 'kelto') => runProgram(program, answers, stateHome);

// The last table of kelto's fight screen, read back: each combatant's
// name, figures under the heads, states column (its further lines, under
// the column, joined) and whether it is on turn ('▶').
function keltoTable(out) {
  const lines = out.split('\n');
  const top = lines.findLastIndex((l) => l.includes('Scontro · round'));
  assert.ok(top >= 0, 'kelto non ha mostrato lo scontro:\n' + out);
  const rows = [];
  for (const l of lines.slice(top)) {
    if (l.includes("'n' round seguente")) break;
    const m = l.match(/^(.)\s*(\d+)\. (.{14})\s*(-?\d+(?:\/\d+)?)\s+(\S+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(\S+)\s*(.*)$/);
    const more = l.match(/^ {62}(.*\S)\s*$/);
    if (m) {
      rows.push({ name: m[3].trim(), turn: m[1] === '▶', cells: m.slice(4, 10), states: m[10].trim() });
    } else if (more && rows.length) {
      rows.at(-1).states += ' ' + more[1];
    }
  }
  return rows;
}

// A name as kelto's table cuts it to its 14 columns (these tests' names
// are one column a character).
const keltoName = (name) => ([...name].length > 14 ? [...name].slice(0, 11).join('') + '...' : name);

const saidLines = (out, start) => out.split('\n').map((l) => l.trim())
  .filter((l) => (typeof start === 'string' ? l.startsWith(start) : start.test(l)));
// What applying said: "Aldo: applicati +12 Pf · stordito 2 Rd."
const appliedLine = /^[^:]+: applicat[oi] /;

// What kelto's list of results says of each result's applications.
const keltoApplied = (out) => out.split('\n').map((l) => l.trim()).filter((l) => l.startsWith('→ '));

// Folders of the tests' own (state folders, downloads), removed at the end.
const scratches = [];
function scratch(prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  scratches.push(folder);
  return folder;
}
const stateHome = () => scratch('zedul-pagina-');

describe('lo scontro e il giornale', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => {
    await browser.close();
    for (const folder of scratches) fs.rmSync(folder, { recursive: true, force: true });
  });

  // Impact 'C' at 70 in kelto: +12 Pf, stunned 2 rounds, -40 to activity.
  test('telefono: effetti applicati a un nuovo combattente e round seguente, come in kelto', async () => {
    const page = await freshPage(browser, phone);
    await critical(page, 1, 'C', '70');
    const applied = await applyTo(page, 'Thorg');
    await tapOn(page, '#vai-scontro');
    await tapOn(page, '#round');
    await page.waitForFunction(() => document.querySelector('#scontro-titolo').textContent.endsWith('round 2'));
    const round = await fightMessage(page);
    const shown = await combatants(page);

    const home = stateHome();
    const out = kelto(home, ['1', '1', 'c', '70', 'a', 'Thorg', '1', '', 'c', 'n', '', 'f']);
    assert.deepEqual(applied, saidLines(out, appliedLine));
    assert.equal(round, saidLines(out, 'Round 2.')[0]);
    assert.deepEqual(shown, keltoTable(out));
    assert.equal(shown[0].cells[3], '1');
    await page.close();
  });

  // Two combatants with hit points and initiative, in the order of
  // action; a weapon's critical applied to one, by the other, both chosen
  // from the fight; the turn passed; an ordinary blow by the one on turn.
  // Every word and figure as kelto has them for the same keys.
  test('telefono: due combattenti con Pf e iniziativa, un critico con bersaglio e attaccante, i colpi, come in kelto', async () => {
    const page = await freshPage(browser, phone);
    const messages = [await enter(page, 'Aldo', '40', '12')];
    // Bruno by the keyboard alone: Enter goes on from field to field, and
    // enters him at the last; the name's field is then ready for another.
    await markMessages(page);
    await page.focus('#entra-nome');
    await page.keyboard.type('Bruno\n30\n18\n');
    messages.push(await saidAgain(page));
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id,
      ...['entra-nome', 'entra-pf', 'entra-iniziativa'].map((id) => document.getElementById(id).value)]),
    ['entra-nome', '', '', '']);
    let shown = await combatants(page);
    assert.deepEqual(shown.map((c) => [c.name, c.turn, c.cells]),
      [['Bruno', true, ['0/30', '30', '0', '0', '0', '18']], ['Aldo', false, ['0/40', '40', '0', '0', '0', '12']]]);

    await critical(page, 1, 'C', '70');
    await tapOn(page, '#applica');
    await tapText(page, '.applica', 'Aldo');
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent === 'Chi attacca:');
    assert.deepEqual(await page.$$eval('.applica .scelta button', (bs) => bs.map((b) => b.textContent)),
      ['Bruno, di turno', 'Non si sa', 'Bruno']);
    await whoAttacks(page, 'acting');
    const applied = await said(page);
    await tab(page, 'scontro');
    // Aldo, stunned, is passed over: the round comes, and Bruno acts again.
    messages.push(await fightKey(page, '#turno'));
    // The blow is of the one on turn unless another is chosen.
    assert.equal(await page.$eval('#combattenti > li:nth-child(2) .colpi-da', (s) => s.value), 'Bruno');
    // Opened, the list offers every other combatant, the one on turn still chosen.
    await page.focus('#combattenti > li:nth-child(2) .colpi-da');
    assert.deepEqual(await page.$eval('#combattenti > li:nth-child(2) .colpi-da',
      (s) => [s.value, [...s.options].map((o) => o.textContent)]), ['Bruno', ['da: non si sa', 'da Bruno']]);
    messages.push(await blow(page, 2, '5'));
    shown = await combatants(page);
    assert.deepEqual(shown.map((c) => [c.name, c.turn, c.cells]),
      [['Bruno', true, ['0/30', '30', '0', '0', '0', '18']], ['Aldo', false, ['17/40', '23', '0', '1', '-40', '12']]]);

    const out = kelto(stateHome(), ['1', '1', 'c', '70', 'c', 'i', 'Aldo', '40', '12', '', 'i', 'Bruno', '30', '18', '', '',
      'a', '2', '1', '', 'c', 'o', 'd', '2', '5', '', 'f']);
    assert.deepEqual(applied, saidLines(out, appliedLine));
    const passed = ["Aldo perde l'azione (stordito 2 Rd).", 'Round 2. Aldo: stordito ancora 1 Rd.', 'Di turno: Bruno.'];
    assert.deepEqual(messages, ['Aldo: 40 Pf, iniziativa 12.', 'Bruno: 30 Pf, iniziativa 18.', passed.join(' '),
      'Aldo: +5 Pf (da Bruno).']);
    for (const m of [...messages.filter((m) => m !== passed.join(' ')), ...passed]) {
      assert.ok(saidLines(out, m).length > 0, m + '\n' + out);
    }
    assert.deepEqual(shown, keltoTable(out));
    await page.close();
  });

  // The weapon that sticks in the attacker is a reminder of two rounds:
  // on the card with its rounds, one less at the next round, gone at the
  // second. The mark of the turn goes down the order of action, past the
  // dead, and back to the first at the next round.
  test('telefono: un promemoria di due round dato a chi agisce dura le sue due azioni seguenti; il turno passa per le iniziative, come in kelto', async () => {
    const page = await freshPage(browser, phone);
    await tab(page, 'scontro');
    assert.equal(await page.$eval('#combattenti .aiuto', (li) => li.textContent),
      'Nessun combattente: aggiungine uno con «Inserisci» qui sotto, o con «Applica gli effetti» sotto un risultato.');
    await enter(page, 'Aldo', '40', '12');
    await enter(page, 'Bruno', '30', '18');
    await critical(page, 2, 'C', '90');
    await applyTo(page, 'Zeth', [{ roll: '10' }], { attacker: 'Bruno' });
    const look = async () => (await combatants(page)).map((c) => [c.name, c.turn, c.states]);
    assert.deepEqual(await look(),
      [['Bruno', true, 'arma conficcata per 2 Rd'], ['Aldo', false, ''], ['Zeth', false, 'morto']]);
    const messages = [await fightKey(page, '#turno')];
    assert.deepEqual(await look(),
      [['Bruno', false, 'arma conficcata per 2 Rd'], ['Aldo', true, ''], ['Zeth', false, 'morto']]);
    messages.push(await fightKey(page, '#turno'));
    assert.match(await page.$eval('#scontro-titolo', (e) => e.textContent), /round 2$/);
    // Given during Bruno's own action, it waits for his next.
    assert.deepEqual(await look(),
      [['Bruno', true, 'arma conficcata per 2 Rd'], ['Aldo', false, ''], ['Zeth', false, 'morto']]);
    messages.push(await fightKey(page, '#round'));
    assert.deepEqual(await look(),
      [['Bruno', true, 'arma conficcata per 1 Rd'], ['Aldo', false, ''], ['Zeth', false, 'morto']]);
    messages.push(await fightKey(page, '#turno'));
    assert.deepEqual(await look(), [['Bruno', false, ''], ['Aldo', true, ''], ['Zeth', false, 'morto']]);
    assert.deepEqual(messages, ['Di turno: Aldo.', 'Round 2. Nessun cambiamento. Di turno: Bruno.',
      'Round 3. Nessun cambiamento. Di turno: Bruno.', 'Bruno: finisce «arma conficcata». Di turno: Aldo.']);

    const out = kelto(stateHome(), ['1', '2', 'c', '90', 'c', 'i', 'Aldo', '40', '12', '', 'i', 'Bruno', '30', '18', '', '',
      'a', '3', 'Zeth', '1', '10', '', 'c', 'o', 'o', 'n', 'o', '', 'f']);
    assert.deepEqual(saidLines(out, 'Round ').slice(-2), [messages[1].replace(/ Di turno.*/, ''), messages[2].replace(/ Di turno.*/, '')]);
    assert.deepEqual(await combatants(page), keltoTable(out));
    await page.close();
  });

  // The stun that B gives A after A acted takes A's next actions: the turn
  // passes over A, says why, and counts A's stun down, as in zolti.
  test('telefono: uno stordimento dato a chi ha già agito gli toglie le azioni seguenti, come in zolti', async () => {
    const page = await freshPage(browser, phone);
    await tab(page, 'scontro');
    await enter(page, 'A', '40', '20');
    await enter(page, 'B', '40', '10');
    const messages = [await fightKey(page, '#turno')];
    await critical(page, 1, 'C', '70');
    await applyTo(page, 'A', [], { attacker: 'B' });
    const look = async () => (await combatants(page)).map((c) => [c.name, c.turn, c.cells[3]]);
    assert.deepEqual(await look(), [['A', false, '2'], ['B', true, '0']]);
    for (let i = 0; i < 3; ++i) messages.push(await fightKey(page, '#turno'));
    assert.deepEqual(messages, ['Di turno: B.',
      "Round 2. A perde l'azione (stordito 2 Rd): stordito ancora 1 Rd. Di turno: B.",
      "Round 3. A perde l'azione (stordito 1 Rd): stordimento finito. Di turno: B.",
      'Round 4. Nessun cambiamento. Di turno: A.']);
    assert.deepEqual(await look(), [['A', true, '0'], ['B', false, '0']]);
    await page.close();
  });

  // Every kind of change undone one at a time, back to the start: after
  // each undo the fight is the one before that change, the mark of the
  // turn included; an application taken back is marked so in the list.
  test('telefono: annulla passo per passo ogni modifica', async () => {
    const page = await freshPage(browser, phone);
    const before = [];
    const step = async (change) => {
      before.push(await combatants(page));
      await change();
    };
    await step(() => enter(page, 'Aldo', '40', '12'));
    await step(() => enter(page, 'Bruno', '30', '18'));
    await step(async () => {
      await critical(page, 1, 'C', '70');
      await tapOn(page, '#applica');
      await tapText(page, '.applica', 'Aldo');
      await whoAttacks(page, 'Bruno');
      await said(page);
    });
    await step(() => blow(page, 1, '5', 'Aldo'));
    await step(async () => {
      await tapOn(page, '#combattenti > li:nth-child(2) .modifica');
      await tapText(page, '#combattenti .cambi', 'Tutto');
      await typeInto(page, '#combattenti .mano > div:nth-of-type(5) input', '3');
      await tapText(page, '#combattenti .mano', 'a terra');
      await markMessages(page);
      await tapText(page, '#combattenti .mano', 'Salva');
      await saidAgain(page);
    });
    assert.equal((await combatants(page))[1].states, 'a terra, muore tra 3 Rd');
    await step(async () => {
      assert.equal(await fightKey(page, '.leva', 2), 'Aldo: tolto «a terra».');
    });
    // Aldo, stunned, is passed over: the turn brings round 2, then round 3.
    await step(() => fightKey(page, '#turno'));
    await step(() => fightKey(page, '#round'));
    assert.deepEqual((await combatants(page)).map((c) => [c.name, c.turn, c.states]),
      [['Bruno', true, ''], ['Aldo', false, 'muore tra 1 Rd']]);
    while (before.length) {
      const told = await fightKey(page, '#annulla');
      assert.match(told, /^Annullata la modifica n\. \d+ /);
      assert.deepEqual(await combatants(page), before.pop(), told);
    }
    assert.equal(await fightKey(page, '#annulla'), 'Non c\'è altro da annullare: la partita è al suo inizio.');
    await tab(page, 'giornale');
    assert.deepEqual(await page.$$eval('#risultati .applicati', (ps) => ps.map((p) => p.textContent)),
      ['→ Aldo (da Bruno), annullato']);
    await page.close();
  });

  test('telefono: un taglio che uccide l\'orco e conficca l\'arma di Aldo è una modifica sola, annullata in una volta; una presa che si libera lo dice e non lo tiene', async () => {
    const page = await freshPage(browser, phone);
    await critical(page, 2, 'C', '90');
    const applied = await applyTo(page, 'Orco', [{ roll: '10' }], { attacker: 'Aldo' });
    assert.deepEqual(applied.slice(-2), ['Orco: applicato morto.', 'Aldo: applicato arma conficcata per 2 Rd.']);
    await tapOn(page, '#vai-scontro');
    assert.deepEqual((await combatants(page)).map((c) => [c.name, c.states]),
      [['Orco', 'morto'], ['Aldo', 'arma conficcata per 2 Rd']]);
    assert.match(await fightKey(page, '#annulla'), /^Annullata la modifica n\. \d+ \(effetti, pagina\)\.$/);
    assert.deepEqual(await combatants(page), []);
    await tab(page, 'giornale');
    assert.deepEqual(await page.$$eval('#risultati .applicati', (ps) => ps.map((p) => p.textContent)),
      ['→ Orco (da Aldo), annullato · → Aldo, annullato']);
    // A row's event is said and listed, never kept on the combatant.
    await critical(page, 5, 'C', '40');
    assert.deepEqual(await applyTo(page, 'Aldo'),
      ['Aldo: applicato stordito 1 Rd.', 'Aldo: si libera dalla presa (accade ora: non resta fra gli stati).']);
    await tapOn(page, '#vai-scontro');
    assert.deepEqual((await combatants(page)).map((c) => [c.name, c.states]), [['Aldo', '']]);
    await tab(page, 'giornale');
    assert.equal(await page.$eval('#risultati .applicati', (p) => p.textContent), '→ Aldo: si libera dalla presa');
    await page.close();
  });

  test('telefono: una nota di due round, un troll che rigenera 3 Pf/Rd, mai sotto lo zero; annulla toglie la nota', async () => {
    const page = await freshPage(browser, phone);
    await enter(page, 'Troll', '80', '20');
    await blow(page, 1, '5', '');
    await tapOn(page, '#combattenti > li:nth-child(1) .nota');
    await typeInto(page, '#combattenti .nota-parole', '  addormentato ');
    await typeInto(page, '#combattenti .nota-rd', '2');
    await markMessages(page);
    await tapOn(page, '#combattenti .nota-si');
    assert.equal(await saidAgain(page), 'Troll: nota «addormentato per 2 Rd».');
    assert.equal((await combatants(page))[0].states, 'addormentato per 2 Rd');
    await tapOn(page, '#combattenti > li:nth-child(1) .modifica');
    await tapText(page, '#combattenti .cambi', 'Tutto');
    await typeInto(page, '#combattenti .mano > div:nth-of-type(2) input', '-3');
    await markMessages(page);
    await tapText(page, '#combattenti .mano', 'Salva');
    await saidAgain(page);
    assert.equal(await fightKey(page, '#round'), 'Round 2. Troll: -3 Pf (rigenera). Di turno: Troll.');
    // The note came during the troll's own action: it takes its next two.
    assert.equal(await fightKey(page, '#round'), 'Round 3. Troll: -2 Pf (rigenera). Di turno: Troll.');
    assert.equal(await fightKey(page, '#round'), 'Round 4. Troll: finisce «addormentato». Di turno: Troll.');
    assert.equal((await combatants(page))[0].cells[0], '0/80');
    await fightKey(page, '#annulla');
    await fightKey(page, '#annulla');
    await fightKey(page, '#annulla');
    await fightKey(page, '#annulla');
    assert.equal((await combatants(page))[0].states, 'addormentato per 2 Rd');
    assert.match(await fightKey(page, '#annulla'), /^Annullata la modifica n\. \d+ \(effetti, pagina\)\.$/);
    assert.equal((await combatants(page))[0].states, '');
    await page.close();
  });

  test('telefono: la condizione della riga chiesta, il tiro della probabilità scritto, come in kelto', async () => {
    const page = await freshPage(browser, phone);
    // Slash 'C' at 90: dead, and by 25% the attacker's weapon sticks, a
    // reminder of two rounds on the attacker named.
    await critical(page, 2, 'C', '90');
    const applied = await applyTo(page, 'Zeth', [{ roll: '10' }], { attacker: 'Orm' });
    const home = stateHome();
    const out = kelto(home, ['1', '2', 'c', '90', 'a', 'Zeth', '2', 'Orm', '10', '', 'c', '', 'f']);
    assert.deepEqual(applied, saidLines(out, 'Tiro 10').concat(saidLines(out, appliedLine)));
    assert.deepEqual(applied.slice(1), ['Zeth: applicato morto.', 'Orm: applicato arma conficcata per 2 Rd.']);
    assert.deepEqual(await combatants(page), keltoTable(out));

    // Spell attack with its slash critical on a bare leg: the row asks.
    await tab(page, 'incantesimo');
    await tapText(page, '#incantesimo-famiglia', (await page.$eval('#incantesimo-famiglia label:last-of-type', (l) => l.textContent)));
    await pick(page, '#incantesimo-armatura', 5);
    await typedRoll(page, '95');
    await tapText(page, '#risultato', 'Sì, critico da taglio');
    await typedRoll(page, '30');
    await tapOn(page, '#applica');
    const question = await page.$eval('.applica .etichetta', (e) => e.textContent);
    assert.equal(question, 'Il bersaglio:');
    const offered = await page.$$eval('.applica .scelta button', (bs) => bs.map((b) => b.textContent));
    assert.deepEqual(offered, ['Zeth', 'Orm']);
    await typeInto(page, '#nome-nuovo', 'Ugo');
    await tapOn(page, '#usa-nome');
    // Orm struck last: one tap names him again.
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent === 'Chi attacca:');
    assert.deepEqual(await page.$$eval('.applica .scelta button', (bs) => bs.map((b) => b.textContent)),
      ['Ancora Orm', 'Non si sa', 'Zeth', 'Orm']);
    await whoAttacks(page, 'again');
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent.startsWith('Ugo ha la gamba'));
    await tapText(page, '.applica', 'No');
    const legs = await said(page);
    const spell = kelto(stateHome(), ['2', '5', '0', '95', '2', '30', 'a', 'Ugo', '1', 'n', '', 'f'], 'pelum');
    assert.deepEqual(legs, saidLines(spell, appliedLine));
    assert.equal(legs.length, 1);
    await page.close();
  });

  test('tablet: a mano, togli e annulla; un nome non valido è rifiutato', async () => {
    const page = await freshPage(browser, tablet);
    await critical(page, 1, 'C', '70');
    await applyTo(page, 'Thorg');
    await critical(page, 1, 'C', '70');
    await tapOn(page, '#applica');
    await page.$eval('#nome-nuovo', (e) => e.removeAttribute('maxlength'));
    await typeInto(page, '#nome-nuovo', 'x'.repeat(41));
    await tapOn(page, '#usa-nome');
    assert.match(await page.$eval('.applica .errore', (e) => e.textContent), /Nome non valido: da 1 a 40 caratteri/);
    await tapText(page, '.applica', 'Thorg');
    await whoAttacks(page);
    await said(page);
    assert.equal((await combatants(page))[0].cells[0], '24');

    await tapOn(page, '#combattenti .modifica');

    await tapText(page, '#combattenti .cambi', 'Tutto');
    await typeInto(page, '#combattenti .mano input[type="text"]', '3');
    await tapText(page, '#combattenti .mano', 'a terra');
    await tapText(page, '#combattenti .mano', 'Salva');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.includes('valori cambiati a mano'));
    let shown = await combatants(page);
    assert.deepEqual(shown[0].cells, ['3', '?', '0', '4', '-80', '-']);
    assert.equal(shown[0].states, 'a terra');

    await tapOn(page, '#annulla');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.startsWith('Annullata la modifica'));
    assert.match(await fightMessage(page), /^Annullata la modifica n\. \d+ \(a mano, pagina\)\.$/);
    assert.equal((await combatants(page))[0].cells[0], '24');

    // "Togli" asks first, on the card: "Annulla" leaves the fight as it is.
    const kept = await combatants(page);
    await tapOn(page, '#combattenti .togli');
    assert.equal(await page.$eval('#combattenti .domanda .etichetta', (e) => e.textContent), 'Togli Thorg dallo scontro?');
    assert.equal(await page.evaluate(() => document.activeElement.className), 'togli-si');
    await tapOn(page, '#combattenti .togli-no');
    assert.equal(await page.$('#combattenti .domanda'), null);
    assert.equal(await page.evaluate(() => document.activeElement.className), 'togli');
    assert.deepEqual(await combatants(page), kept);
    assert.doesNotMatch(await fightMessage(page), /tolto dallo scontro/);

    await tapOn(page, '#combattenti .togli');
    await tapOn(page, '#combattenti .togli-si');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.includes('tolto dallo scontro'));
    shown = await combatants(page);
    assert.deepEqual(shown, []);

    // Undo brings the combatant back as it was.
    await tapOn(page, '#annulla');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.startsWith('Annullata la modifica'));
    assert.deepEqual(await combatants(page), kept);
    await page.close();
  });

  // Each figure by hand takes a change as kelto's "m" does: "+7" adds to
  // the hits, "=-20" makes the penalty -20, an empty field keeps its
  // figure; a change past a figure's range is refused with the range.
  // The hit points and the initiative come after the states, with the
  // console's questions.
  test('telefono: a mano «+7» aggiunge ai Pf e «=-20» fa la penalità, come in kelto; fuori dai limiti è rifiutato', async () => {
    const page = await freshPage(browser, phone);
    await critical(page, 1, 'C', '70');
    await applyTo(page, 'Thorg');
    await tapOn(page, '#vai-scontro');
    const field = (k) => `#combattenti .mano > div:nth-of-type(${k + 1}) input`;

    await tapOn(page, '#combattenti .modifica');

    await tapText(page, '#combattenti .cambi', 'Tutto');
    const labels = await page.$$eval('#combattenti .mano > div > label', (ls) => ls.map((l) => l.textContent));
    assert.deepEqual(labels, ['Pf subiti (ora 12; +N, -N o N)', 'Pf per round (meno di 0: rigenera; ora 0; +N, -N o N)',
      'Round di stordimento (ora 2; +N, -N o N)', 'Penalità (ora -40; +N, -N o =N)', 'Muore tra quanti Rd (0: no; ora 0; +N, -N o N)',
      'Punti ferita (ora ignoti; Invio: invariati, 0: ignoti)', 'Iniziativa (ora nessuna; Invio: invariata, -: nessuna)',
      'Armatura (ora ignota; Invio: invariata, -: ignota)', 'Livello (ora ignoto; Invio: invariato, -: ignoto)',
      'Bonus resistenza (ora ignoto; Invio: invariato, -: ignoto)']);
    await typeInto(page, field(2), '-3');
    await tapText(page, '#combattenti .mano', 'Salva');
    await page.waitForSelector('#scontro-messaggi .errore');
    assert.equal(await page.$eval('#scontro-messaggi .errore', (e) => e.textContent),
      'Round di stordimento. Fuori dai limiti: da 0 a 999, non -1.');
    assert.equal((await combatants(page))[0].cells[3], '2');

    await tapOn(page, '#combattenti .modifica');

    await tapText(page, '#combattenti .cambi', 'Tutto');
    await typeInto(page, field(5), '+7');
    await tapText(page, '#combattenti .mano', 'Salva');
    await page.waitForSelector('#scontro-messaggi .errore');
    assert.equal(await page.$eval('#scontro-messaggi .errore', (e) => e.textContent),
      'Punti ferita: un numero da 1 a 9999, 0 se ignoti.');

    await tapOn(page, '#combattenti .modifica');
    await tapText(page, '#combattenti .cambi', 'Armatura');
    await typeInto(page, field(7), '6');
    await tapText(page, '#combattenti .mano', 'Salva');
    await page.waitForSelector('#scontro-messaggi .errore');
    assert.equal(await page.$eval('#scontro-messaggi .errore', (e) => e.textContent),
      'Armatura: un numero da 1 a 5, - se ignota.');

    await tapOn(page, '#combattenti .modifica');

    await tapText(page, '#combattenti .cambi', 'Tutto');
    await typeInto(page, field(0), '+7');
    await typeInto(page, field(3), '=-20');
    await typeInto(page, field(5), '40');
    await typeInto(page, field(7), '2');
    await typeInto(page, field(9), '-5');
    await tapText(page, '#combattenti .mano', 'Salva');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.includes('valori cambiati a mano'));
    assert.equal(await page.$eval('#combattenti p.profilo', (p) => p.textContent), 'armatura 2 · bonus resistenza -5');
    const shown = await combatants(page);
    const out = kelto(stateHome(), ['1', '1', 'c', '70', 'a', 'Thorg', '1', '', 'c', 'm', '1', '9', '4', '+7', '', '', '=-20', '', '',
      '40', '', '', '', '', '', 'f']);
    assert.deepEqual(shown, keltoTable(out));
    assert.deepEqual(shown[0].cells, ['19/40', '21', '0', '2', '-20', '-']);
    await page.close();
  });

  // Taps and keys as the master gives them, counted: a tap on a key (or
  // on the key with these words inside a container), keys typed into
  // the field that has the focus ("\n" is Enter).
  function counting(page) {
    const c = {
      n: 0,
      tap: async (selector, text) => {
        c.n++;
        await (text === undefined ? tapOn(page, selector) : tapText(page, selector, text));
      },
      keys: async (text) => {
        c.n += [...text].length;
        await page.keyboard.type(text);
      },
    };
    return c;
  }

  const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);

  // "Modifica" first asks what to change, as kelto's "m" does, then that
  // one alone: a figure in five taps and keys, the states kept; the
  // states alone, the figures kept.
  test('telefono: «Modifica» chiede che cosa cambi, poi quello solo; una figura in cinque tocchi e tasti, come in kelto', async () => {
    const page = await freshPage(browser, phone);
    await enter(page, 'Aldo', '40', '12');
    await enter(page, 'Bruno', '30', '18');
    const bruno = '#combattenti > li:nth-child(1)';
    await tapOn(page, bruno + ' .modifica');
    assert.deepEqual(await page.$$eval(bruno + ' .cambi button', (bs) => bs.map((b) => b.textContent)),
      ['Pf subiti', 'Pf per round', 'Round di stordimento', 'Penalità', 'Muore tra quanti Rd', 'Stati', 'Punti ferita',
        'Iniziativa', 'Armatura', 'Livello', 'Bonus resistenza', 'Tutto', 'Lascia com\'è']);
    assert.equal(await focused(page), 'Pf subiti');
    await tapText(page, bruno + ' .cambi', 'Lascia com\'è');
    assert.equal(await page.$('#combattenti .cambi'), null);
    assert.equal(await page.evaluate(() => document.activeElement.className), 'modifica');

    await tapOn(page, bruno + ' .modifica');
    await tapText(page, bruno + ' .cambi', 'Stati');
    const seen = (selector) => page.$$eval(selector, (es) => es.filter((e) => e.offsetParent).map((e) => e.textContent));
    // The states alone: no figure's field nor its rule.
    const ticks = await seen(bruno + ' .spunte label');
    assert.ok(ticks.includes('a terra'), ticks.join());
    assert.deepEqual(await seen(`${bruno} .mano label, ${bruno} .mano legend, ${bruno} .mano .regola`), ['Stati', ...ticks]);
    const number = 1 + ticks.indexOf('a terra');
    await tapText(page, bruno + ' .mano', 'a terra');
    await markMessages(page);
    await tapText(page, bruno + ' .mano', 'Salva');
    assert.equal(await saidAgain(page), 'Bruno: valori cambiati a mano.');

    const c = counting(page);
    await c.tap(bruno + ' .modifica');
    await c.tap(bruno + ' .cambi', 'Round di stordimento');
    assert.deepEqual(await seen(bruno + ' .mano label'), ['Round di stordimento (ora 0; +N, -N o N)']);
    await markMessages(page);
    await c.keys('15\n');
    assert.equal(await saidAgain(page), 'Bruno: valori cambiati a mano.');
    assert.equal(c.n, 5);
    assert.equal(await page.evaluate(() => document.activeElement.className), 'modifica');

    await tapOn(page, '#combattenti > li:nth-child(2) .modifica');
    await tapText(page, '#combattenti > li:nth-child(2) .cambi', 'Punti ferita');
    await markMessages(page);
    await page.keyboard.type('45\n');
    await saidAgain(page);
    const shown = await combatants(page);
    assert.deepEqual(shown.map((k) => [k.name, k.cells, k.states]),
      [['Bruno', ['0/30', '30', '0', '15', '0', '18'], 'a terra'], ['Aldo', ['0/45', '45', '0', '0', '0', '12'], '']]);

    const out = kelto(stateHome(), ['1', '1', 'c', '70', 'c', 'i', 'Aldo', '40', '12', '', 'i', 'Bruno', '30', '18', '',
      'm', '1', '6', String(number), 'm', '1', '3', '15', 'm', '2', '7', '45', '', 'f']);
    assert.deepEqual(shown, keltoTable(out));
    await page.close();
  });

  // Every combatant's initiative for the round on one panel, in the order
  // of action, as kelto's "e" asks them: one tap opens it, a figure and
  // Enter each, Enter alone keeps it, the last Enter writes them; one
  // change a combatant, undone one at a time. A figure refused changes
  // nothing and leaves what was typed.
  // The turn given to one chosen, out of the order, by its card's key;
  // the card on turn has none.
  test('telefono: «Turno» su una scheda dà il turno a quel combattente', async () => {
    const page = await freshPage(browser, phone);
    await enter(page, 'Aldo', '40', '12');
    await enter(page, 'Bruno', '30', '18');
    assert.deepEqual((await combatants(page)).map((k) => [k.name, k.turn]), [['Bruno', true], ['Aldo', false]]);
    assert.equal(await page.$('#combattenti > li:nth-child(1) .dai-turno'), null);
    await markMessages(page);
    await tapOn(page, '#combattenti > li:nth-child(2) .dai-turno');
    assert.equal(await saidAgain(page), 'Di turno: Aldo.');
    assert.deepEqual((await combatants(page)).map((k) => [k.name, k.turn]), [['Bruno', false], ['Aldo', true]]);
    await page.close();
  });

  for (const [size, viewport] of [['telefono', phone], ['tablet', tablet]]) {
    test(size + ': le iniziative del round in un pannello, tre tasti al più per combattente, come in kelto', async () => {
      const page = await freshPage(browser, viewport);
      await enter(page, 'Aldo', '40', '12');
      await enter(page, 'Bruno', '30', '18');
      await enter(page, 'Orco', '20', '5');
      await fightKey(page, '#round');

      const c = counting(page);
      await c.tap('#iniziative');
      assert.equal(await page.$eval('#iniziative-modulo h3', (h) => h.textContent), 'Iniziative · round 2');
      assert.deepEqual(await page.$$eval('#iniziative-modulo label', (ls) => ls.map((l) => l.textContent)),
        ['Bruno (ora 18)', 'Aldo (ora 12)', 'Orco (ora 5)']);
      assert.equal(await focused(page), 'iniziativa-0');
      await markMessages(page);
      await c.keys('7\n\n20\n');
      const told = await saidAgain(page);
      assert.equal(told, 'Iniziative: Bruno 7, Orco 20.');
      assert.ok(c.n <= 1 + 3 * 3, c.n + ' tocchi e tasti');
      assert.equal(await page.$('#iniziative-modulo'), null);
      assert.equal(await focused(page), 'iniziative');
      const shown = await combatants(page);
      assert.deepEqual(shown.map((k) => [k.name, k.cells[5]]), [['Orco', '20'], ['Aldo', '12'], ['Bruno', '7']]);

      const answers = ['1', '1', 'c', '70', 'c', 'i', 'Aldo', '40', '12', '', 'i', 'Bruno', '30', '18', '', 'i', 'Orco', '20', '5', '',
        'n', 'e', '7', '', '20'];
      let out = kelto(stateHome(), answers.concat(['', 'f']));
      assert.deepEqual(saidLines(out, 'Iniziative:'), [told]);
      assert.deepEqual(shown, keltoTable(out));
      // Undo takes them all back, as in kelto.
      await fightKey(page, '#annulla');
      out = kelto(stateHome(), answers.concat(['u', '', 'f']));
      assert.deepEqual(await combatants(page), keltoTable(out));
      assert.deepEqual((await combatants(page)).map((k) => k.cells[5]), ['18', '12', '5']);

      const before = await combatants(page);
      await tapOn(page, '#iniziative');
      await page.keyboard.type('x\n-\n\n');
      await page.waitForSelector('#scontro-messaggi .errore');
      assert.match(await page.$eval('#scontro-messaggi .errore', (e) => e.textContent), /^Bruno\. Iniziativa: /);
      assert.deepEqual(await page.$$eval('#iniziative-modulo input', (is) => is.map((i) => i.value)), ['x', '-', '']);
      assert.deepEqual(await combatants(page), before);
      await tapText(page, '#iniziative-modulo', 'Lascia com\'è');
      assert.equal(await page.$('#iniziative-modulo'), null);
      assert.equal(await focused(page), 'iniziative');
      await tapOn(page, '#iniziative');
      await markMessages(page);
      await page.keyboard.type('\n\n\n');
      assert.equal(await saidAgain(page), 'Iniziative invariate.');
      await page.close();
    });
  }

  // A name goes to the core whole, as typed: one with a NUL, a control
  // character or a character that turns the text's direction is refused
  // as the programs refuse it, never cut or taken as it is.
  test('telefono: i nomi con caratteri di controllo o che girano la direzione del testo sono rifiutati', async () => {
    const page = await freshPage(browser, phone);
    await critical(page, 1, 'C', '70');
    await tapOn(page, '#applica');
    for (const name of ['a\u0000b', 'a\u0007b', 'Thorg\u001b[31m', '\u202EgrohT', 'a\u202Ab', 'Thorg\u2066', 'a\u2069b']) {
      await page.$eval('.applica .errore', (e) => e.remove()).catch(() => {});
      await page.$eval('#nome-nuovo', (e, v) => { e.value = v; }, name);
      await tapOn(page, '#usa-nome');
      await page.waitForSelector('.applica .errore');
      assert.equal(await page.$eval('.applica .errore', (e) => e.textContent), 'Nome non valido: da 1 a 40 caratteri.',
        JSON.stringify(name));
    }
    await page.$eval('#nome-nuovo', (e, v) => { e.value = v; }, 'Ærin dell\'Ébano');
    await tapOn(page, '#usa-nome');
    await whoAttacks(page);
    await page.waitForSelector('#vai-scontro', { visible: true });
    assert.deepEqual((await combatants(page)).map((c) => c.name), ['Ærin dell\'Ébano']);
    await page.close();
  });

  test('telefono: un nome con gli accenti scritti a parte conta i caratteri come i programmi', async () => {
    const page = await freshPage(browser, phone);
    await critical(page, 1, 'C', '70');
    await tapOn(page, '#applica');
    const apart = 'e\u0301'.repeat(30);
    await typeInto(page, '#nome-nuovo', apart);
    assert.equal(await page.$eval('#nome-nuovo', (e) => e.value), apart);
    await tapOn(page, '#usa-nome');
    await whoAttacks(page);
    await page.waitForSelector('#vai-scontro', { visible: true });
    assert.deepEqual((await combatants(page)).map((c) => c.name), [apart]);
    await page.close();
  });

  test('chiusa la pagina nulla è perso; l\'elenco dei risultati e una partita nuova', async () => {
    let page = await freshPage(browser, phone);
    await critical(page, 1, 'C', '70');
    // Said kept, and in the journal's file in the browser's storage once
    // the frame that shows it is drawn.
    await page.waitForFunction(() => document.querySelector('#risultato .tenuto')?.textContent === 'Tenuto nel giornale.');
    await page.waitForFunction(() => Object.entries(localStorage)
      .some(([k, v]) => k.startsWith('zedul/giornale/') && / · risultato · /.test(v)));
    const stored = await page.evaluate(() => Object.entries(localStorage).filter(([k]) => k.startsWith('zedul/giornale/')));
    assert.equal(stored.length, 1);
    assert.match(stored[0][1], /· pagina · .* · risultato · /);
    await applyTo(page, 'Thorg');
    const before = await combatants(page);
    await page.close();

    page = await open(browser, phone);
    assert.deepEqual(await combatants(page), before);
    await tab(page, 'giornale');
    const results = await page.$$eval('#risultati li', (ls) => ls.map((l) => l.textContent));
    assert.equal(results.length, 1);
    assert.match(results[0], /Critico da impatto 'C'/);

    await tab(page, 'scontro');
    await tapOn(page, '#nuova');
    await tapOn(page, '#nuova-si');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.startsWith('Nuova partita'));
    assert.deepEqual(await combatants(page), []);
    const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('zedul/giornale/')).length);
    assert.equal(kept, 2, 'il giornale della partita di prima resta nel browser');
    await page.close();
  });

  // The journal exported and read by kelto gives the same fight: hit
  // points, initiatives, the turn, a reminder, and in the list of results
  // to whom each result was applied and by whom.
  test('telefono: il giornale esportato è letto da kelto come il suo', async () => {
    const page = await freshPage(browser, phone);
    await enter(page, 'Aldo', '40', '12');
    await enter(page, 'Bruno', '30', '18');
    await critical(page, 1, 'C', '70');
    await tapOn(page, '#applica');
    await tapText(page, '.applica', 'Aldo');
    await whoAttacks(page, 'Bruno');
    await said(page);
    // Slash 'C' at 90 on a new one, by Aldo, whose weapon sticks.
    await critical(page, 2, 'C', '90');
    await applyTo(page, 'Thorg', [{ roll: '10' }], { attacker: 'Aldo' });
    await critical(page, 2, 'C', '30');
    await tapOn(page, '#applica');
    await tapText(page, '.applica', 'Bruno');
    await whoAttacks(page, 'again');
    await tapText(page, '.applica', 'No');
    await said(page);
    await tab(page, 'scontro');
    await blow(page, 2, '7', '');
    // Aldo, stunned, is passed over: round 2, Bruno on turn.
    await fightKey(page, '#turno');
    assert.match(await page.$eval('#scontro-titolo', (e) => e.textContent), /round 2$/);
    const shown = await combatants(page);
    assert.deepEqual(shown.slice(1).map((c) => [c.name, c.turn, c.states]),
      [['Aldo', false, 'arma conficcata per 1 Rd'], ['Thorg', false, 'morto']]);
    assert.deepEqual(shown[0].cells.slice(-1), ['18']);
    await tab(page, 'giornale');
    const applied = await page.$$eval('#risultati .applicati', (ps) => ps.map((p) => p.textContent));
    assert.deepEqual(applied, ['→ Bruno (da Aldo)', '→ Thorg (da Aldo) · → Aldo', '→ Aldo (da Bruno)']);

    const downloads = scratch('zedul-scaricati-');
    const files = await exportJournal(page, downloads);
    assert.equal(files.length, 1);
    assert.match(files[0], /^partita-\d{4}-\d\d-\d\d\.txt$/);

    const home = stateHome();
    fs.mkdirSync(path.join(home, 'zedul'));
    fs.copyFileSync(path.join(downloads, files[0]), path.join(home, 'zedul', files[0]));
    // A consultation, the list of results, then the fight screen.
    const out = kelto(home, ['1', '1', 'a', '1', 's', '', 'c', '', 'f']);
    assert.deepEqual(keltoTable(out), shown);
    assert.deepEqual(keltoApplied(out), applied);
    assert.match(out, /Scontro · round 2/);
    await page.close();
  });

  // A backslash and a double quote, in a name and in a result's words:
  // the page shows them as they are, and exports the journal byte for
  // byte, with what it added quoted as the programs quote it.
  test('tablet: barre rovesciate e virgolette nei nomi e nei risultati, esportate come sono', async () => {
    const words = String.raw`Colpo "alla \ testa"`;
    const journal = new Journal();
    journal.entry('risultato', [words, 'Tiro 70 +0 = 70 (fascia 66-79)', '  ' + words]);
    journal.effects(String.raw`Zeth \"il\\Rosso\"`);
    const file = path.join(scratch('zedul-file-'), 'barre.txt');
    fs.writeFileSync(file, journal.text());

    const page = await freshPage(browser, tablet);
    await tab(page, 'giornale');
    await (await page.$('#apri-file')).uploadFile(file);
    await page.waitForFunction(() => document.querySelector('#giornale-messaggi').textContent.startsWith('Giornale aperto'));
    const listed = await page.$$eval('#risultati li p', (ps) => ps.map((p) => p.textContent));
    assert.deepEqual(listed, ['Tiro 70 +0 = 70 (fascia 66-79)', words]);
    assert.match(await page.$eval('#risultati li strong', (e) => e.textContent), /^1\. Colpo "alla \\ testa"$/);
    await critical(page, 1, 'C', '70');
    const typed = String.raw`Orm "il\Nero"`;
    await applyTo(page, typed);
    const shown = await combatants(page);
    assert.deepEqual(shown.map((c) => c.name), [String.raw`Zeth "il\Rosso"`, typed]);

    const downloads = scratch('zedul-scaricati-');
    const [name] = await exportJournal(page, downloads);
    const text = fs.readFileSync(path.join(downloads, name), 'utf8');
    assert.ok(text.startsWith(journal.text()), text);
    assert.match(text, /\nbersaglio: "Orm \\"il\\\\Nero\\""\n/);
    const home = stateHome();
    fs.mkdirSync(path.join(home, 'zedul'));
    fs.copyFileSync(path.join(downloads, name), path.join(home, 'zedul', name));
    assert.deepEqual(keltoTable(kelto(home, ['1', '1', 'a', '1', 'c', '', 'f'])),
      shown.map((c) => ({ ...c, name: keltoName(c.name) })));
    await page.close();
  });

  // A journal of the console's with a combatant's figures and its usual
  // answers (drumo's critical of the fourth kind) opened on the page: the
  // action of the one on turn takes them, and what the page learns is
  // kept under the same program; kelto reads the page's journal back.
  test('telefono: le risposte abituali e le figure scritte da drumo valgono sulla pagina, e kelto rilegge le sue', async () => {
    const journal = new Journal('drumo');
    journal.entry('combattente', ['bersaglio: "Drago"', 'punti ferita: 80', 'iniziativa: 20', 'abituale: drumo 4']);
    journal.entry('combattente', ['bersaglio: "Ugo"', 'punti ferita: 30', 'iniziativa: 10', 'armatura: 2',
      'livello: 4', 'bonus resistenza: +5']);
    const file = path.join(scratch('zedul-file-'), 'drumo.txt');
    fs.writeFileSync(file, journal.text());
    const page = await freshPage(browser, phone);
    await tab(page, 'giornale');
    await (await page.$('#apri-file')).uploadFile(file);
    await page.waitForFunction(() => document.querySelector('#giornale-messaggi').textContent.startsWith('Giornale aperto'));
    await tab(page, 'scontro');
    assert.deepEqual(await page.$$eval('#combattenti p.profilo', (ps) => ps.map((p) => p.textContent)),
      ['armatura 2 · livello 4 · bonus resistenza +5']);
    await tapOn(page, '#consulta-critico');
    await tapText(page, '#bersagli', 'Ugo');
    const kinds = await page.$$eval('#critico-tipo option', (os) => os.map((o) => o.textContent));
    assert.deepEqual(await page.$eval('#critico-tipo', (s) => [s.value, s.classList.contains('abituale')]), ['4', true]);
    await tapText(page, '#critico-gravita', "'A'");
    await typedRoll(page, '50');
    await tapOn(page, '#applica');
    await tapText(page, '.applica', 'Sì');
    await page.waitForFunction(() => !document.querySelector('#pannello-scontro').hidden);
    // Another kind, learnt under drumo still.
    await tapOn(page, '#ripeti');
    await tapText(page, '#bersagli', 'Ugo');
    await pick(page, '#critico-tipo', 1);
    await typedRoll(page, '50');
    const text = await page.evaluate(() => Object.entries(localStorage).find(([k]) => k.startsWith('zedul/giornale/'))[1]);
    assert.deepEqual(text.split('\n').filter((l) => l.startsWith('abituale:')), ['abituale: drumo 4', 'abituale: drumo 1']);
    await tapOn(page, '#applica');
    await page.waitForFunction(() => !document.querySelector('#pannello-scontro').hidden);
    const shown = await combatants(page);
    assert.ok(kinds.length >= 4, kinds.join());

    const downloads = scratch('zedul-scaricati-');
    const [name] = await exportJournal(page, downloads);
    const home = stateHome();
    fs.mkdirSync(path.join(home, 'zedul'));
    fs.copyFileSync(path.join(downloads, name), path.join(home, 'zedul', name));
    const out = kelto(home, ['1', '1', 'a', '1', 'c', '', 'f']);
    assert.deepEqual(keltoTable(out), shown);
    assert.doesNotMatch(out, /non (si )?legg/);
    await page.close();
  });

  for (const ends of ['LF', 'CRLF']) {
    test(`tablet: un giornale di kelto aperto sulla pagina (${ends})`, async () => {
      const home = stateHome();
      const out = kelto(home, ['1', '1', 'c', '70', 'a', 'Thorg', '1', '', 'c', 'n', '', 'f']);
      const [name] = fs.readdirSync(path.join(home, 'zedul'));
      let text = fs.readFileSync(path.join(home, 'zedul', name), 'utf8');
      if (ends === 'CRLF') text = text.replace(/\n/g, '\r\n');
      const file = path.join(home, 'dal-portatile.txt');
      fs.writeFileSync(file, text);

      const page = await freshPage(browser, tablet);
      await tab(page, 'giornale');
      const input = await page.$('#apri-file');
      await input.uploadFile(file);
      await page.waitForFunction(() => document.querySelector('#giornale-messaggi').textContent.startsWith('Giornale aperto'));
      assert.deepEqual(await combatants(page), keltoTable(out));
      assert.match(await page.$eval('#scontro-titolo', (e) => e.textContent), /round 2$/);
      await tab(page, 'giornale');
      assert.match(await page.$eval('#risultati', (e) => e.textContent), /Critico da impatto 'C'/);
      await page.close();
    });
  }
});
