// The resistance roll on the page: the table's entry for the two levels,
// the target after the victim's bonus, the roll (typed, or the program's
// open-ended one) and the margin; a roll equal to the target resists.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, open, phone } from './browser.js';
import { pick, programRoll, shown, tab, tapOn, typeInto, typedRoll } from './page.js';

// Spell of level 3 against a victim of level 2: the table gives 55; with a
// bonus of 5 the target is 50.
async function levels(page) {
  await tab(page, 'resistenza');
  await pick(page, '#resistenza-incantesimo', 3);
  await pick(page, '#resistenza-vittima', 2);
  await typeInto(page, '#resistenza-bonus', '5');
}
const working = 'Incantesimo di livello 3, vittima di livello 2: tabella 55, bonus +5, soglia 50';

describe('il tiro resistenza', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser.close(); });

  for (const [roll, outcome] of [
    ['50', 'Tiro 50 contro 50: tiro resistenza riuscito di 0.'],
    ['49', 'Tiro 49 contro 50: tiro resistenza fallito di 1.'],
    ['-53', 'Tiro -53 contro 50: tiro resistenza fallito di 103.'],
  ]) {
    test(`tiro del Master ${roll}`, async () => {
      const page = await open(browser, phone);
      await levels(page);
      await typedRoll(page, roll);
      const result = await shown(page);
      await page.close();
      assert.deepEqual(result.parts, [{ title: 'Tiro resistenza', working, lines: [outcome], effects: [] }]);
      assert.deepEqual(result.under, ['Tiro del Master']);
    });
  }

  test('col tiro aperto del programma il margine è quello del suo tiro', async () => {
    const page = await open(browser, phone);
    await levels(page);
    for (let i = 0; i < 10; i++) {
      await programRoll(page);
      const result = await shown(page);
      const chain = /^Tiro del programma: (.*)$/.exec(result.under[0]);
      assert.ok(chain, result.under[0]);
      const value = Number(chain[1].split(' = ').at(-1));
      const resisted = value >= 50;
      assert.equal(result.parts[0].working, working);
      assert.deepEqual(result.parts[0].lines, [`Tiro ${value} contro 50: tiro resistenza ${resisted ? 'riuscito' : 'fallito'} di ${Math.abs(value - 50)}.`]);
      await tapOn(page, '#ancora');
    }
    await page.close();
  });
});
