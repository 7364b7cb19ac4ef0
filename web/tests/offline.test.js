// The page needs no network: the single file opened from the file system
// asks for nothing beyond itself; the hosted folder, once visited, keeps
// working through its service worker when the host is gone, and the
// browser can install it from its manifest.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { hostedDir, launch, phone, singleFile } from './browser.js';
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
    // The manifest and the icons are the hosted page's: the single file
    // names none of them.
    const links = await page.evaluate(() => [...document.querySelectorAll('link')].map((l) => l.rel));
    await page.close();
    assert.equal(result.parts[0].working, "Tiro 95, gravità 'T' -50 = 45: fascia 36-50");
    assert.deepEqual(links, []);
    // Not even a data: URL: the core is read from the page itself.
    assert.deepEqual(asked.filter((u) => u !== singleFile), []);
  });

  test('la cartella per il web, dopo una visita, funziona anche a host spento', async () => {
    const server = await serve(hostedDir);
    const stop = () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    });
    const url = `http://127.0.0.1:${server.address().port}/`;
    // The browser's own profile, new and empty: a private window could
    // not install the page.
    const page = await browser.newPage();
    try {
      await page.setViewport(phone);
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
      // The worker takes the page over once it has kept the files; then the
      // browser finds nothing that keeps the page from being installed.
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      const cdp = await page.createCDPSession();
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      const data = JSON.parse(manifest.data);
      assert.equal(data.display, 'standalone');
      // PNG icons at 192 and 512 pixels beside the drawing, and the one that
      // iOS puts on its home screen, each a PNG of its size as served.
      const pngs = data.icons.filter((i) => i.type === 'image/png').map((i) => [i.src, i.sizes]);
      assert.deepEqual(pngs, [['icon-192.png', '192x192'], ['icon-512.png', '512x512']]);
      const touch = await page.evaluate(() => document.querySelector('link[rel="apple-touch-icon"]')?.getAttribute('href'));
      assert.equal(touch, 'apple-touch-icon.png');
      const drawn = await page.evaluate((names) => Promise.all(names.map(async (name) => {
        const reply = await fetch(name);
        const bitmap = await createImageBitmap(await reply.blob());
        return [name, reply.headers.get('content-type'), bitmap.width, bitmap.height];
      })), ['icon-192.png', 'icon-512.png', 'apple-touch-icon.png']);
      assert.deepEqual(drawn, [['icon-192.png', 'image/png', 192, 192], ['icon-512.png', 'image/png', 512, 512],
        ['apple-touch-icon.png', 'image/png', 180, 180]]);
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
      await cdp.detach();
      await stop();
      await page.setOfflineMode(true);
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
      await typedRoll(page, '42');
      const result = await shown(page);
      assert.equal(result.parts[0].working, "Tiro 42, gravità 'T' -50 = -8: fascia fino a 5");
    } finally {
      await page.close();
      if (server.listening) await stop();
    }
  });
});
