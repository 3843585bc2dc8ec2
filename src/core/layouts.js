// Record layouts: the nine layouts of 94-column records, their names, and the field slicer.
import { engine, guarded } from './engine-module.js';

export const RECORD_LENGTH = 94;
export const BLOCKING_FACTOR = 10;

const tables = engine.layoutTables();
const freezeLayout = (l) => Object.freeze(l.fields.map((f) => Object.freeze(f)));

// In the engine's order, so a layout's index is its identity across the boundary.
export const LAYOUTS = Object.freeze(tables.map(freezeLayout));
export const [
  FILE_HEADER,
  BATCH_HEADER,
  ENTRY_DETAIL,
  ENTRY_DETAIL_CTX,
  ADDENDA_05,
  ADDENDA_RETURN,
  ADDENDA_GENERIC,
  BATCH_CONTROL,
  FILE_CONTROL,
] = LAYOUTS;

const codes = engine.codeTables();
export const RECORD_NAMES = Object.freeze(Object.assign(Object.create(null), codes.recordNames));

export const layoutForLine = guarded((line, secCode) => {
  const i = engine.layoutForLine(String(line ?? ''), secCode == null ? '' : String(secCode));
  return i < 0 ? null : LAYOUTS[i];
});

export function extract(line, layout) {
  const out = {};
  for (const f of layout) out[f.key] = line.slice(f.start - 1, f.end);
  return out;
}

export function fieldDef(layout, key) {
  return layout.find((f) => f.key === key) ?? null;
}
