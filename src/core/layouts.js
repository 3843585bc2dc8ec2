// Record layouts: the nine layouts of 94-column records, their names, and the field slicer.
import { engine, guarded, LAYOUT_TABLES, LAYOUT_ID } from './engine-module.js';

export { RECORD_LENGTH, BLOCKING_FACTOR } from './engine-module.js';

const freezeLayout = (l) => Object.freeze(l.fields.map((f) => Object.freeze(f)));

// At the engine's ids, so a layout's index is its identity across the boundary.
export const LAYOUTS = Object.freeze(LAYOUT_TABLES.map(freezeLayout));
export const FILE_HEADER = LAYOUTS[LAYOUT_ID.FILE_HEADER];
export const BATCH_HEADER = LAYOUTS[LAYOUT_ID.BATCH_HEADER];
export const ENTRY_DETAIL = LAYOUTS[LAYOUT_ID.ENTRY_DETAIL];
export const ENTRY_DETAIL_CTX = LAYOUTS[LAYOUT_ID.ENTRY_DETAIL_CTX];
export const ADDENDA_05 = LAYOUTS[LAYOUT_ID.ADDENDA_05];
export const ADDENDA_RETURN = LAYOUTS[LAYOUT_ID.ADDENDA_RETURN];
export const ADDENDA_GENERIC = LAYOUTS[LAYOUT_ID.ADDENDA_GENERIC];
export const BATCH_CONTROL = LAYOUTS[LAYOUT_ID.BATCH_CONTROL];
export const FILE_CONTROL = LAYOUTS[LAYOUT_ID.FILE_CONTROL];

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
