// The dice: one tap lets the program roll with the suite's own tiro, and
// the result says so and shows the dice; a typed roll outside the table's
// range is refused with a message and asked again.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPage, launch, open, phone } from './browser.js';
import { consoleResult } from './console.js';
import { asBox, pick, programRoll, shown, tab, tapOn, tapText, typeInto, typedRoll, whoAttacks } from './page.js';

// The value a chain of dice comes to, as the result writes it:
// "57", "96 + 30 = 126", "-(3 + 50) = -53".
function chainValue(text) {
  const high = /^(\d+)((?: \+ \d+)+) = (-?\d+)$/.exec(text);
  const low = /^-\((\d+)((?: \+ \d+)+)\) = (-?\d+)$/.exec(text);
  const single = /^(\d+)$/.exec(text);
  if (single) return { dice: [Number(single[1])], value: Number(single[1]) };
  const m = high || low;
  assert.ok(m, 'catena di dadi illeggibile: ' + text);
  const dice = [m[1], ...m[2].split(' + ').slice(1)].map(Number);
  const sum = dice.reduce((a, b) => a + b, 0);
  assert.equal(Number(m[3]), low ? -sum : sum, text);
  return { dice, value: Number(m[3]) };
}

describe('i tiri', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser.close(); });

  test("il tiro del programma è detto tale e dà la riga che kelto dà allo stesso tiro", async () => {
    const page = await open(browser, phone);
    await pick(page, '#critico-tipo', 2);
    await tapText(page, '#critico-gravita', "'C'");
    await programRoll(page);
    const result = await shown(page);
    await page.close();
    assert.equal(result.under.length, 1);
    const owner = /^Tiro del programma: (\d+)$/.exec(result.under[0]);
    assert.ok(owner, result.under[0]);
    const roll = Number(owner[1]);
    assert.ok(roll >= 1 && roll <= 100, String(roll));
    assert.match(result.parts[0].working, new RegExp('^Tiro ' + roll + ', '));
    const box = consoleResult('kelto', ['1', '2', 'c', String(roll), 'f']);
    assert.deepEqual(result.parts.map(asBox)[0], { title: box.parts[0].title, text: box.parts[0].lines.join(' ') });
  });

  test('un critico che segue ha il suo tiro: tirato dal programma, detto sotto col suo nome', async () => {
    const page = await open(browser, phone);
    await pick(page, '#critico-tipo', 5);
    await tapText(page, '#critico-gravita', "'E'");
    await typedRoll(page, '95');
    assert.equal((await shown(page)).question, "Tiro del critico da impatto 'D'");
    await programRoll(page);
    const result = await shown(page);
    await page.close();
    assert.equal(result.parts.length, 2);
    assert.equal(result.under[0], 'Tiro del Master');
    const owner = /^Critico da impatto 'D': tiro del programma: (\d+)$/.exec(result.under[1]);
    assert.ok(owner, result.under[1]);
    assert.match(result.parts[1].working, new RegExp('^Tiro ' + owner[1] + ", gravità 'D' \\+10 = "));
  });

  test("un colpo maldestro dice il nome della tabella una volta, e la sua scelta sta intera sul telefono", async () => {
    const page = await open(browser, phone);
    await tab(page, 'maldestro');
    const select = await page.$eval('#maldestro-tabella', (s) => ({ text: s.selectedOptions[0].textContent,
      fits: s.scrollWidth <= s.clientWidth, width: s.getBoundingClientRect().width }));
    assert.equal(select.text, 'Colpo maldestro con armi da mischia');
    // The text drawn in the select's font, against the room inside it.
    const room = await page.$eval('#maldestro-tabella', (s) => {
      const style = getComputedStyle(s);
      const c = document.createElement('canvas').getContext('2d');
      c.font = style.font;
      const inside = s.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 20;
      return { text: c.measureText(s.selectedOptions[0].textContent).width, inside };
    });
    assert.ok(room.text <= room.inside, JSON.stringify(room));
    await typedRoll(page, '50');
    const headings = await page.$$eval('#risultato h2, #risultato h3', (hs) => hs.map((h) => h.textContent));
    await page.close();
    assert.deepEqual(headings, ['Colpo maldestro con armi da mischia:']);
  });

  test('tira dadi: il tiro aperto mostra la catena dado per dado, il semplice sta fra 1 e 100', async () => {
    const page = await open(browser, phone);
    await tab(page, 'dadi');
    assert.equal(await page.$('#tiro'), null, 'i dadi soli li tira il programma');
    await tapText(page, '#dadi-tipo', 'Tiro aperto');
    const seen = new Set();
    for (let i = 0; i < 40; i++) {
      await programRoll(page);
      const result = await shown(page);
      assert.equal(result.name, 'Tiro aperto');
      const { dice } = chainValue(result.parts[0].working);
      assert.ok(dice.every((d) => d >= 1 && d <= 100), result.parts[0].working);
      if (dice.length > 1) assert.ok(dice[0] <= 5 || dice[0] >= 96, result.parts[0].working);
      seen.add(result.parts[0].working);
      await (i % 2 ? tapOn(page, '#ancora') : programRoll(page, '#ritira'));
      if (i % 2 === 0) {
        const again = await shown(page);
        assert.equal(again.name, 'Tiro aperto');
        seen.add(again.parts[0].working);
        await tapOn(page, '#ancora');
      }
    }
    assert.ok(seen.size > 1, 'sempre lo stesso tiro: ' + [...seen]);
    await tapText(page, '#dadi-tipo', 'Tiro semplice (da 1 a 100)');
    await programRoll(page);
    const plain = await shown(page);
    await page.close();
    assert.equal(plain.name, 'Tiro semplice');
    const { value, dice } = chainValue(plain.parts[0].working);
    assert.equal(dice.length, 1);
    assert.ok(value >= 1 && value <= 100);
  });

  test('manovra statica col tiro del programma: i dadi, il modificatore e il totale', async () => {
    const page = await open(browser, phone);
    await tab(page, 'manovra');
    await typeInto(page, '#manovra-modificatore', '15');
    await programRoll(page);
    const result = await shown(page);
    await page.close();
    const [, chain] = /^Tiro: (.*)$/.exec(result.parts[0].working) || [];
    assert.ok(chain, result.parts[0].working);
    const { value } = chainValue(chain);
    assert.deepEqual(result.parts[0].lines.slice(0, 2), ['Modificatore: +15', 'Totale: ' + (value + 15)]);
  });

  test('un tiro fuori dalla tabella è rifiutato con un messaggio e chiesto di nuovo', async () => {
    const page = await open(browser, phone);
    await pick(page, '#critico-tipo', 1);
    for (const bad of ['200', '0', 'abc', '-5']) {
      await typedRoll(page, bad);
      const refused = await shown(page);
      assert.equal(refused.error, 'Tiro non valido: da 1 a 100.', bad);
      assert.equal(refused.question, 'Tiro', bad);
      assert.equal(refused.parts.length, 0, bad);
    }
    await typedRoll(page, '50');
    const result = await shown(page);
    await page.close();
    assert.equal(result.error, '');
    assert.match(result.parts[0].working, /^Tiro 50, /);
  });

  // Enter uses the number typed, or rolls when the field is empty: the
  // key drawn as the main one says which, for the result's roll and for
  // the roll that applying the effects asks.
  test('col numero scritto «Usa questo tiro» è il tasto principale, col campo vuoto «Tira per me»', async () => {
    const page = await freshPage(browser, phone);
    const main = (use, roll) => page.evaluate((u, r) => [u, r].filter((s) => document.querySelector(s).classList.contains('primario')),
      use, roll);
    for (const [field, use, roll, sign] of [['#tiro', '#usa', '#tira', '#risultato .segno'],
      ['#tiro-effetto', '#usa-effetto', '#tira-effetto', null]]) {
      if (field === '#tiro-effetto') {
        // Slash 'C' at 90 asks the roll of the chance that the weapon sticks.
        await pick(page, '#critico-tipo', 2);
        await tapText(page, '#critico-gravita', "'C'");
        await typedRoll(page, '90');
        await tapOn(page, '#applica');
        await typeInto(page, '#nome-nuovo', 'Zeth');
        await tapOn(page, '#usa-nome');
        await whoAttacks(page);
      }
      await page.waitForSelector(field, { visible: true });
      assert.deepEqual(await main(use, roll), [roll], field + ' vuoto');
      await page.type(field, '42');
      assert.deepEqual(await main(use, roll), [use], field + ' con 42');
      await page.focus(field);
      await page.keyboard.press('Backspace');
      assert.deepEqual(await main(use, roll), [use], field + ' con 4');
      await page.keyboard.press('Backspace');
      assert.deepEqual(await main(use, roll), [roll], field + ' svuotato');
      await page.type(field, '  ');
      assert.deepEqual(await main(use, roll), [roll], field + ' con soli spazi');
      if (sign) {
        await tapOn(page, sign);
        assert.deepEqual(await main(use, roll), [use], field + ' col segno');
        await tapOn(page, sign);
        assert.deepEqual(await main(use, roll), [roll], field + ' senza il segno');
        // A roll refused asks again with the field empty.
        await typedRoll(page, '200');
        assert.equal((await shown(page)).error, 'Tiro non valido: da 1 a 100.');
        assert.deepEqual(await main(use, roll), [roll], field + ' dopo un tiro rifiutato');
      }
    }
    await page.close();
  });

  test('dopo un tiro scritto, il modificatore si scrive intero: il fuoco resta dove si scrive', async () => {
    const page = await open(browser, phone);
    await tab(page, 'manovra');
    await typeInto(page, '#manovra-modificatore', '5');
    await typedRoll(page, '77');
    await page.type('#manovra-modificatore', '12');
    const value = await page.$eval('#manovra-modificatore', (e) => e.value);
    const focused = await page.evaluate(() => document.activeElement.id);
    await page.close();
    assert.equal(value, '512');
    assert.equal(focused, 'manovra-modificatore');
  });

  test('un modificatore non valido è detto, e nessun tiro è chiesto finché non lo si corregge', async () => {
    const page = await open(browser, phone);
    await tab(page, 'manovra');
    await typeInto(page, '#manovra-modificatore', '40000');
    let result = await shown(page);
    assert.match(result.error, /^Modificatore non valido/);
    assert.equal(await page.$('#tiro'), null);
    await typeInto(page, '#manovra-modificatore', '4');
    result = await shown(page);
    await page.close();
    assert.equal(result.error, '');
    assert.equal(result.question, 'Tiro');
  });
});
