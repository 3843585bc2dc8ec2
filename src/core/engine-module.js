// Loads the WebAssembly engine once; every core module awaits this same instance.
import createEngine from './engine.js';

const options = { locateFile: (file) => new URL(file, import.meta.url).href };
if (typeof process !== 'undefined' && process.versions && process.versions.node) {
  // Node has no fetch of file: URLs for the wasm; hand it the bytes.
  const { readFile } = await import('node:fs/promises');
  options.wasmBinary = await readFile(new URL('./engine.wasm', import.meta.url));
}

export const engine = await createEngine(options);

// A list whose items are made on first access and kept; it behaves as an array for indexing,
// length, iteration and the array methods, without building a million objects up front. Its
// length is answered here and the made items sit sparsely in an empty array: an array of a
// million holes alone costs a hundred milliseconds to allocate.
export function lazyList(length, make) {
  const items = [];
  const index = (prop) => {
    if (typeof prop !== 'string') return -1;
    const c = prop.charCodeAt(0);
    if (c < 48 || c > 57) return -1;
    const i = Number(prop);
    return Number.isInteger(i) && i < length && String(i) === prop ? i : -1;
  };
  return new Proxy(items, {
    get(target, prop, receiver) {
      const i = index(prop);
      if (i < 0) return prop === 'length' ? length : Reflect.get(target, prop, receiver);
      let v = target[i];
      if (v === undefined) {
        v = make(i);
        target[i] = v;
      }
      return v;
    },
    has(target, prop) {
      return index(prop) >= 0 || Reflect.has(target, prop);
    },
    getOwnPropertyDescriptor(target, prop) {
      const i = index(prop);
      if (prop === 'length') return { value: length, writable: true, enumerable: false, configurable: false };
      if (i < 0) return Reflect.getOwnPropertyDescriptor(target, prop);
      if (target[i] === undefined) target[i] = make(i);
      return { value: target[i], writable: true, enumerable: true, configurable: true };
    },
    ownKeys(target) {
      const keys = [];
      for (let i = 0; i < length; i++) keys.push(String(i));
      keys.push('length');
      return keys;
    },
  });
}

// Copies a JavaScript string into a buffer of the engine. An ASCII text (every ACH file that
// follows the rules) goes through the encoder, which writes it as bytes at native speed, and the
// engine widens those in place; anything else is copied unit by unit (lone surrogates kept).
const encoder = new TextEncoder();
export function textBuffer(text) {
  const buf = new engine.TextBuffer();
  const n = text.length;
  const at = buf.reserve(n);
  if (n >= 256) {
    // UTF-8 takes one byte per unit exactly when every unit is ASCII.
    const { read, written } = encoder.encodeInto(text, new Uint8Array(engine.HEAPU16.buffer, at, n));
    if (read === n && written === n) {
      buf.widenAscii(n);
      return buf;
    }
  }
  const ptr = at >>> 1;
  const heap = engine.HEAPU16; // read after reserve: the memory may have grown
  for (let i = 0; i < n; i++) heap[ptr + i] = text.charCodeAt(i);
  return buf;
}

// Decodes UTF-16 units (a view of engine memory) into a string, unit by unit, in chunks.
export function decodeUnits(units) {
  const parts = [];
  for (let i = 0; i < units.length; i += 8192) {
    parts.push(String.fromCharCode.apply(null, units.subarray(i, i + 8192)));
  }
  return parts.join('');
}

export function asText(value) {
  return typeof value === 'string' ? value : value == null ? '' : String(value);
}

// An analysis made by ach.js carries its engine handle and source text under this key, so the
// other core modules can reuse them instead of rebuilding the text from its lines.
export const ANALYSIS = Symbol('analysis');
export function sourceText(analysis) {
  const owner = analysis && analysis[ANALYSIS];
  return owner ? owner.text : undefined;
}
