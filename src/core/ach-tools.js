// The file tools for the page: repair, ASCII folding, CSV reading, ACH generation and prenote
// batches, backed by the WebAssembly engine. This module marshals only: every rule is the
// engine's. Texts cross as bytes when they are ASCII (every text the tools write is), else unit
// by unit; rows travel flat (one text of all cells plus where each cell and row ends).
import { engine, guarded, decodeUnits, asText, sourceText, ANALYSIS } from './engine-module.js';

// ---------------------------------------------------------------------------------------------
// Shared marshalling

function list(value) {
  return Array.isArray(value) ? value : [];
}

// A handle's result, decoded, then the handle freed.
function take(handle, read) {
  try {
    return read(handle);
  } finally {
    handle.delete();
  }
}

const encoder = new TextEncoder();
const ascii = new TextDecoder(); // UTF-8, whose decoder is the fastest, reads ASCII bytes as ASCII

// Writes text into an engine buffer reserved at byte address at: an ASCII text as bytes through
// the encoder (widened by the engine), anything else unit by unit (lone surrogates kept).
function writeText(target, at, text) {
  const n = text.length;
  if (n >= 256) {
    const { read, written } = encoder.encodeInto(text, new Uint8Array(engine.HEAPU16.buffer, at, n));
    if (read === n && written === n) {
      target.widenAscii(n);
      return;
    }
  }
  const heap = engine.HEAPU16; // read after reserving: the memory may have grown
  const ptr = at >>> 1;
  for (let i = 0; i < n; i++) heap[ptr + i] = text.charCodeAt(i);
}

function inText(text) {
  const t = new engine.ToolsText();
  writeText(t, t.reserve(text.length), text);
  return t;
}

// A result's text: decoded as bytes when the engine says it is ASCII.
function outText(handle) {
  const bytes = handle.asciiText();
  return bytes ? ascii.decode(bytes) : decodeUnits(handle.text());
}

// Rows (lists of cell texts) written into an engine grid: every cell's text joined once, and
// where each cell and row ends.
function gridOf(rows) {
  const rowList = list(rows);
  let cellCount = 0;
  for (const row of rowList) cellCount += list(row).length;
  const cellEnds = new Uint32Array(cellCount);
  const rowEnds = new Uint32Array(rowList.length);
  const texts = new Array(rowList.length);
  let c = 0;
  let length = 0;
  for (let r = 0; r < rowList.length; r++) {
    const row = list(rowList[r]);
    let strings = true;
    for (let i = 0; i < row.length; i++) {
      const cell = row[i];
      if (typeof cell !== 'string') strings = false;
      length += asText(cell).length;
      cellEnds[c++] = length;
    }
    rowEnds[r] = c;
    texts[r] = strings ? row.join('') : row.map(asText).join('');
  }
  const all = texts.join('');
  const grid = new engine.Grid();
  writeText(grid, grid.reserveText(all.length), all);
  const cellPtr = grid.reserveCells(cellCount) >>> 2;
  const rowPtr = grid.reserveRows(rowEnds.length) >>> 2;
  engine.HEAPU32.set(cellEnds, cellPtr); // read after every reserve: the memory may have grown
  engine.HEAPU32.set(rowEnds, rowPtr);
  return grid;
}

// The caller's local date and time: the creation date and time of a generated file.
function localNow(now) {
  const d = now instanceof Date && !Number.isNaN(now.getTime()) ? now : new Date();
  return {
    year: d.getFullYear(),
    month: d.getMonth() + 1,
    day: d.getDate(),
    hour: d.getHours(),
    minute: d.getMinutes(),
  };
}

// ---------------------------------------------------------------------------------------------
// Repair and ASCII folding

export const toAsciiSafe = guarded(function toAsciiSafe(s) {
  const t = inText(asText(s));
  try {
    return take(engine.toAsciiSafe(t), (h) => decodeUnits(h.view()));
  } finally {
    t.delete();
  }
});

// → { text, fixes, changed }, plus errors when a control value was too wide to write.
export const autoFixAch = guarded(function autoFixAch(text) {
  text = asText(text);
  const t = inText(text);
  let h;
  try {
    h = engine.autoFixAch(t);
  } finally {
    t.delete();
  }
  return take(h, (h) => {
    const out = {
      text: h.sameAsInput() ? text : outText(h),
      fixes: h.fixes(),
      changed: h.changed(),
    };
    const errors = h.errors();
    if (errors.length) out.errors = errors;
    return out;
  });
});

// ---------------------------------------------------------------------------------------------
// CSV import and ACH generation

const presets = engine.bankPresets();
export const BANK_PRESETS = Object.freeze(
  Object.fromEntries(
    presets.map(({ key, label, destRouting, destName, balancedOffset }) => [
      key,
      Object.freeze({ label, destRouting, destName, balancedOffset }),
    ]),
  ),
);
export const SAMPLE_CSV = engine.sampleCsv();

// → { headers, rows }: the first non-blank row and every later one, cells trimmed.
export const parseCsv = guarded(function parseCsv(text) {
  const t = inText(asText(text));
  let handle;
  try {
    handle = engine.parseCsv(t);
  } finally {
    t.delete();
  }
  return take(handle, (g) => {
    const all = outText(g);
    const cellEnds = g.cellEnds();
    const rowEnds = g.rowEnds();
    const rows = new Array(rowEnds.length);
    let cell = 0;
    let from = 0;
    for (let r = 0; r < rowEnds.length; r++) {
      const row = new Array(rowEnds[r] - cell);
      for (let i = 0; cell < rowEnds[r]; i++, cell++) {
        row[i] = all.slice(from, cellEnds[cell]);
        from = cellEnds[cell];
      }
      rows[r] = row;
    }
    if (rows.length === 0) return { headers: [], rows: [] };
    return { headers: rows[0], rows: rows.slice(1) };
  });
});

const MAP_KEYS = ['nameCol', 'routingCol', 'accountCol', 'amountCol', 'typeCol', 'idCol', 'addendaCol'];
const CONFIG_TEXTS = [
  'destRouting',
  'destName',
  'originId',
  'originName',
  'companyName',
  'companyId',
  'secCode',
  'entryDesc',
  'effectiveDate',
  'offsetRouting',
  'offsetAccount',
];

function columnMap(map) {
  const m = {};
  for (const k of MAP_KEYS) m[k] = map && Number.isInteger(map[k]) ? map[k] : -1;
  return m;
}

function config(cfg) {
  const c = { balancedOffset: Boolean(cfg && cfg.balancedOffset) };
  for (const k of CONFIG_TEXTS) c[k] = asText(cfg && cfg[k]);
  return c;
}

function generated(h) {
  const out = {
    text: outText(h),
    errors: h.errors(),
    entryCount: h.entryCount(),
    totalCreditCents: h.totalCreditCents(),
    totalDebitCents: h.totalDebitCents(),
  };
  if (out.errors.length === 0) out.summaryLabel = h.summaryLabel();
  return out;
}

// → GeneratorResult. now (optional) stands in for the page's clock.
export const csvToAch = guarded(function csvToAch(rows, map, cfg, now) {
  const grid = gridOf(rows);
  try {
    return take(engine.csvToAch(grid, columnMap(map), config(cfg), localNow(now)), generated);
  } finally {
    grid.delete();
  }
});

// → GeneratorResult: every row as a $0.00 prenote, entry description PRENOTE, no offset.
export const buildPrenoteBatch = guarded(function buildPrenoteBatch(rows, cfg, now) {
  const grid = gridOf(rows);
  try {
    return take(engine.buildPrenoteBatch(grid, config(cfg), localNow(now)), generated);
  } finally {
    grid.delete();
  }
});

// A typed dollar amount as two-decimal text ("$1,250.5" → "1250.50"), or null when the engine
// refuses it (a sign, a comma out of thousands place, three decimals, above $99,999,999.99).
export function parseValidDollarInput(raw) {
  return engine.parseValidDollarInput(raw == null ? '' : asText(raw));
}

// The transaction code the generator writes for a row's type text ("22" for empty text), or
// null when the generator refuses the type.
export function resolveTxCode(type) {
  return engine.resolveTxCode(type == null ? '' : asText(type));
}

// ---------------------------------------------------------------------------------------------
// Editing, merge, reversal and pain.001

const asciiEncoder = new TextEncoder();
const utf8Decoder = new TextDecoder('utf-8');

// A whole text written into an engine buffer: an ASCII text as bytes widened in place by the
// engine, any other text unit by unit (lone surrogates kept).
function unitsIn(text) {
  const buf = new engine.UnitBuffer();
  const n = text.length;
  const at = buf.reserve(n);
  if (n >= 256) {
    // UTF-8 takes one byte per unit exactly when every unit is ASCII.
    const { read, written } = asciiEncoder.encodeInto(text, new Uint8Array(engine.HEAPU16.buffer, at, n));
    if (read === n && written === n) {
      buf.widenAscii(n);
      return buf;
    }
  }
  const heap = engine.HEAPU16; // read after reserve: the memory may have grown
  const ptr = at >>> 1;
  for (let i = 0; i < n; i++) heap[ptr + i] = text.charCodeAt(i);
  return buf;
}

// Runs op on the text's buffer, then frees the buffer.
function withUnits(text, op) {
  const buf = unitsIn(text);
  try {
    return op(buf);
  } finally {
    buf.delete();
  }
}

const wholeOr = (v, fallback) => (Number.isInteger(v) ? v : fallback);

// Keys of an entry patch as the engine takes them: texts stay texts (others are absent), the
// amount goes as a number (anything else as NaN, which the engine refuses).
function entryPatch(p) {
  const out = {};
  if (!p || typeof p !== 'object') return out;
  for (const k of ['transactionCode', 'routing', 'account', 'receiverName', 'identificationNumber']) {
    if (p[k] != null) out[k] = asText(p[k]);
  }
  if (p.amountCents != null) out.amountCents = typeof p.amountCents === 'number' ? p.amountCents : NaN;
  return out;
}

// → EditResult { text, error? }: on a refusal the input text itself comes back.
function editResult(input, h) {
  const error = h.error();
  return error === undefined ? { text: decodeUnits(h.text()) } : { text: input, error };
}

export const updateAchEntry = guarded(function updateAchEntry(text, lineNumber, patch) {
  text = asText(text);
  const p = entryPatch(patch);
  return withUnits(text, (b) => take(engine.updateAchEntry(b, wholeOr(lineNumber, 0), p), (h) => editResult(text, h)));
});

export const addAchEntry = guarded(function addAchEntry(text, entry, batchIndex = 1) {
  text = asText(text);
  const p = entryPatch(entry);
  const batch = batchIndex == null ? 1 : wholeOr(batchIndex, 0);
  return withUnits(text, (b) => take(engine.addAchEntry(b, p, batch), (h) => editResult(text, h)));
});

export const updateAchRawLine = guarded(function updateAchRawLine(text, lineNumber, patches) {
  text = asText(text);
  const fields = list(patches).map((p) => ({
    start: typeof p?.start === 'number' ? p.start : NaN,
    end: typeof p?.end === 'number' ? p.end : NaN,
    value: asText(p?.value),
    padChar: p?.padChar == null ? ' ' : asText(p.padChar),
    alignRight: p?.align === 'right',
  }));
  return withUnits(text, (b) =>
    take(engine.updateAchRawLine(b, wholeOr(lineNumber, 0), fields), (h) => editResult(text, h)),
  );
});

// → { text }: a line that is not an Entry Detail leaves the text as it was. The one refusal, a
// result too large to write, comes as error with the input text.
export const deleteAchEntry = guarded(function deleteAchEntry(text, lineNumber) {
  text = asText(text);
  return withUnits(text, (b) => take(engine.deleteAchEntry(b, wholeOr(lineNumber, 0)), (h) => editResult(text, h)));
});

// → { text, batchCount, errors }. The texts travel as one buffer and where each one ends.
export const mergeAchFiles = guarded(function mergeAchFiles(texts) {
  const all = list(texts).map(asText);
  const ends = [];
  let at = 0;
  for (const t of all) ends.push((at += t.length));
  return withUnits(all.join(''), (b) =>
    take(engine.mergeAchFiles(b, ends), (h) => ({
      text: decodeUnits(h.text()),
      batchCount: h.count(0),
      errors: h.errors(),
    })),
  );
});

// → { text, flippedCount }, or the input text with error when the result would be too large.
export const reverseAchFile = guarded(function reverseAchFile(text) {
  text = asText(text);
  return withUnits(text, (b) =>
    take(engine.reverseAchFile(b), (h) => {
      const error = h.error();
      return error === undefined
        ? { text: decodeUnits(h.text()), flippedCount: h.count(0) }
        : { text, flippedCount: 0, error };
    }),
  );
});

export const REVERSAL_TX_MAP = Object.freeze(engine.reversalTxMap());

// → { text, errors, warnings, meta: { batches, entries } }. now (optional) stands in for the
// page's clock: the creation stamp, and the date of a block without a usable execution date.
export const pain001ToAch = guarded(function pain001ToAch(xmlText, now) {
  const t = localNow(now);
  return withUnits(asText(xmlText), (b) =>
    take(engine.pain001ToAch(b, t), (h) => ({
      text: decodeUnits(h.text()),
      errors: h.errors(),
      warnings: h.warnings(),
      meta: { batches: h.count(0), entries: h.count(1) },
    })),
  );
});

// The XML document of an analysis from analyzeAch, with how many entries it holds and how many
// debit entries it left out: { text, transfers, debitsLeftOut }; a document too large to write
// throws an Error with the message. now (optional) stands in for
// the clock: the creation time and the date of a batch without a usable effective date (UTC).
export const pain001Export = guarded(function pain001Export(result, opts, now) {
  // The analysed text itself when the analysis came from analyzeAch; else its lines.
  const records = sourceText(result) ?? Array.prototype.join.call(result && result.lines ? result.lines : [], '\n');
  const d = now instanceof Date && !Number.isNaN(now.getTime()) ? now : new Date();
  const utc = {
    year: d.getUTCFullYear(),
    month: d.getUTCMonth() + 1,
    day: d.getUTCDate(),
    hour: d.getUTCHours(),
    minute: d.getUTCMinutes(),
    second: d.getUTCSeconds(),
  };
  const fileName = opts && opts.fileName != null ? asText(opts.fileName) : undefined;
  const mask = Boolean(opts && opts.maskAccounts);
  // The document holds no unpaired surrogate, so it crosses as UTF-8, which decodes fastest.
  return withUnits(records, (b) =>
    take(engine.achToPain001(b, mask, fileName, utc), (h) => {
      const error = h.error();
      if (error !== undefined) throw new Error(error);
      return {
        text: utf8Decoder.decode(h.textUtf8()),
        transfers: h.count(0),
        debitsLeftOut: h.count(1),
      };
    }),
  );
});

// The XML document of an analysis from analyzeAch; credits only.
export const achToPain001 = guarded(function achToPain001(result, opts, now) {
  return pain001Export(result, opts, now).text;
});

// ---------------------------------------------------------------------------------------------
// Whether the repair would change an analysed text

// → { changes, error? }: whether autoFixAch would change the analysis's text, and the message
// when it refuses (a result too large). Worked out inside the engine on the text it already
// holds, once per analysis: nothing crosses but the answer.
export const repairCheck = guarded(function repairCheck(analysis) {
  const owner = analysis && analysis[ANALYSIS];
  if (!owner) throw new TypeError('not an analysis from analyzeAch');
  if (!owner.repair) {
    const outcome = owner.h.repairOutcome();
    owner.repair = outcome === 2 ? { changes: false, error: owner.h.repairError() } : { changes: outcome === 1 };
  }
  return { ...owner.repair };
});
