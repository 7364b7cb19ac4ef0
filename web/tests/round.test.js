// A whole round played from the fight tab alone, on a phone, as a master
// plays it: each consultation started by its key on the fight tab for the
// one whose action it is, its result applied, and the fight tab back by
// itself with what was applied among its messages. Every tap and key is
// counted, for whoever reads the output.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPage, launch, phone } from './browser.js';
import { pick, tab, tapOn, tapText, typeInto, typedRoll } from './page.js';

// Four combatants with hit points and initiatives, Aldo first.
const fighters = [['Aldo', '45', '18'], ['Carla', '38', '14'], ['Orco', '30', '9'], ['Troll', '95', '6']];

async function enterAll(page) {
  await tab(page, 'scontro');
  for (const [name, hitPoints, initiative] of fighters) {
    await typeInto(page, '#entra-nome', name);
    await typeInto(page, '#entra-pf', hitPoints);
    await typeInto(page, '#entra-iniziativa', initiative);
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
  })),
}));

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

  test('telefono: critico, attacco magico, fallimento e tiro resistenza, ciascuno aperto dallo scontro per chi è di turno', async () => {
    const page = await freshPage(browser, phone);
    await enterAll(page);
    // A fresh fight: the keys of the consultations for the first, and
    // "Tocca al seguente" still on the screen.
    await page.evaluate(() => window.scrollTo(0, 0));
    const keys = await page.evaluate(() => {
      const box = (s) => document.querySelector(s).getBoundingClientRect();
      return { row: box('#consulta').top, turn: box('#turno').bottom, height: window.innerHeight,
        words: [...document.querySelectorAll('#consulta-tipi button')].map((b) => b.textContent),
        tabs: ['critico', 'maldestro', 'incantesimo', 'manovra', 'resistenza', 'dadi']
          .map((k) => document.getElementById('scheda-' + k).textContent) };
    });
    assert.ok(keys.row >= 0 && keys.turn <= keys.height, `«Tocca al seguente» finisce a ${keys.turn} su ${keys.height}`);
    assert.deepEqual(keys.words, keys.tabs);
    let shown = await fightTab(page);
    assert.equal(shown.forWhom, 'Per Aldo:');
    assert.deepEqual(shown.cards.map((c) => [c.name, c.turn]), [['Aldo', true], ['Carla', false], ['Orco', false], ['Troll', false]]);

    const h = hand(page);
    // Aldo: a slash critical 'C' at 45 on the orc.
    await h.tap('#consulta-critico');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'scheda-critico');
    assert.equal(await page.$eval('#pannello-critico', (p) => p.hidden), false);
    await h.pick('#critico-tipo', 2);
    await h.tapText('#critico-gravita', "'C'");
    await h.roll('45');
    await h.tap('#applica');
    await h.tapText('.applica', 'Orco');
    assert.equal((await attackersOffered(page))[0], 'Aldo, di turno');
    await h.tap('#attaccante-di-turno');
    shown = await backWith(page, ': applicat');
    assert.equal(shown.tab, 'scheda-scontro');
    assert.equal(shown.result, true);
    assert.equal(shown.messages, 'Orco: applicati +5 Pf · 1 Pf/Rd · -5 all\'attività.');
    assert.equal(shown.focus, 'turno');
    await h.tap('#turno');
    await page.waitForFunction(() => document.querySelector('#consulta-per').textContent === 'Per Carla:');
    assert.equal((await fightTab(page)).messages, 'Di turno: Carla.');

    // Carla: a spell attack of the second family on no armour, +0, at 95;
    // its slash critical at 30 on the troll's bare leg.
    await h.tap('#consulta-incantesimo');
    await h.tapText('#incantesimo-famiglia', await page.$eval('#incantesimo-famiglia label:last-of-type', (l) => l.textContent));
    await h.pick('#incantesimo-armatura', 5);
    await h.roll('95');
    await h.tapText('#risultato', 'Sì, critico da taglio');
    await h.roll('30');
    await h.tap('#applica');
    await h.tapText('.applica', 'Troll');
    assert.equal((await attackersOffered(page))[0], 'Carla, di turno');
    await h.tap('#attaccante-di-turno');
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent.startsWith('Troll ha la gamba'));
    await h.tapText('.applica', 'No');
    shown = await backWith(page, ': applicat');
    assert.equal(shown.messages, 'Troll: applicati +27 Pf · 2 Pf/Rd.');
    await h.tap('#turno');
    await page.waitForFunction(() => document.querySelector('#consulta-per').textContent === 'Per Orco:');

    // The orc: a melee fumble (the tab's first table) at 40, its weapon
    // dropped; who failed, not who attacks, is asked.
    await h.tap('#consulta-maldestro');
    assert.equal(await page.$eval('#maldestro-tabella', (s) => s.value), '1');
    await h.roll('40');
    await h.tap('#applica');
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent === 'Chi ha fallito:');
    await h.tapText('.applica', 'Orco');
    shown = await backWith(page, ': applicat');
    assert.match(shown.messages, /^Orco: applicato arma a terra/);
    await h.tap('#turno');
    await page.waitForFunction(() => document.querySelector('#consulta-per').textContent === 'Per Troll:');

    // The troll resists a spell of level 5 at level 3, bonus +0, typed 45:
    // nothing to apply, and back by "Torna allo scontro".
    await h.tap('#consulta-resistenza');
    await h.pick('#resistenza-incantesimo', 5);
    await h.pick('#resistenza-vittima', 3);
    await h.roll('45');
    assert.match(await page.$eval('#risultato', (r) => r.textContent), /Tiro 45 contro 60: tiro resistenza fallito di 15\./);
    assert.equal(await page.$('#applica'), null);
    await h.tap('#torna-scontro');
    await page.waitForFunction(() => !document.querySelector('#pannello-scontro').hidden);
    await h.tap('#turno');
    await page.waitForFunction(() => /round 2$/.test(document.querySelector('#scontro-titolo').textContent));

    shown = await fightTab(page);
    assert.equal(shown.forWhom, 'Per Aldo:');
    assert.match(shown.messages, /^Round 2\. .*Di turno: Aldo\.$/);
    const card = (name) => shown.cards.find((c) => c.name === name);
    assert.deepEqual(shown.cards.map((c) => [c.name, c.turn]), [['Aldo', true], ['Carla', false], ['Orco', false], ['Troll', false]]);
    // The orc: 5 and 1 a round, then the round's 1; the troll 27 and 2.
    assert.deepEqual(card('Orco').cells.slice(0, 3), ['6/30', '24', '1']);
    assert.ok(card('Orco').items.some((i) => i.startsWith('arma a terra')), card('Orco').items.join(', '));
    assert.deepEqual(card('Troll').cells.slice(0, 3), ['29/95', '66', '2']);
    assert.deepEqual(card('Aldo').cells.slice(0, 3), ['0/45', '45', '0']);
    // Each result in the journal's list, with to whom and by whom.
    await tab(page, 'giornale');
    const results = await page.$$eval('#risultati li', (ls) => ls.map((l) => [l.querySelector('strong').textContent,
      l.querySelector('.applicati')?.textContent || '']));
    assert.equal(results.length, 4);
    assert.match(results[0][0], /resistenza/i);
    assert.deepEqual(results.map((r) => r[1]), ['', '→ Orco', '→ Troll (da Carla)', '→ Orco (da Aldo)']);
    console.log(`Tocchi e tasti del round: ${h.count}`);
    await page.close();
  });

  // The way back belongs to a consultation started from the fight tab: the
  // same consultation opened by its own tab afterwards applies its result
  // as ever, under the result.
  test('telefono: aperta dalla sua scheda dopo lo scontro, la consultazione resta sotto il risultato', async () => {
    const page = await freshPage(browser, phone);
    await enterAll(page);
    await tapOn(page, '#consulta-critico');
    await tab(page, 'critico');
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
