// Loads the WebAssembly engine; every core module reaches it through the live binding `engine`
// and crosses into it through the boundary below (texts, lists, dates, shared constants).
// The module is compiled once and kept, so that a fresh instance can be made at once: after a
// failure inside the engine (an abort when memory runs out, say) its state can no longer be
// trusted, so the failing call reports it and every later call runs on a new instance.
import createEngine from './engine.js';

const wasmUrl = new URL('./engine.wasm', import.meta.url);
let compiled;
try {
  if (typeof process !== 'undefined' && process.versions && process.versions.node) {
    // Node has no fetch of file: URLs; compile the bytes.
    const { readFile } = await import('node:fs/promises');
    compiled = await WebAssembly.compile(await readFile(wasmUrl));
  } else {
    compiled = await WebAssembly.compileStreaming(fetch(wasmUrl));
  }
} catch (err) {
  // The error's kind (CompileError, TypeError of a failed fetch) belongs in its message.
  throw new Error(String(err), { cause: err });
}

// A new instance, ready when this returns: the instantiation is synchronous from the compiled
// module, and the generated loader runs to its end with it.
function instantiate() {
  const m = {
    instantiateWasm(imports, receive) {
      const instance = new WebAssembly.Instance(compiled, imports);
      receive(instance, compiled);
      return instance.exports;
    },
  };
  createEngine(m);
  return m;
}

export let engine = instantiate();
let instanceCount = 1;

// Which instance is current: objects made by an earlier one (analysis handles) must be made
// again by the current one before they are used.
export function engineGeneration() {
  return instanceCount;
}

export const ENGINE_FAILED =
  'The checker failed on this text (it may have run out of memory) and was restarted. Nothing was changed.';

// A failure inside the engine: an abort (out of memory, a broken invariant) or a C++ exception,
// which crosses as a bare number.
function engineFailure(err) {
  return err instanceof WebAssembly.RuntimeError || typeof err === 'number';
}

// fn, run so that a failure inside the engine replaces the instance and surfaces as one clear
// message; every other error passes unchanged.
export function guarded(fn) {
  return function guardedCall(...args) {
    try {
      return fn.apply(this, args);
    } catch (err) {
      if (!engineFailure(err)) throw err;
      engine = instantiate();
      instanceCount++;
      throw new Error(ENGINE_FAILED, { cause: err });
    }
  };
}

// A list whose items are made on first access and kept; it behaves as an array for indexing,
// length, iteration and the array methods, without building a million objects up front. Its
// length is answered here and the made items sit sparsely in an empty array: an array of a
// million holes alone costs a hundred milliseconds to allocate.
export function lazyList(length, makeItem) {
  const make = guarded(makeItem);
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

// ---------------------------------------------------------------------------------------------
// The boundary's JavaScript side (engine/wasm/boundary.hpp is the other): how texts, lists,
// dates and structs cross, and the constants the facades read instead of numbers of their own.

// Whole texts in. An ASCII text (every ACH file that follows the rules) goes through the
// encoder, which writes it as bytes at native speed, and the engine widens those in place;
// anything else is copied unit by unit (lone surrogates kept).
const encoder = new TextEncoder();
export function textIn(text) {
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

// Runs op on the text's buffer, then frees the buffer.
export function withText(text, op) {
  const buf = textIn(text);
  try {
    return op(buf);
  } finally {
    buf.delete();
  }
}

// A file's bytes in: copied into a buffer of the engine when every byte is ASCII (the text's
// units then are its bytes); null otherwise, for the caller to decode them with fileText.
export function bytesBuffer(bytes) {
  const buf = new engine.TextBuffer();
  const at = buf.reserve(bytes.length);
  engine.HEAPU8.set(bytes, at); // read after reserve: the memory may have grown
  if (buf.widenAsciiBytes(bytes.length)) return buf;
  buf.delete();
  return null;
}

// A file's bytes as text, as File.text() reads them: UTF-8, a leading byte-order mark dropped.
const fileDecoder = new TextDecoder();
export function fileText(bytes) {
  return fileDecoder.decode(bytes);
}

// Whole texts out: a view of engine memory, decoded at once. UTF-8 bytes for a text without
// unpaired surrogates (the decoder is the fastest way in), else UTF-16 units. A leading U+FEFF
// is part of the text, not a mark to drop.
const utf8 = new TextDecoder('utf-8', { ignoreBOM: true });
export function textOut(view) {
  return view.BYTES_PER_ELEMENT === 1 ? utf8.decode(view) : decodeUnits(view);
}

// Decodes UTF-16 units into a string, unit by unit, in chunks.
function decodeUnits(units) {
  const parts = [];
  for (let i = 0; i < units.length; i += 8192) {
    parts.push(String.fromCharCode.apply(null, units.subarray(i, i + 8192)));
  }
  return parts.join('');
}

// A result handle's answer, read, then the handle freed.
export function take(handle, read) {
  try {
    return read(handle);
  } finally {
    handle.delete();
  }
}

// Lists: the engine's lists arrive as arrays; anything that is not an array goes in as none.
export function list(value) {
  return Array.isArray(value) ? value : [];
}

// Dates. A calendar date crosses as { year, month, day }, a moment as the caller's local or UTC
// date and time; a date that is not a valid Date goes in as null (a calendar date) or now.
const validDate = (d) => d instanceof Date && !Number.isNaN(d.getTime());
export function civilDate(d) {
  return validDate(d) ? { year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate() } : null;
}
// A calendar date from the engine as midnight UTC of that day, or null.
export function dateOf(civil) {
  return civil ? new Date(Date.UTC(civil.year, civil.month - 1, civil.day)) : null;
}
export function localDateTime(now) {
  const d = validDate(now) ? now : new Date();
  return {
    year: d.getFullYear(),
    month: d.getMonth() + 1,
    day: d.getDate(),
    hour: d.getHours(),
    minute: d.getMinutes(),
  };
}
export function utcDateTime(now) {
  const d = validDate(now) ? now : new Date();
  return {
    year: d.getUTCFullYear(),
    month: d.getUTCMonth() + 1,
    day: d.getUTCDate(),
    hour: d.getUTCHours(),
    minute: d.getUTCMinutes(),
    second: d.getUTCSeconds(),
  };
}

// The engine's constants: record length and blocking factor; where each member of a compact
// batch and entry record sits (BATCH_RECORD, ENTRY_RECORD: stride and offsets); the members,
// with their defaults, of the generator's settings and column map.
const constants = engine.constants();
for (const v of Object.values(constants)) Object.freeze(v);
export const { RECORD_LENGTH, BLOCKING_FACTOR, BATCH_RECORD, ENTRY_RECORD, GENERATOR_CONFIG, COLUMN_MAP } = constants;

// The record layouts, each at its id, and each id by the layout's name.
export const LAYOUT_TABLES = engine.layoutTables();
export const LAYOUT_ID = Object.freeze(Object.fromEntries(LAYOUT_TABLES.map((l, id) => [l.name, id])));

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
