// The compiled core, carried inside the page as text (web/pack.mjs):
// unpacked and compiled as soon as the browser has read this far, before
// it reads the rest of the page, so that the page's script finds it ready.
// app.js makes the module an instance for emscripten's glue.
'use strict';

// Inflate (RFC 1950 and 1951), for the browsers that have no
// DecompressionStream: the zlib stream web/pack.mjs makes, unpacked.
function inflateZlib(data) {
  let at = 2; // past the zlib header
  let held = 0; // the bits read ahead of the ones used, and how many
  let count = 0;
  let out = new Uint8Array(data.length * 3);
  let size = 0;
  // After every call fewer than 8 bits are held: the rest of one byte.
  const bits = (n) => {
    while (count < n) {
      held |= data[at++] << count;
      count += 8;
    }
    const value = held & ((1 << n) - 1);
    held >>>= n;
    count -= n;
    return value;
  };
  const room = (n) => {
    if (size + n <= out.length) return;
    const bigger = new Uint8Array(Math.max(2 * out.length, size + n));
    bigger.set(out);
    out = bigger;
  };
  // A canonical Huffman code from the length of each symbol's code: how
  // many codes there are of each length, and the symbols in code order.
  const huffman = (lengths) => {
    const counts = new Uint16Array(16);
    const next = new Uint16Array(16);
    for (const l of lengths) counts[l]++;
    for (let l = 1; l < 15; l++) next[l + 1] = next[l] + counts[l];
    const symbols = new Uint16Array(lengths.length);
    lengths.forEach((l, s) => {
      if (l) symbols[next[l]++] = s;
    });
    return { counts, symbols };
  };
  // One symbol, its code read a bit at a time from the first bit.
  const decode = ({ counts, symbols }) => {
    let code = 0;
    let first = 0;
    let index = 0;
    for (let l = 1; l < 16; l++) {
      code |= bits(1);
      if (code < first + counts[l]) return symbols[index + code - first];
      index += counts[l];
      first = (first + counts[l]) << 1;
      code <<= 1;
    }
    throw new Error('nucleo: codice non valido');
  };
  // The lengths and distances of a copy: a base and extra bits for each code.
  const lengthBase = [];
  const lengthExtra = [];
  for (let i = 0, base = 3; i < 28; i++) {
    lengthExtra.push(i < 8 ? 0 : (i >> 2) - 1);
    lengthBase.push(base);
    base += 1 << lengthExtra[i];
  }
  lengthBase.push(258);
  lengthExtra.push(0);
  const distanceBase = [];
  const distanceExtra = [];
  for (let i = 0, base = 1; i < 30; i++) {
    distanceExtra.push(i < 4 ? 0 : (i >> 1) - 1);
    distanceBase.push(base);
    base += 1 << distanceExtra[i];
  }
  const fixed = new Uint8Array(288 + 30);
  fixed.fill(8, 0, 144).fill(9, 144, 256).fill(7, 256, 280).fill(8, 280, 288).fill(5, 288);
  const order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
  // The two codes of a block that brings its own.
  const dynamic = () => {
    const literals = bits(5) + 257;
    const distances = bits(5) + 1;
    const given = bits(4) + 4;
    const lengths = new Uint8Array(19);
    for (let i = 0; i < given; i++) lengths[order[i]] = bits(3);
    const lengthCode = huffman(lengths);
    const all = new Uint8Array(literals + distances);
    for (let i = 0; i < all.length;) {
      const s = decode(lengthCode);
      if (s < 16) {
        all[i++] = s;
        continue;
      }
      const value = s === 16 ? all[i - 1] : 0;
      const n = s === 16 ? 3 + bits(2) : s === 17 ? 3 + bits(3) : 11 + bits(7);
      all.fill(value, i, i + n);
      i += n;
    }
    return [huffman(all.subarray(0, literals)), huffman(all.subarray(literals))];
  };

  let last = 0;
  while (!last) {
    last = bits(1);
    const type = bits(2);
    if (type === 0) {
      // Stored: from the next whole byte, its length, the length's
      // complement, then the bytes as they are.
      held = 0;
      count = 0;
      const n = data[at] | (data[at + 1] << 8);
      at += 4;
      room(n);
      out.set(data.subarray(at, at + n), size);
      size += n;
      at += n;
      continue;
    }
    const [literal, distance] = type === 1
      ? [huffman(fixed.subarray(0, 288)), huffman(fixed.subarray(288))]
      : dynamic();
    for (;;) {
      let s = decode(literal);
      if (s === 256) break;
      if (s < 256) {
        room(1);
        out[size++] = s;
        continue;
      }
      s -= 257;
      const n = lengthBase[s] + bits(lengthExtra[s]);
      const d = decode(distance);
      const back = distanceBase[d] + bits(distanceExtra[d]);
      room(n);
      for (let i = 0; i < n; i++, size++) out[size] = out[size - back];
    }
  }
  return out.subarray(0, size);
}

// The browser's inflate, its pieces read one after another: reading
// them waits for no task of the page's, so the core is unpacked before
// the browser reads on.
async function inflateStream(data) {
  const stream = new DecompressionStream('deflate');
  const writer = stream.writable.getWriter();
  writer.write(data);
  writer.close();
  const reader = stream.readable.getReader();
  const pieces = [];
  for (let piece = await reader.read(); !piece.done; piece = await reader.read()) pieces.push(piece.value);
  const out = new Uint8Array(pieces.reduce((n, piece) => n + piece.length, 0));
  pieces.reduce((at, piece) => {
    out.set(piece, at);
    return at + piece.length;
  }, 0);
  return out;
}

// The core's WebAssembly module, compiled: a promise.
const zedulWasm = (() => {
  const text = document.getElementById('nucleo').textContent;
  const packed = Uint8Array.fromBase64
    ? Uint8Array.fromBase64(text)
    : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const code = typeof DecompressionStream === 'function'
    ? inflateStream(packed)
    : Promise.resolve().then(() => inflateZlib(packed));
  // Compiled on the page's own thread where the browser allows it: at
  // once, with no wait for a background thread while the page is read and
  // drawn. Older versions of Chrome refuse that for more than 4 KB: there
  // it is compiled in the background.
  return code.then((bytes) => {
    try {
      return new WebAssembly.Module(bytes);
    } catch {
      return WebAssembly.compile(bytes);
    }
  });
})();
