// The compiled core travels inside the page packed with deflate. The
// browser's DecompressionStream unpacks it; where there is none (Safari
// before 16.4, Firefox before 113) the page's own inflate does, tried here
// on every kind of block that deflate writes and on the core itself. A
// browser with none of the newer parts, that also compiles only in the
// background as older Chrome does, gives the same result as any other.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import { launch, open, phone, singleFile } from './browser.js';
import { shown, typedRoll } from './page.js';

// Bytes that deflate treats in every way: noise it cannot shorten, a
// stretch of one byte (copies from one byte back), words repeated near
// and far (copies of every length, from up to 32 KB back), and noise
// again, repeated once from 30,000 bytes back.
function sample() {
  let seed = 12345;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed >> 16 & 255;
  };
  const noise = (n) => Buffer.from(Array.from({ length: n }, random));
  const names = ['colpo', 'critico', 'fallimento', 'Pf', 'round'];
  const words = Array.from({ length: 4000 }, (_, i) => names[random() % 5] + (i % 97) + (random() % 7 ? ' ' : '\n'));
  const far = noise(30000);
  return Buffer.concat([noise(5000), Buffer.alloc(1000, 65), Buffer.from(words.join('')), far, far, noise(300)]);
}

const data = sample();
const packings = [
  ['blocchi copiati come sono', { level: 0 }],
  ['codici fissi', { strategy: zlib.constants.Z_FIXED }],
  ['codici propri del blocco', { level: 9 }],
  ['solo codici, nessuna copia', { strategy: zlib.constants.Z_HUFFMAN_ONLY }],
  ['copie da un byte indietro', { strategy: zlib.constants.Z_RLE }],
];

describe('il nucleo impacchettato', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser.close(); });

  test("l'inflate della pagina ridà i byte di ogni tipo di blocco, e il nucleo come DecompressionStream", async () => {
    const page = await open(browser, phone);
    const unpack = (b64) => page.evaluate((text) => {
      const bytes = inflateZlib(Uint8Array.from(atob(text), (c) => c.charCodeAt(0)));
      return Array.from(bytes, (b) => String.fromCharCode(b)).join('');
    }, b64).then((s) => Buffer.from(s, 'latin1'));
    for (const [what, options] of packings) {
      const packed = zlib.deflateSync(data, options);
      assert.ok((await unpack(packed.toString('base64'))).equals(data), what);
    }
    assert.equal((await unpack(zlib.deflateSync(Buffer.alloc(0)).toString('base64'))).length, 0, 'niente');
    const same = await page.evaluate(async () => {
      const packed = Uint8Array.from(atob(document.getElementById('nucleo').textContent), (c) => c.charCodeAt(0));
      const ours = inflateZlib(packed);
      const theirs = new Uint8Array(await new Response(new Response(packed).body
        .pipeThrough(new DecompressionStream('deflate'))).arrayBuffer());
      return ours.length > 0 && ours.length === theirs.length && ours.every((b, i) => b === theirs[i]);
    });
    await page.close();
    assert.ok(same);
  });

  test('un browser senza DecompressionStream né Uint8Array.fromBase64, che compila solo in disparte, dà lo stesso risultato', async () => {
    const usual = await open(browser, phone);
    await typedRoll(usual, '95');
    const expected = await shown(usual);
    await usual.close();

    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.evaluateOnNewDocument(() => {
      delete window.DecompressionStream;
      delete Uint8Array.fromBase64;
      WebAssembly.Module = function Module() {
        throw new RangeError('WebAssembly.Compile is disallowed on the main thread');
      };
      const compile = WebAssembly.compile;
      WebAssembly.compile = (bytes) => {
        window.compiledInBackground = true;
        return compile(bytes);
      };
    });
    await page.goto(singleFile, { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.pronto !== undefined);
    assert.equal(await page.evaluate(() => window.compiledInBackground), true);
    await typedRoll(page, '95');
    const result = await shown(page);
    await page.close();
    assert.deepEqual(result, expected);
  });
});
