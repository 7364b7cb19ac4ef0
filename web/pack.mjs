// The compiled core as the page carries it: the WebAssembly packed with
// deflate (zlib's format, level 9) and written in base64, less than half
// the text of the plain base64 for the browser to read, and lighter
// gzipped too. The page unpacks it with the browser's own
// DecompressionStream, or with its own inflate where there is none.
//   node web/pack.mjs zedul_core.wasm zedul_core.wasm.b64
import fs from 'node:fs';
import zlib from 'node:zlib';

const [from, to] = process.argv.slice(2);
if (!from || !to) {
  console.error('uso: node web/pack.mjs NUCLEO.wasm USCITA');
  process.exit(2);
}
const packed = zlib.deflateSync(fs.readFileSync(from), { level: 9 });
fs.writeFileSync(to, packed.toString('base64'));
