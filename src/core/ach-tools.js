// The file tools for the page: repair, ASCII folding, CSV reading, ACH generation and prenote
// batches, backed by the WebAssembly engine. This module marshals only: every rule is the
// engine's. Texts, lists, dates and settings cross through the boundary (engine-module.js);
// rows travel flat (one text of all cells plus where each cell and row ends).
import {
  engine,
  guarded,
  asText,
  sourceText,
  ANALYSIS,
  withText,
  textOut,
  take,
  list,
  localDateTime,
  utcDateTime,
  GENERATOR_CONFIG,
  COLUMN_MAP,
} from './engine-module.js';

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
  const grid = new engine.Grid();
  withText(texts.join(''), (t) => grid.adoptText(t));
  const cellPtr = grid.reserveCells(cellCount) >>> 2;
  const rowPtr = grid.reserveRows(rowEnds.length) >>> 2;
  engine.HEAPU32.set(cellEnds, cellPtr); // read after every reserve: the memory may have grown
  engine.HEAPU32.set(rowEnds, rowPtr);
  return grid;
}

// ---------------------------------------------------------------------------------------------
// Repair and ASCII folding

export const toAsciiSafe = guarded(function toAsciiSafe(s) {
  return take(
    withText(asText(s), (t) => engine.toAsciiSafe(t)),
    (h) => textOut(h.view()),
  );
});

// → { text, fixes, changed }, plus errors when a control value was too wide to write.
export const autoFixAch = guarded(function autoFixAch(text) {
  text = asText(text);
  return take(
    withText(text, (t) => engine.autoFixAch(t)),
    (h) => {
      const out = {
        text: h.sameAsInput() ? text : textOut(h.text()),
        fixes: h.fixes(),
        changed: h.changed(),
      };
      const errors = h.errors();
      if (errors.length) out.errors = errors;
      return out;
    },
  );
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
  return take(
    withText(asText(text), (t) => engine.parseCsv(t)),
    (g) => {
      const all = textOut(g.text());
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
    },
  );
});

// The generator's settings and column map, every member the engine declares present: texts as
// texts, the flag as a flag, columns as whole numbers (-1 for none).
function columnMap(map) {
  const m = {};
  for (const k of Object.keys(COLUMN_MAP)) m[k] = map && Number.isInteger(map[k]) ? map[k] : -1;
  return m;
}

function config(cfg) {
  const c = {};
  for (const [k, v] of Object.entries(GENERATOR_CONFIG)) {
    c[k] = typeof v === 'boolean' ? Boolean(cfg && cfg[k]) : asText(cfg && cfg[k]);
  }
  return c;
}

function generated(h) {
  const out = {
    text: textOut(h.text()),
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
    return take(engine.csvToAch(grid, columnMap(map), config(cfg), localDateTime(now)), generated);
  } finally {
    grid.delete();
  }
});

// → GeneratorResult: every row as a $0.00 prenote, entry description PRENOTE, no offset.
export const buildPrenoteBatch = guarded(function buildPrenoteBatch(rows, cfg, now) {
  const grid = gridOf(rows);
  try {
    return take(engine.buildPrenoteBatch(grid, config(cfg), localDateTime(now)), generated);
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
  return error === undefined ? { text: textOut(h.text()) } : { text: input, error };
}

export const updateAchEntry = guarded(function updateAchEntry(text, lineNumber, patch) {
  text = asText(text);
  const p = entryPatch(patch);
  return withText(text, (b) => take(engine.updateAchEntry(b, wholeOr(lineNumber, 0), p), (h) => editResult(text, h)));
});

export const addAchEntry = guarded(function addAchEntry(text, entry, batchIndex = 1) {
  text = asText(text);
  const p = entryPatch(entry);
  const batch = batchIndex == null ? 1 : wholeOr(batchIndex, 0);
  return withText(text, (b) => take(engine.addAchEntry(b, p, batch), (h) => editResult(text, h)));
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
  return withText(text, (b) =>
    take(engine.updateAchRawLine(b, wholeOr(lineNumber, 0), fields), (h) => editResult(text, h)),
  );
});

// → { text }: a line that is not an Entry Detail leaves the text as it was. The one refusal, a
// result too large to write, comes as error with the input text.
export const deleteAchEntry = guarded(function deleteAchEntry(text, lineNumber) {
  text = asText(text);
  return withText(text, (b) => take(engine.deleteAchEntry(b, wholeOr(lineNumber, 0)), (h) => editResult(text, h)));
});

// → { text, batchCount, errors }. The texts travel as one buffer and where each one ends.
export const mergeAchFiles = guarded(function mergeAchFiles(texts) {
  const all = list(texts).map(asText);
  const ends = [];
  let at = 0;
  for (const t of all) ends.push((at += t.length));
  return withText(all.join(''), (b) =>
    take(engine.mergeAchFiles(b, ends), (h) => ({
      text: textOut(h.text()),
      batchCount: h.count(0),
      errors: h.errors(),
    })),
  );
});

// → { text, flippedCount }, or the input text with error when the result would be too large.
export const reverseAchFile = guarded(function reverseAchFile(text) {
  text = asText(text);
  return withText(text, (b) =>
    take(engine.reverseAchFile(b), (h) => {
      const error = h.error();
      return error === undefined
        ? { text: textOut(h.text()), flippedCount: h.count(0) }
        : { text, flippedCount: 0, error };
    }),
  );
});

export const REVERSAL_TX_MAP = Object.freeze(engine.reversalTxMap());

// → { text, errors, warnings, meta: { batches, entries } }. now (optional) stands in for the
// page's clock: the creation stamp, and the date of a block without a usable execution date.
export const pain001ToAch = guarded(function pain001ToAch(xmlText, now) {
  const t = localDateTime(now);
  return withText(asText(xmlText), (b) =>
    take(engine.pain001ToAch(b, t), (h) => ({
      text: textOut(h.text()),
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
  const utc = utcDateTime(now);
  const fileName = opts && opts.fileName != null ? asText(opts.fileName) : undefined;
  const mask = Boolean(opts && opts.maskAccounts);
  return withText(records, (b) =>
    take(engine.achToPain001(b, mask, fileName, utc), (h) => {
      const error = h.error();
      if (error !== undefined) throw new Error(error);
      return {
        text: textOut(h.text()),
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
