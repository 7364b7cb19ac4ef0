// A whole round played from the fight tab alone, on a phone, as a master
// plays it: each consultation started by its key on the fight tab for the
// one whose action it is, its result applied, and the fight tab back by
// itself with what was applied among its messages. Every tap and key is
// counted, for whoever reads the output.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import os from 'node:os';
import path from 'node:path';
import { freshPage, launch, phone } from './browser.js';
import { pick, tab, tapOn, tapText, typeInto, typedRoll } from './page.js';

// Four combatants with hit points and initiatives, Aldo first; the orc
// with its armour and level, the troll with its level and resistance
// bonus (its armour is learnt).
const fighters = [['Aldo', '45', '18'], ['Carla', '38', '14'], ['Orco', '60', '9', '3', '2'],
  ['Troll', '95', '6', '', '3', '0']];

async function enterAll(page) {
  await tab(page, 'scontro');
  for (const [name, hitPoints, initiative, armour = '', level = '', bonus = ''] of fighters) {
    await typeInto(page, '#entra-nome', name);
    await typeInto(page, '#entra-pf', hitPoints);
    await typeInto(page, '#entra-iniziativa', initiative);
    for (const [id, v] of [['#entra-armatura', armour], ['#entra-livello', level], ['#entra-bonus', bonus]]) {
      if (v) await typeInto(page, id, v);
    }
    await tapOn(page, '#entra');
    await page.waitForFunction((n) => document.querySelector('#scontro-messaggi').textContent.startsWith(n + ':'), {}, name);
  }
}

// The master's hand: each tap, choice from a list and key typed counted.
function hand(page) {
  const h = {
    count: 0,
    tap: async (selector) => { h.count++; await tapOn(page, selector); },
    tapText: async (box, text) => { h.count++; await tapText(page, box, text); },
    pick: async (selector, value) => { h.count++; await pick(page, selector, value); },
    // A roll typed and confirmed with "Usa questo tiro".
    roll: async (text) => { h.count += text.length + 1; await typedRoll(page, text); },
    type: async (selector, text) => { h.count += text.length; await typeInto(page, selector, text); },
  };
  return h;
}

// What the fight tab shows: which tab is on show, for whom its
// consultations are, its messages, where the focus is, and each card's
// name, figures, states and mark of the turn.
const fightTab = (page) => page.evaluate(() => ({
  tab: document.querySelector('[role="tab"][aria-selected="true"]').id,
  result: document.querySelector('#risultato').hidden,
  forWhom: document.querySelector('#consulta-per').textContent,
  messages: document.querySelector('#scontro-messaggi').textContent.trim(),
  focus: document.activeElement.id,
  cards: [...document.querySelectorAll('#combattenti .combattente')].map((c) => ({
    name: c.dataset.nome,
    turn: c.classList.contains('di-turno'),
    cells: [...c.querySelectorAll('.cifre dd')].map((d) => d.textContent),
    items: [...c.querySelectorAll('.voci li span')].map((s) => s.textContent),
    profile: c.querySelector('p.profilo')?.textContent || '',
  })),
}));

// The keys of whom the one on turn acts on, once they are on show.
async function targets(page) {
  await page.waitForSelector('#bersagli', { visible: true });
  return page.$$eval('#bersagli button', (bs) => bs.map((b) => b.textContent));
}

// The usual answers the journal kept, in order.
const usualLines = (page) => page.evaluate(() => Object.entries(localStorage)
  .filter(([k]) => k.startsWith('zedul/giornale/')).flatMap(([, v]) => v.split('\n'))
  .filter((l) => l.includes('abituale:')).map((l) => l.trim()));

// The fight tab back on show after a result was applied, saying this.
async function backWith(page, start) {
  await page.waitForFunction((s) => !document.querySelector('#pannello-scontro').hidden &&
    document.querySelector('#scontro-messaggi').textContent.includes(s), {}, start);
  return fightTab(page);
}

// "Chi attacca:" asked, with the one on turn offered first.
async function attackersOffered(page) {
  await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent === 'Chi attacca:');
  return page.$$eval('.applica .scelta button', (bs) => bs.map((b) => b.textContent));
}

describe('un round dalla scheda dello scontro', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser.close(); });

  // Round 1 answers every question and learns: each one's usual answers
  // for its consultation, the target's figures entered with it. Round 2
  // takes them: the consultation's key, the target, the roll, the key that
  // applies, and the turn.
  test('telefono: il round 1 impara le risposte, il round 2 si gioca con programma, bersaglio, tiro e «Applica»', async () => {
    const page = await freshPage(browser, phone);
    await enterAll(page);
    let shown = await fightTab(page);
    assert.equal(shown.forWhom, 'Per Aldo:');
    assert.deepEqual(shown.cards.map((c) => [c.name, c.turn]), [['Aldo', true], ['Carla', false], ['Orco', false], ['Troll', false]]);
    assert.deepEqual(shown.cards.map((c) => c.profile), ['', '', 'armatura 3 · livello 2', 'livello 3 · bonus resistenza +0']);

    // Round 1. Aldo: whom first, then the critical's kind, its blow and
    // severity, the roll; applied at once to the orc, by Aldo, the blow
    // with the critical as one change, which one undo takes back whole.
    await tapOn(page, '#consulta-critico');
    assert.deepEqual(await targets(page), ['Aldo', 'Carla', 'Orco', 'Troll', 'Nessuno', 'Agisce un altro']);
    await tapText(page, '#bersagli', 'Orco');
    assert.equal(await page.$eval('#azione-testo', (p) => p.textContent), 'Azione di Aldo su Orco.');
    await pick(page, '#critico-tipo', 2);
    await typeInto(page, '#critico-colpi', '12');
    await tapText(page, '#critico-gravita', "'C'");
    await typedRoll(page, '45');
    assert.equal(await page.$eval('#applica', (b) => b.textContent), 'Applica gli effetti su Orco');
    await tapOn(page, '#applica');
    shown = await backWith(page, ': applicat');
    assert.equal(shown.messages, 'Orco: applicati +17 Pf · 1 Pf/Rd · -5 all\'attività.');
    assert.deepEqual(shown.cards[2].cells.slice(0, 3), ['17/60', '43', '1']);
    await tapOn(page, '#annulla');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.startsWith('Annullata'));
    assert.deepEqual((await fightTab(page)).cards[2].cells.slice(0, 3), ['0/60', '60', '0']);
    // The repeat: the same choices, the last target offered first, the
    // blow and the roll asked again.
    await tapOn(page, '#ripeti');
    assert.deepEqual(await targets(page), ['Orco', 'Aldo', 'Carla', 'Troll', 'Nessuno', 'Agisce un altro']);
    await tapText(page, '#bersagli', 'Orco');
    await typeInto(page, '#critico-colpi', '12');
    await typedRoll(page, '45');
    await tapOn(page, '#applica');
    shown = await backWith(page, ': applicat');
    assert.equal(shown.messages, 'Orco: applicati +17 Pf · 1 Pf/Rd · -5 all\'attività.');
    await tapOn(page, '#turno');

    // Carla: the troll's armour, not known, chosen; the family chosen, the
    // critical that follows chosen after the roll.
    await tapOn(page, '#consulta-incantesimo');
    await tapText(page, '#bersagli', 'Troll');
    assert.equal(await page.$eval('#incantesimo-armatura', (s) => s.classList.contains('abituale')), false);
    // Not known: none chosen, never one left from before.
    assert.equal(await page.$eval('#incantesimo-armatura', (s) => s.value), '');
    await pick(page, '#incantesimo-armatura', 5);
    await tapText(page, '#incantesimo-famiglia', await page.$eval('#incantesimo-famiglia label:last-of-type', (l) => l.textContent));
    await typedRoll(page, '95');
    await tapText(page, '#risultato', 'Sì, critico da taglio');
    await typedRoll(page, '30');
    await tapOn(page, '#applica');
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent.startsWith('Troll ha la gamba'));
    await tapText(page, '.applica', 'No');
    shown = await backWith(page, ': applicat');
    assert.equal(shown.messages, 'Troll: applicati +27 Pf · 2 Pf/Rd.');
    assert.equal(shown.cards[3].profile, 'armatura 5 · livello 3 · bonus resistenza +0');
    await tapOn(page, '#turno');

    // The orc fumbles: no target, and whoever failed is the orc itself.
    await tapOn(page, '#consulta-maldestro');
    await tapText(page, '#bersagli', 'Nessuno');
    assert.equal(await page.$eval('#azione-testo', (p) => p.textContent), 'Azione di Orco, senza bersaglio.');
    await typedRoll(page, '40');
    await tapOn(page, '#applica');
    shown = await backWith(page, ': applicat');
    assert.match(shown.messages, /^Orco: applicato arma a terra/);
    await tapOn(page, '#turno');

    // The troll resists: its level and bonus from its figures.
    await tapOn(page, '#consulta-resistenza');
    await tapText(page, '#bersagli', 'Troll');
    assert.deepEqual(await page.$eval('#resistenza-vittima', (s) => s.value), '3');
    await pick(page, '#resistenza-incantesimo', 5);
    await typedRoll(page, '45');
    await tapOn(page, '#torna-scontro');
    await tapOn(page, '#turno');
    await page.waitForFunction(() => /round 2$/.test(document.querySelector('#scontro-titolo').textContent));
    // kelto's critical of the second kind; pelum's second family (no
    // caps), +0, the follow-on slash critical; kelto's melee fumble (no
    // selector), no target; the resistance roll's spell.
    assert.deepEqual(await usualLines(page), ['abituale: kelto 1 2', 'abituale: pelum 2 0 2',
      'abituale: kelto senza bersaglio 2', 'abituale: resistenza 5']);

    // Round 2, every tap and key counted, the turns with them.
    const h = hand(page);
    await h.tap('#consulta-critico');
    // The targets and the consultations' keys on the screen as it is.
    const box = await page.evaluate(() => ({ top: document.querySelector('#consulta').getBoundingClientRect().top,
      bottom: document.querySelector('#bersagli').getBoundingClientRect().bottom, height: window.innerHeight }));
    assert.ok(box.top >= 0 && box.bottom <= box.height, JSON.stringify(box));
    await page.screenshot({ path: path.join(os.tmpdir(), 'zedul-bersagli.png') });
    await h.tapText('#bersagli', 'Orco');
    assert.deepEqual(await page.$eval('#critico-tipo', (s) => [s.value, s.classList.contains('abituale')]), ['2', true]);
    await h.type('#critico-colpi', '12');
    await h.tapText('#critico-gravita', "'C'");
    await h.roll('45');
    await page.screenshot({ path: path.join(os.tmpdir(), 'zedul-azione.png') });
    await h.tap('#applica');
    shown = await backWith(page, ': applicat');
    assert.equal(shown.messages, 'Orco: applicati +17 Pf · 1 Pf/Rd · -5 all\'attività.');
    await h.tap('#turno');
    await page.waitForFunction(() => document.querySelector('#consulta-per').textContent === 'Per Carla:');

    await h.tap('#consulta-incantesimo');
    await h.tapText('#bersagli', 'Troll');
    assert.deepEqual(await page.$eval('#incantesimo-armatura', (s) => [s.value, s.classList.contains('abituale')]), ['5', true]);
    await h.roll('95');
    await h.roll('30');
    await h.tap('#applica');
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent.startsWith('Troll ha la gamba'));
    await h.tapText('.applica', 'No');
    shown = await backWith(page, ': applicat');
    assert.equal(shown.messages, 'Troll: applicati +27 Pf · 2 Pf/Rd.');
    await h.tap('#turno');
    await page.waitForFunction(() => document.querySelector('#consulta-per').textContent === 'Per Orco:');

    // The orc's usual fumble had no target: none is asked.
    await h.tap('#consulta-maldestro');
    assert.equal(await page.$eval('#bersagli', (b) => b.hidden), true);
    await h.roll('40');
    await h.tap('#applica');
    shown = await backWith(page, ': applicat');
    assert.match(shown.messages, /^Orco: applicato arma a terra/);
    await h.tap('#turno');
    await page.waitForFunction(() => document.querySelector('#consulta-per').textContent === 'Per Troll:');

    await h.tap('#consulta-resistenza');
    await h.tapText('#bersagli', 'Troll');
    await h.roll('45');
    assert.match(await page.$eval('#risultato', (r) => r.textContent), /Tiro 45 contro 60: tiro resistenza fallito di 15\./);
    assert.equal(await page.$('#applica'), null);
    await h.tap('#torna-scontro');
    await page.waitForFunction(() => !document.querySelector('#pannello-scontro').hidden);
    await h.tap('#turno');
    await page.waitForFunction(() => /round 3$/.test(document.querySelector('#scontro-titolo').textContent));
    console.log(`Tocchi e tasti del round 2: ${h.count}`);
    assert.ok(h.count <= 40, String(h.count));

    shown = await fightTab(page);
    const card = (name) => shown.cards.find((c) => c.name === name);
    // The orc: 17 and 1 a round twice over, then 1 at round 2 and 2 at
    // round 3; the troll 27 and 2 a round twice, then 2 and 4.
    assert.deepEqual(card('Orco').cells.slice(0, 3), ['37/60', '23', '2']);
    assert.deepEqual(card('Troll').cells.slice(0, 3), ['60/95', '35', '4']);
    // Round 2 asked nothing new: nothing more was learnt.
    assert.equal((await usualLines(page)).length, 4);
    await page.close();
  });

  // "Nessun critico" applies the blow's hits alone, at once, by the one on
  // turn; "Scegli di nuovo" leaves no answer known.
  // One key at the targets makes another the one who acts, from whom the
  // result is applied.
  test('telefono: «Agisce un altro» fa agire un altro che chi è di turno', async () => {
    const page = await freshPage(browser, phone);
    await enterAll(page);
    await tapOn(page, '#consulta-critico');
    assert.deepEqual(await targets(page), ['Aldo', 'Carla', 'Orco', 'Troll', 'Nessuno', 'Agisce un altro']);
    await tapText(page, '#bersagli', 'Agisce un altro');
    await page.waitForFunction(() => document.querySelector('#bersagli-per').textContent === 'Chi agisce:');
    assert.deepEqual(await page.$$eval('#bersagli button', (bs) => bs.map((b) => b.textContent)), ['Carla', 'Orco', 'Troll']);
    await tapText(page, '#bersagli', 'Troll');
    await page.waitForFunction(() => document.querySelector('#bersagli-per').textContent === 'Su chi agisce Troll:');
    await tapText(page, '#bersagli', 'Aldo');
    assert.equal(await page.$eval('#azione-testo', (p) => p.textContent), 'Azione di Troll su Aldo.');
    await pick(page, '#critico-tipo', 2);
    await typeInto(page, '#critico-colpi', '7');
    await tapText(page, '#critico-gravita', "'A'");
    await typedRoll(page, '10');
    await tapOn(page, '#applica');
    const shown = await backWith(page, 'Aldo:');
    assert.equal(shown.cards[0].cells[0], '7/45');
    assert.ok((await page.evaluate(() => Object.entries(localStorage).filter(([k]) => k.startsWith('zedul/giornale/'))
      .map(([, v]) => v).join('\n'))).includes('bersaglio: "Aldo"\nattaccante: "Troll"'));
    await page.close();
  });

  // A repeat on another target takes that one's armour: none chosen when
  // the fight does not know it, never the last one struck's; it is asked
  // before the roll, and learnt.
  test('telefono: ripetuto su un altro bersaglio, un incantesimo prende la sua armatura', async () => {
    const page = await freshPage(browser, phone);
    await enterAll(page);
    await tapOn(page, '#turno');
    await tapOn(page, '#consulta-incantesimo');
    await tapText(page, '#bersagli', 'Troll');
    await pick(page, '#incantesimo-armatura', 5);
    await tapText(page, '#incantesimo-famiglia', await page.$eval('#incantesimo-famiglia label:last-of-type', (l) => l.textContent));
    await typedRoll(page, '95');
    await tapText(page, '#risultato', 'Sì, critico da taglio');
    await typedRoll(page, '30');
    await tapOn(page, '#applica');
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent.startsWith('Troll ha la gamba'));
    await tapText(page, '.applica', 'No');
    await backWith(page, ': applicat');
    await tapOn(page, '#ripeti');
    assert.deepEqual(await targets(page), ['Troll', 'Aldo', 'Carla', 'Orco', 'Nessuno', 'Agisce un altro']);
    await tapText(page, '#bersagli', 'Aldo');
    assert.equal(await page.$eval('#incantesimo-armatura', (s) => s.value), '');
    // Asked before the roll.
    await page.waitForFunction(() => document.querySelector('#risultato').textContent === 'Scegli l\'armatura del bersaglio.');
    assert.equal(await page.$('#tiro'), null);
    await pick(page, '#incantesimo-armatura', 3);
    await typedRoll(page, '10');
    assert.match(await page.$eval('#risultato', (r) => r.textContent), /armatura: cuoio rinforzato/);
    await tapText(page, '#risultato', 'Torna allo scontro');
    assert.equal((await fightTab(page)).cards[0].profile, 'armatura 3');
    await page.close();
  });

  test('telefono: i Pf del colpo senza critico, e «Scegli di nuovo»', async () => {
    const page = await freshPage(browser, phone);
    await enterAll(page);
    await tapOn(page, '#consulta-critico');
    await tapText(page, '#bersagli', 'Carla');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'critico-colpi');
    await pick(page, '#critico-tipo', 3);
    await page.keyboard.type('7');
    await tapOn(page, '#nessun-critico');
    let shown = await backWith(page, 'Carla:');
    assert.equal(shown.messages, 'Carla: +7 Pf (da Aldo).');
    assert.deepEqual(shown.cards[1].cells.slice(0, 2), ['7/38', '31']);

    await tapOn(page, '#ripeti');
    await tapText(page, '#bersagli', 'Carla');
    assert.deepEqual(await page.$eval('#critico-tipo', (s) => [s.value, s.classList.contains('abituale')]), ['3', true]);
    await tapOn(page, '#di-nuovo');
    assert.deepEqual(await page.$eval('#critico-tipo', (s) => [s.value, s.classList.contains('abituale')]), ['1', false]);
    assert.equal(await page.$('#critico-gravita input:checked'), null);
    assert.equal(await page.$eval('#risultato', (r) => r.textContent), 'Tocca la gravità del critico.');
    await page.close();
  });

  // The way back belongs to a consultation started from the fight tab: the
  // same consultation opened by its own tab afterwards applies its result
  // as ever, under the result.
  test('telefono: aperta dalla sua scheda dopo lo scontro, la consultazione resta sotto il risultato', async () => {
    const page = await freshPage(browser, phone);
    await enterAll(page);
    await tapOn(page, '#consulta-critico');
    await tapText(page, '#bersagli', 'Carla');
    await tab(page, 'critico');
    assert.equal(await page.$eval('#azione', (a) => a.hidden), true);
    await pick(page, '#critico-tipo', 1);
    await tapText(page, '#critico-gravita', "'C'");
    await typedRoll(page, '70');
    assert.equal(await page.$('#torna-scontro'), null);
    await tapOn(page, '#applica');
    await tapText(page, '.applica', 'Carla');
    await attackersOffered(page);
    await tapOn(page, '#attaccante-di-turno');
    await page.waitForSelector('#vai-scontro', { visible: true });
    assert.equal(await page.$eval('#pannello-critico', (p) => p.hidden), false);
    assert.deepEqual(await page.$$eval('.applica .detto', (ps) => ps.map((p) => p.textContent)),
      ['Carla: applicati +12 Pf · stordito 2 Rd · -40 all\'attività.']);
    await page.close();
  });
});
