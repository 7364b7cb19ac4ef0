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
import { exportJournal, pick, tab, tapOn, tapText, typeInto, typedRoll } from './page.js';
import { Journal } from './journals.js';

// A critical strike on a typed roll, as on the critical's tab.
async function critical(page, kind, letter, roll) {
  await tab(page, 'critico');
  await pick(page, '#critico-tipo', kind);
  await tapText(page, '#critico-gravita', `'${letter}'`);
  await typedRoll(page, roll);
}

// Applies the result on show: a new combatant by name, then each question
// answered in turn (a choice by its words, a roll typed); what the page
// said it applied.
async function applyTo(page, name, answers = []) {
  await tapOn(page, '#applica');
  await typeInto(page, '#nome-nuovo', name);
  await tapOn(page, '#usa-nome');
  for (const a of answers) {
    if (a.roll !== undefined) {
      await typeInto(page, '#tiro-effetto', a.roll);
      await tapOn(page, '#usa-effetto');
    } else {
      await tapText(page, '.applica', a.choice);
    }
  }
  await page.waitForSelector('#vai-scontro', { visible: true });
  return page.$$eval('.applica .detto', (ps) => ps.map((p) => p.textContent));
}

// The combatants on the fight's tab: name and figures, as the cards show them.
async function combatants(page) {
  await tab(page, 'scontro');
  return page.$$eval('#combattenti .combattente', (cards) => cards.map((c) => {
    const [hits, perRound, stun, penalty] = [...c.querySelectorAll('.cifre dd')].map((d) => Number(d.textContent));
    const states = c.querySelector('.stati');
    return { name: c.querySelector('h3').textContent.replace(/^\d+\. /, ''), hits, perRound, stun, penalty,
      states: states ? states.textContent : '' };
  }));
}

const fightMessage = (page) => page.$eval('#scontro-messaggi', (e) => e.textContent.trim());

// kelto (or another program) with piped answers and a state folder of
// its own: its output.
const kelto = (stateHome, answers, program = 'kelto') => runProgram(program, answers, stateHome);

// The last table of kelto's fight screen, read back: each combatant's
// name and figures.
function keltoTable(out) {
  const lines = out.split('\n');
  const top = lines.findLastIndex((l) => l.includes('Scontro · round'));
  assert.ok(top >= 0, 'kelto non ha mostrato lo scontro:\n' + out);
  const rows = [];
  for (const l of lines.slice(top)) {
    const m = l.match(/^\s+\d+\. (.{24})\s*(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s*(.*)$/);
    if (m) {
      rows.push({ name: m[1].trim(), hits: Number(m[2]), perRound: Number(m[3]), stun: Number(m[4]),
        penalty: Number(m[5]), states: m[6].trim() });
    }
    if (l.includes("'n' round seguente")) break;
  }
  return rows;
}

const said = (out, start) => out.split('\n').map((l) => l.trim()).filter((l) => l.startsWith(start));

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
    const out = kelto(home, ['1', '1', 'c', '70', 'a', 'Thorg', '', 'c', 'n', '', 'f']);
    assert.deepEqual(applied, said(out, 'Applicato a'));
    assert.equal(round, said(out, 'Round 2.')[0]);
    assert.deepEqual(shown, keltoTable(out));
    assert.equal(shown[0].stun, 1);
    await page.close();
  });

  test('telefono: la condizione della riga chiesta, il tiro della probabilità scritto, come in kelto', async () => {
    const page = await freshPage(browser, phone);
    // Slash 'C' at 90: dead, and by 25% the weapon stuck (not counted).
    await critical(page, 2, 'C', '90');
    const applied = await applyTo(page, 'Zeth', [{ roll: '10' }]);
    const home = stateHome();
    const out = kelto(home, ['1', '2', 'c', '90', 'a', 'Zeth', '10', '', 'c', '', 'f']);
    assert.deepEqual(applied, said(out, 'Tiro 10').concat(said(out, 'Applicato a'), said(out, 'Da tenere a mente')));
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
    assert.deepEqual(offered, ['Zeth']);
    await typeInto(page, '#nome-nuovo', 'Orm');
    await tapOn(page, '#usa-nome');
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent.startsWith('Il bersaglio ha la gamba'));
    await tapText(page, '.applica', 'No');
    await page.waitForSelector('#vai-scontro', { visible: true });
    const legs = await page.$$eval('.applica .detto', (ps) => ps.map((p) => p.textContent));
    const spell = kelto(stateHome(), ['2', '5', '0', '95', '2', '30', 'a', 'Orm', 'n', '', 'f'], 'pelum');
    assert.deepEqual(legs, said(spell, 'Applicato a'));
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
    await page.waitForSelector('#vai-scontro', { visible: true });
    assert.equal((await combatants(page))[0].hits, 24);

    await tapOn(page, '#combattenti .modifica');
    await typeInto(page, '#combattenti .mano input[type="text"]', '3');
    await tapText(page, '#combattenti .mano', 'a terra');
    await tapText(page, '#combattenti .mano', 'Salva');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.includes('figure cambiate a mano'));
    let shown = await combatants(page);
    assert.equal(shown[0].hits, 3);
    assert.equal(shown[0].stun, 4);
    assert.match(shown[0].states, /a terra/);

    await tapOn(page, '#annulla');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.startsWith('Annullata la modifica'));
    assert.match(await fightMessage(page), /^Annullata la modifica n\.\d+ \(a mano, pagina\)\.$/);
    assert.equal((await combatants(page))[0].hits, 24);

    // "Togli" asks first, on the card: "Annulla" leaves the fight as it is.
    const kept = await combatants(page);
    await tapOn(page, '#combattenti .togli');
    assert.equal(await page.$eval('#combattenti .domanda .etichetta', (e) => e.textContent), 'Togliere Thorg dallo scontro?');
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
  test('telefono: a mano «+7» aggiunge ai Pf e «=-20» fa la penalità, come in kelto; fuori dai limiti è rifiutato', async () => {
    const page = await freshPage(browser, phone);
    await critical(page, 1, 'C', '70');
    await applyTo(page, 'Thorg');
    await tapOn(page, '#vai-scontro');
    const field = (k) => `#combattenti .mano > div:nth-of-type(${k + 1}) input`;

    await tapOn(page, '#combattenti .modifica');
    const labels = await page.$$eval('#combattenti .mano > div > label', (ls) => ls.map((l) => l.textContent));
    assert.deepEqual(labels, ['Pf subiti (ora 12; +N, -N o N)', 'Pf per round (ora 0; +N, -N o N)',
      'Round di stordimento (ora 2; +N, -N o N)', 'Penalità (ora -40; +N, -N o =N)', 'Muore tra Rd, 0 no (ora 0; +N, -N o N)']);
    await typeInto(page, field(2), '-3');
    await tapText(page, '#combattenti .mano', 'Salva');
    await page.waitForSelector('#scontro-messaggi .errore');
    assert.equal(await page.$eval('#scontro-messaggi .errore', (e) => e.textContent),
      'Round di stordimento. Fuori dai limiti: da 0 a 999, non -1.');
    assert.equal((await combatants(page))[0].stun, 2);

    await tapOn(page, '#combattenti .modifica');
    await typeInto(page, field(0), '+7');
    await typeInto(page, field(3), '=-20');
    await tapText(page, '#combattenti .mano', 'Salva');
    await page.waitForFunction(() => document.querySelector('#scontro-messaggi').textContent.includes('figure cambiate a mano'));
    const shown = await combatants(page);
    const out = kelto(stateHome(), ['1', '1', 'c', '70', 'a', 'Thorg', '', 'c', 'm', '1', '+7', '', '', '=-20', '', '', '', 'f']);
    assert.deepEqual(shown, keltoTable(out));
    assert.equal(shown[0].hits, 19);
    assert.equal(shown[0].penalty, -20);
    await page.close();
  });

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
    await page.waitForSelector('#vai-scontro', { visible: true });
    assert.deepEqual((await combatants(page)).map((c) => c.name), ['Ærin dell\'Ébano']);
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

  test('telefono: il giornale esportato è letto da kelto come il suo', async () => {
    const page = await freshPage(browser, phone);
    await critical(page, 1, 'C', '70');
    await applyTo(page, 'Thorg');
    await critical(page, 2, 'C', '30');
    await tapOn(page, '#applica');
    await tapText(page, '.applica', 'Thorg');
    await tapText(page, '.applica', 'No');
    await page.waitForSelector('#vai-scontro', { visible: true });
    await tab(page, 'scontro');
    await tapOn(page, '#round');
    await page.waitForFunction(() => document.querySelector('#scontro-titolo').textContent.endsWith('round 2'));
    const shown = await combatants(page);

    const downloads = scratch('zedul-scaricati-');
    const files = await exportJournal(page, downloads);
    assert.equal(files.length, 1);
    assert.match(files[0], /^partita-\d{4}-\d\d-\d\d\.txt$/);

    const home = stateHome();
    fs.mkdirSync(path.join(home, 'zedul'));
    fs.copyFileSync(path.join(downloads, files[0]), path.join(home, 'zedul', files[0]));
    // A consultation, then its fight screen: the page's combatants.
    const out = kelto(home, ['1', '1', 'a', '1', 'c', '', 'f']);
    assert.deepEqual(keltoTable(out), shown);
    assert.match(out, /Scontro · round 2/);
    await page.close();
  });

  // A backslash and a double quote, in a name and in a result's words:
  // the page shows them as they are, and exports the journal byte for
  // byte, with what it added quoted as the programs quote it.
  test('tablet: barre rovesciate e virgolette nei nomi e nei risultati, esportate come sono', async () => {
    const words = String.raw`Colpo "alla \ testa"`;
    const journal = new Journal();
    journal.entry('risultato', [words, 'Tiro 70 +0 = 70 (66-79)', '  ' + words]);
    journal.effects(String.raw`Zeth \"il\\Rosso\"`);
    const file = path.join(scratch('zedul-file-'), 'barre.txt');
    fs.writeFileSync(file, journal.text());

    const page = await freshPage(browser, tablet);
    await tab(page, 'giornale');
    await (await page.$('#apri-file')).uploadFile(file);
    await page.waitForFunction(() => document.querySelector('#giornale-messaggi').textContent.startsWith('Giornale aperto'));
    const listed = await page.$$eval('#risultati li p', (ps) => ps.map((p) => p.textContent));
    assert.deepEqual(listed, ['Tiro 70 +0 = 70 (66-79)', words]);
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
    assert.deepEqual(keltoTable(kelto(home, ['1', '1', 'a', '1', 'c', '', 'f'])), shown);
    await page.close();
  });

  for (const ends of ['LF', 'CRLF']) {
    test(`tablet: un giornale di kelto aperto sulla pagina (${ends})`, async () => {
      const home = stateHome();
      const out = kelto(home, ['1', '1', 'c', '70', 'a', 'Thorg', '', 'c', 'n', '', 'f']);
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
