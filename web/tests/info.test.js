// The page's information section: opened from the foot of the page, it
// shows the version of the build (the project's, in CMakeLists.txt), the
// licence as LICENSE gives it and the notices of the code that emscripten
// compiles into the page, readable on a phone without sideways scrolling;
// the hosted page shows the same.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { hostedDir, launch, open, phone, root } from './browser.js';
import { serve } from './serve.js';

const projectVersion = fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8')
  .match(/^project\(zedul VERSION ([0-9.]+) /m)[1];
const licence = fs.readFileSync(path.join(root, 'LICENSE'), 'utf8').trim();
const notices = fs.readFileSync(path.join(root, 'notices/page.txt'), 'utf8').trim();

async function information(page) {
  const closed = await page.$eval('#versione', (e) => e.checkVisibility());
  await page.click('#informazioni summary');
  return page.evaluate((shownClosed) => ({
    shownClosed,
    version: document.querySelector('#versione').textContent,
    licence: document.querySelector('#licenza').innerText,
    notices: document.querySelector('#terzi').innerText,
    shown: document.querySelector('#licenza').checkVisibility(),
    sideways: document.scrollingElement.scrollWidth > window.innerWidth,
  }), closed);
}

function assertInformation(info) {
  assert.equal(info.shownClosed, false, 'chiusa finché non si tocca');
  assert.ok(info.shown);
  // A local build says so beside its version; a release shows it bare.
  const local = `Versione ${projectVersion}~locale (compilazione locale, non una versione pubblicata).`;
  assert.ok(info.version === `Versione ${projectVersion}.` || info.version === local, info.version);
  // Every word of the files, in their order; the paragraphs reflow.
  const words = (text) => text.replace(/^== /gm, '').split(/\s+/).filter(Boolean).join(' ');
  assert.equal(words(info.licence), words(licence));
  assert.equal(words(info.notices), words(notices));
  for (const library of ['Emscripten', 'musl', 'libc++ e libc++abi']) {
    assert.ok(info.notices.includes(library), library);
  }
  assert.equal(info.sideways, false);
}

describe('informazioni', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser.close(); });

  test('il file unico mostra versione, licenza e avvisi del codice di terzi', async () => {
    const page = await open(browser, phone);
    assertInformation(await information(page));
    await page.close();
  });

  test('la pagina per il web mostra lo stesso', async () => {
    const server = await serve(hostedDir);
    try {
      const page = await open(browser, phone, `http://127.0.0.1:${server.address().port}/`);
      assertInformation(await information(page));
      await page.close();
    } finally {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    }
  });
});
