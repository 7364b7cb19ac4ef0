// The page needs no network: the single file opened from the file system
// asks for nothing beyond itself; the hosted folder, once visited, keeps
// working through its service worker when the host is gone, and names a
// manifest that lets it be installed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { launch, open, pageDir, phone, singleFile } from './browser.js';
import { shown, typedRoll } from './page.js';
import { serve } from './serve.js';

describe('senza rete', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser.close(); });

  test('il file unico, aperto dal file system, non chiede nulla fuori di sé', async () => {
    const page = await browser.newPage();
    await page.setViewport(phone);
    const asked = [];
    page.on('request', (r) => asked.push(r.url()));
    await page.goto(singleFile, { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
    await typedRoll(page, '95');
    const result = await shown(page);
    await page.close();
    assert.equal(result.parts[0].working, "Tiro 95, gravità 'T' -50 = 45: fascia 36-50");
    assert.deepEqual(asked.filter((u) => u !== singleFile && !u.startsWith('data:')), []);
  });

  test('la cartella per il web, dopo una visita, funziona anche a host spento', async () => {
    const folder = path.join(pageDir, 'hosted');
    const server = await serve(folder);
    const url = `http://127.0.0.1:${server.address().port}/`;
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.lang, 'it');
    assert.ok(manifest.icons.length > 0 && manifest.start_url);
    // The worker takes the page over once it has kept the files.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
    await typedRoll(page, '42');
    const result = await shown(page);
    await context.close();
    assert.equal(result.parts[0].working, "Tiro 42, gravità 'T' -50 = -8: fascia fino a 5");
  });
});
