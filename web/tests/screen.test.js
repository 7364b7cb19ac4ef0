// The page on a phone's and a tablet's screen: every control large enough
// for a finger and named for a screen reader, text readable without zoom
// and never wider than the screen, both themes in high contrast. The
// screenshots go to build/web/shots, to be looked at.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, open, phone, root, tablet } from './browser.js';
import { pick, tab, tapOn, tapText, typeInto, typedRoll, whoAttacks } from './page.js';

const shots = path.join(root, 'build/web/shots');
const kinds = ['critico', 'maldestro', 'incantesimo', 'manovra', 'resistenza', 'dadi'];
const views = ['scontro', 'giornale'];

// Every control on the screen that a finger can reach, with its size and
// the name a screen reader gives it. A radio button, a tick box and the
// file picker are drawn as their labels: the label is what is tapped.
function controls(page) {
  return page.evaluate(() => {
    const visible = (e) => e.offsetParent !== null || e.getClientRects().length > 0;
    const labelText = (e) => [...(e.labels || [])].map((l) => l.textContent.trim()).join(' ');
    const out = [];
    for (const e of document.querySelectorAll('button, select, input, textarea, a[href]')) {
      const target = ['radio', 'checkbox', 'file'].includes(e.type) ? e.labels[0] : e;
      if (!target || !visible(target)) continue;
      const r = target.getBoundingClientRect();
      let name = e.getAttribute('aria-label') || '';
      if (e.tagName === 'BUTTON' || e.tagName === 'A') name = name || e.textContent.trim();
      else name = name || labelText(e);
      out.push({ what: e.tagName.toLowerCase() + (e.id ? '#' + e.id : '') + (e.value ? '=' + e.value : ''),
        width: r.width, height: r.height, name });
    }
    return out;
  });
}

async function assertReachable(page, where) {
  const list = await controls(page);
  assert.ok(list.length > 0, where);
  for (const c of list) {
    assert.ok(c.width >= 44 && c.height >= 44, `${where}: ${c.what} è ${c.width}x${c.height}`);
    assert.ok(c.name.length > 0, `${where}: ${c.what} non ha un nome`);
  }
}

// The contrast of two CSS colours, as the accessibility guidelines count it.
function contrast(a, b) {
  const lum = (css) => {
    const [r, g, b2] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b2;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// A result with two parts on the screen, with its effects lines.
async function withResult(page) {
  await pick(page, '#critico-tipo', 5);
  await tapText(page, '#critico-gravita', "'E'");
  await typedRoll(page, '95');
  await typedRoll(page, '40');
}

// A combatant in the fight, by the result's effects applied to a new name.
async function withCombatant(page) {
  await tab(page, 'critico');
  await pick(page, '#critico-tipo', 1);
  await tapText(page, '#critico-gravita', "'C'");
  await typedRoll(page, '70');
  await tapOn(page, '#applica');
  await typeInto(page, '#nome-nuovo', 'Thorg il Rosso');
  await tapOn(page, '#usa-nome');
  await whoAttacks(page);
  await page.waitForSelector('#vai-scontro', { visible: true });
}

describe('lo schermo', () => {
  let browser;
  before(async () => {
    browser = await launch();
    fs.mkdirSync(shots, { recursive: true });
  });
  after(async () => { await browser.close(); });

  test('a misura di telefono ogni comando è di almeno 44 px e ha un nome', async () => {
    const page = await open(browser, phone);
    for (const k of kinds) {
      await tab(page, k);
      await assertReachable(page, k);
    }
    await tab(page, 'incantesimo');
    await pick(page, '#incantesimo-limite', 1);
    await pick(page, '#incantesimo-armatura', 3);
    await typeInto(page, '#incantesimo-modificatore', '10');
    await typedRoll(page, '95');
    await assertReachable(page, 'la scelta del critico che segue');
    await tapText(page, '#risultato', 'Sì, critico da taglio');
    await typedRoll(page, '60');
    await assertReachable(page, 'il risultato');
    await tapOn(page, '#applica');
    await assertReachable(page, 'la domanda del nome');
    await withCombatant(page);
    await assertReachable(page, 'gli effetti applicati');
    // Who attacks, then a reminder on the attacker, with its own key to take it off.
    await pick(page, '#critico-tipo', 2);
    await typedRoll(page, '90');
    await tapOn(page, '#applica');
    await tapText(page, '.applica', 'Thorg il Rosso');
    await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent === 'Chi attacca:');
    await assertReachable(page, 'la domanda di chi attacca');
    await whoAttacks(page, 'Orm');
    await typeInto(page, '#tiro-effetto', '10');
    await tapOn(page, '#usa-effetto');
    await page.waitForSelector('#vai-scontro', { visible: true });
    await tab(page, 'scontro');
    await tapOn(page, '#turno');
    await page.waitForSelector('#combattenti .di-turno .leva');
    await assertReachable(page, 'lo scontro');
    await tapOn(page, '#combattenti .modifica');
    await assertReachable(page, 'le figure a mano');
    await tapOn(page, '#combattenti .togli');
    await assertReachable(page, 'la domanda prima di togliere');
    await tapOn(page, '#nuova');
    await assertReachable(page, 'la domanda della partita nuova');
    await tab(page, 'giornale');
    await assertReachable(page, 'il giornale');
    await page.close();
  });

  for (const [size, viewport] of [['telefono', phone], ['tablet', tablet],
    ['telefono piccolo', { ...phone, width: 360, height: 640 }],
    ['tablet in verticale', { ...tablet, width: 768, height: 1024 }],
    ['telefono in orizzontale', { ...phone, width: 844, height: 390 }]]) {
    test(`${size} (${viewport.width}x${viewport.height}): niente è più largo dello schermo, il testo si legge senza zoom`, async () => {
      const page = await open(browser, viewport);
      // Something wider than the screen widens the page's own width: the
      // browser then lays it out wider than the phone and shrinks it.
      assert.equal(await page.evaluate(() => window.innerWidth), viewport.width, 'la pagina è larga quanto lo schermo');
      await withCombatant(page);
      for (const k of kinds.concat(views)) {
        await tab(page, k);
        const [wide, width] = await page.evaluate(() => [document.documentElement.scrollWidth - window.innerWidth, window.innerWidth]);
        assert.ok(wide <= 0, `${k}: ${wide} px oltre lo schermo`);
        assert.equal(width, viewport.width, `${k}: la pagina è larga quanto lo schermo`);
      }
      await tab(page, 'scontro');
      await tapOn(page, '#combattenti .modifica');
      const form = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(form <= 0, `figure a mano: ${form} px oltre lo schermo`);
      await tab(page, 'critico');
      await withResult(page);
      const sizes = await page.evaluate(() => [...document.querySelectorAll('#risultato p, #risultato li, label, select, button')]
        .map((e) => parseFloat(getComputedStyle(e).fontSize)));
      assert.ok(Math.min(...sizes) >= 15, `testo di ${Math.min(...sizes)} px`);
      const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(wide <= 0, `risultato: ${wide} px oltre lo schermo`);
      if (viewport.width >= 1000) {
        const [choices, result] = await page.evaluate(() => ['#pannello-critico', '#risultato']
          .map((s) => document.querySelector(s).getBoundingClientRect().toJSON()));
        assert.ok(result.left >= choices.right, 'sul tablet il risultato sta accanto alle scelte');
      }
      await page.close();
    });
  }

  // A failure that calls a critical: two boxes, the lines under them, the
  // keys. Right after each answer the keys that come next are on the
  // screen with no scrolling by hand, and the result's start as well
  // when the whole of it fits.
  for (const [size, viewport] of [['telefono', phone], ['telefono piccolo', { ...phone, width: 360, height: 640 }],
    ['telefono in orizzontale', { ...phone, width: 844, height: 390 }], ['tablet', tablet],
    ['tablet in verticale', { ...tablet, width: 768, height: 1024 }]]) {
    test(`${size}: dopo un risultato lungo «Applica gli effetti» è sullo schermo`, async () => {
      const page = await open(browser, viewport);
      const where = (selector) => page.evaluate((s) => {
        const r = document.querySelector(s).getBoundingClientRect();
        const out = document.querySelector('#risultato > :first-child').getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, height: window.innerHeight, start: out.top };
      }, selector);
      const inView = (box, what) => {
        assert.ok(box.top >= 0 && box.bottom <= box.height, `${what}: da ${box.top} a ${box.bottom}, schermo di ${box.height}`);
        if (box.bottom - box.start <= box.height) assert.ok(box.start >= 0, `${what}: l'inizio del risultato a ${box.start}`);
      };
      await tab(page, 'maldestro');
      await pick(page, '#maldestro-tabella', 1);
      await typedRoll(page, '93');
      inView(await where('#usa'), 'il tiro del critico che segue');
      await typedRoll(page, '50');
      assert.equal(await page.$$eval('#risultato .parte', (ps) => ps.length), 2);
      inView(await where('#applica'), 'Applica gli effetti');
      await page.close();
    });
  }

  for (const scheme of ['light', 'dark']) {
    test(`tema ${scheme === 'light' ? 'chiaro' : 'scuro'}: il tema del dispositivo, ad alto contrasto`, async () => {
      const colours = [];
      for (const [size, viewport] of [['telefono', phone], ['tablet', tablet]]) {
        const page = await open(browser, viewport);
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        await withResult(page);
        const c = await page.evaluate(() => {
          const style = (s) => getComputedStyle(document.querySelector(s));
          return {
            page: [style('body').color, getComputedStyle(document.documentElement).backgroundColor],
            part: [style('.parte .riga').color, style('.parte').backgroundColor],
            effects: [style('.parte .effetti').color, style('.parte').backgroundColor],
            key: [style('#scheda-critico').color, style('#scheda-critico').backgroundColor],
          };
        });
        for (const [what, [fg, bg]] of Object.entries(c)) {
          assert.ok(contrast(fg, bg) >= 7, `${size}, ${what}: contrasto ${contrast(fg, bg).toFixed(1)} (${fg} su ${bg})`);
        }
        colours.push(c.page[1]);
        await page.screenshot({ path: path.join(shots, `${size}-${scheme}.png`), fullPage: true });
        await withCombatant(page);
        await tab(page, 'scontro');
        const title = await page.$eval('#scontro-titolo', (e) => e.textContent);
        await tapOn(page, '#round');
        await page.waitForFunction((t) => document.querySelector('#scontro-titolo').textContent !== t, {}, title);
        await tapOn(page, '#turno');
        await page.waitForSelector('#combattenti .turno');
        const f = await page.evaluate(() => {
          const style = (s) => getComputedStyle(document.querySelector(s));
          return {
            figure: [style('.cifre dd').color, style('.combattente').backgroundColor],
            label: [style('.cifre dt').color, style('.combattente').backgroundColor],
            turn: [style('.turno').color, style('.turno').backgroundColor],
            message: [style('#scontro-messaggi').color, getComputedStyle(document.documentElement).backgroundColor],
          };
        });
        for (const [what, [fg, bg]] of Object.entries(f)) {
          assert.ok(contrast(fg, bg) >= 7, `${size}, scontro, ${what}: contrasto ${contrast(fg, bg).toFixed(1)} (${fg} su ${bg})`);
        }
        await page.screenshot({ path: path.join(shots, `${size}-${scheme}-scontro.png`), fullPage: true });
        await tapOn(page, '#combattenti .modifica');
        await page.screenshot({ path: path.join(shots, `${size}-${scheme}-a-mano.png`), fullPage: true });
        await tab(page, 'giornale');
        await page.screenshot({ path: path.join(shots, `${size}-${scheme}-giornale.png`), fullPage: true });
        await page.close();
      }
      const dark = contrast(colours[0], 'rgb(0, 0, 0)') < contrast(colours[0], 'rgb(255, 255, 255)');
      assert.equal(dark, scheme === 'dark', `fondo ${colours[0]} per il tema ${scheme}`);
    });
  }
});
