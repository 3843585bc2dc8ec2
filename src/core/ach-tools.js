// The file tools for the page: repair, ASCII folding, CSV reading, ACH generation and prenote
// batches, backed by the WebAssembly engine. This module marshals only: every rule is the
// engine's. Rows travel flat (one text of all cells plus where each cell and row ends).
import { engine, decodeUnits, asText } from './engine-module.js';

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

// Rows (lists of cell texts) written straight into an engine grid.
function gridOf(rows) {
  const grid = new engine.Grid();
  const cells = [];
  const rowEnds = [];
  let length = 0;
  for (const row of list(rows)) {
    for (const cell of list(row)) {
      const t = asText(cell);
      cells.push(t);
      length += t.length;
    }
    rowEnds.push(cells.length);
  }
  const textPtr = grid.reserveText(length) >>> 1;
  const cellPtr = grid.reserveCells(cells.length) >>> 2;
  const rowPtr = grid.reserveRows(rowEnds.length) >>> 2;
  // Views taken after every reserve: the memory may have grown.
  const u16 = engine.HEAPU16;
  const u32 = engine.HEAPU32;
  let at = 0;
  for (let c = 0; c < cells.length; c++) {
    const t = cells[c];
    for (let i = 0; i < t.length; i++) u16[textPtr + at + i] = t.charCodeAt(i);
    at += t.length;
    u32[cellPtr + c] = at;
  }
  for (let r = 0; r < rowEnds.length; r++) u32[rowPtr + r] = rowEnds[r];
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

export function toAsciiSafe(s) {
  return engine.toAsciiSafe(asText(s));
}

// → { text, fixes, changed }, plus errors when a control value was too wide to write.
export function autoFixAch(text) {
  text = asText(text);
  return take(engine.autoFixAch(text), (h) => {
    const out = {
      text: h.sameAsInput() ? text : decodeUnits(h.text()),
      fixes: h.fixes(),
      changed: h.changed(),
    };
    const errors = h.errors();
    if (errors.length) out.errors = errors;
    return out;
  });
}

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
export function parseCsv(text) {
  return take(engine.parseCsv(asText(text)), (g) => {
    const all = decodeUnits(g.text());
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
}

const MAP_KEYS = ['nameCol', 'routingCol', 'accountCol', 'amountCol', 'typeCol', 'idCol', 'addendaCol'];
const CONFIG_TEXTS = [
  'destRouting', 'destName', 'originId', 'originName', 'companyName', 'companyId', 'secCode',
  'entryDesc', 'effectiveDate', 'offsetRouting', 'offsetAccount',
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
    text: decodeUnits(h.text()),
    errors: h.errors(),
    entryCount: h.entryCount(),
    totalCreditCents: h.totalCreditCents(),
    totalDebitCents: h.totalDebitCents(),
  };
  if (out.errors.length === 0) out.summaryLabel = h.summaryLabel();
  return out;
}

// → GeneratorResult. now (optional) stands in for the page's clock.
export function csvToAch(rows, map, cfg, now) {
  const grid = gridOf(rows);
  try {
    return take(engine.csvToAch(grid, columnMap(map), config(cfg), localNow(now)), generated);
  } finally {
    grid.delete();
  }
}

// → GeneratorResult: every row as a $0.00 prenote, entry description PRENOTE, no offset.
export function buildPrenoteBatch(rows, cfg, now) {
  const grid = gridOf(rows);
  try {
    return take(engine.buildPrenoteBatch(grid, config(cfg), localNow(now)), generated);
  } finally {
    grid.delete();
  }
}
