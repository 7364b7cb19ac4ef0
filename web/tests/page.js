// What a master does on the page, as the tests do it: tap a tab, a key or
// a button, pick from a list, type a number; and what the page shows of a
// result, read back from the screen; the journal exported.
import fs from 'node:fs';

// Taps the middle of an element, as a finger would.
export async function tapOn(page, selector) {
  await page.waitForSelector(selector, { visible: true });
  await page.tap(selector);
}

// Taps the element inside a container whose text is exactly this.
export async function tapText(page, container, text) {
  const handle = await page.waitForFunction((c, t) => {
    const box = document.querySelector(c);
    if (!box) return null;
    return [...box.querySelectorAll('button, label')].find((e) => e.textContent.trim() === t && e.offsetParent !== null) || null;
  }, {}, container, text);
  await handle.asElement().tap();
}

export const tab = (page, kind) => tapOn(page, '#scheda-' + kind);

export async function pick(page, selector, value) {
  await page.select(selector, String(value));
}

export async function typeInto(page, selector, text) {
  await page.waitForSelector(selector, { visible: true });
  await page.$eval(selector, (e) => { e.value = ''; });
  await page.type(selector, text);
}

// Marks what the result shows now, so that a later wait can tell when the
// page has drawn it again (a roll may well come out the same as before).
const markShown = (page) => page.$eval('#risultato', (out) => {
  for (const e of out.children) e.dataset.prima = '';
});
const drawnAgain = (page) => page.waitForFunction(() => {
  const first = document.querySelector('#risultato').firstElementChild;
  return first !== null && first.dataset.prima === undefined;
});

// A roll of the master's dice: typed into the roll's field, then confirmed.
export async function typedRoll(page, text) {
  await typeInto(page, '#tiro', text);
  await markShown(page);
  await tapOn(page, '#usa');
  await drawnAgain(page);
}

// The program's roll, one tap: on "Tira per me", or on "Tira ancora per me"
// under a result.
export async function programRoll(page, button = '#tira') {
  await markShown(page);
  await tapOn(page, button);
  await drawnAgain(page);
}

// The result on the screen: its name, each part with its title (a later
// part's own, or the result's name), working, row and effects lines, and
// the lines under it; the question it asks, if any, and any message.
export function shown(page) {
  return page.$eval('#risultato', (out) => {
    const text = (e) => (e ? e.textContent.trim() : '');
    const all = (e, s) => [...e.querySelectorAll(s)].map(text);
    const name = text(out.querySelector('h2'));
    return {
      name,
      parts: [...out.querySelectorAll('.parte')].map((p) => ({
        title: text(p.querySelector('h3')) || name,
        working: text(p.querySelector('.conti')),
        lines: all(p, '.riga'),
        effects: all(p, '.effetti'),
      })),
      under: all(out, '.sotto li'),
      question: text(out.querySelector('.domanda label, .domanda .etichetta')),
      error: text(out.querySelector('.errore')),
    };
  });
}

// A part as the console's box reads it: every text line after the rule,
// one after another.
export const asBox = (part) => ({ title: part.title, text: [part.working, ...part.lines, ...part.effects].join(' ') });

// Taps "Esporta il giornale" with the browser's downloads going to the
// folder given: the names of the files downloaded there, once there is one.
export async function exportJournal(page, downloads) {
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await tab(page, 'giornale');
  await tapOn(page, '#esporta');
  let files = [];
  for (let i = 0; i < 100 && files.length === 0; i++) {
    files = fs.readdirSync(downloads).filter((f) => f.endsWith('.txt'));
    await new Promise((r) => setTimeout(r, 50));
  }
  return files;
}

// Answers who attacks, in the dialog that applies a result's effects,
// once the page asks it: not known (nothing given), the one on turn
// ("acting"), the last attacker again ("again"), one of the combatants
// offered by its name, or a name typed.
export async function whoAttacks(page, name) {
  await page.waitForFunction(() => document.querySelector('.applica .etichetta')?.textContent === 'Chi attacca:');
  if (name === undefined) return tapOn(page, '#attaccante-ignoto');
  if (name === 'acting') return tapOn(page, '#attaccante-di-turno');
  if (name === 'again') return tapOn(page, '#ancora-attaccante');
  const offered = await page.$$eval('.applica .scelta button', (bs) => bs.map((b) => b.textContent));
  if (offered.includes(name)) return tapText(page, '.applica', name);
  await typeInto(page, '#nome-nuovo', name);
  return tapOn(page, '#usa-nome');
}
