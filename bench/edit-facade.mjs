// Editing, merge and the pain.001 round trip through the page's facade in Node (WebAssembly):
//   node bench/edit-facade.mjs [ENTRIES_FILE] [FILES] [RUNS]
// ENTRIES_FILE is an ACH file (default bench/data/ppd-100k.ach, made by bench/run.sh). Prints one
// line per measurement, marshalling included; nothing here passes or fails on time.
import { readFileSync } from 'node:fs';
import { analyzeAch } from '../src/core/ach.js';
import {
  updateAchEntry,
  addAchEntry,
  deleteAchEntry,
  mergeAchFiles,
  achToPain001,
  pain001ToAch,
} from '../src/core/ach-tools.js';

const [fileArg, filesArg, runsArg] = process.argv.slice(2);
const file = fileArg || new URL('./data/ppd-100k.ach', import.meta.url);
const files = Math.max(2, Number(filesArg) || 10);
const runs = Math.max(1, Number(runsArg) || 3);
const text = readFileSync(file, 'latin1');
const now = new Date(2026, 10, 30, 9, 15);

function measure(what, entries, op) {
  const ms = [];
  let detail = '';
  for (let r = 0; r < runs; r++) {
    const t0 = performance.now();
    detail = op();
    ms.push(performance.now() - t0);
  }
  ms.sort((a, b) => a - b);
  const f = (v) => v.toFixed(1).padStart(9);
  console.log(
    `${what.padEnd(28)} ${String(entries).padStart(9)} entries  median ${f(ms[ms.length >> 1])} ms  fastest ${f(ms[0])} ms  (${detail})`,
  );
}

const entries = analyzeAch(text).summary.entryCount;
const edited = (r) => (r.error ? `refused: ${r.error}` : `${r.text.length} units`);
measure('updateAchEntry', entries, () => edited(updateAchEntry(text, 3, { amountCents: 12345 })));
measure('addAchEntry', entries, () =>
  edited(
    addAchEntry(text, {
      transactionCode: '22',
      routing: '021000021',
      account: '1',
      amountCents: 100,
      receiverName: 'NEW PAYEE',
    }),
  ),
);
measure('deleteAchEntry', entries, () => edited(deleteAchEntry(text, 3)));
const many = Array.from({ length: files }, () => text);
measure('mergeAchFiles', entries * files, () => {
  const m = mergeAchFiles(many);
  return m.errors.length ? m.errors[0] : `${m.batchCount} batches, ${m.text.length} units`;
});
let xml = '';
measure('achToPain001 (with analysis)', entries, () => {
  xml = achToPain001(analyzeAch(text), {}, now);
  return `${xml.length} units`;
});
measure('pain001ToAch', entries, () => {
  const r = pain001ToAch(xml, now);
  return r.errors.length ? r.errors[0] : `${r.meta.entries} transfers, ${r.text.length} units`;
});
