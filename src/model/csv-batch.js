// The CSV → ACH conversion: the bank and batch settings, the loaded CSV, which column feeds each
// payee field, and the live check (the file as it would be generated now). The settings are also
// what the payee vault's profiles fill and its batches read. Announces:
//   `settings` (detail.keys: the settings that changed), `load` (a CSV replaced the last one),
//   `check` (a new live check result).
import { parseCsv, csvToAch, BANK_PRESETS } from '../core/ach-tools.js';
import { defaultEffectiveDate } from '../core/ach.js';

// The payee fields in the order the mapping shows them, with the header words that choose a
// column for each (sought anywhere in a header, letter case ignored).
export const CSV_FIELDS = [
  {
    key: 'nameCol',
    select: 'mapName',
    label: 'Receiver Name',
    required: true,
    words: ['name', 'employee', 'vendor', 'payee', 'recipient'],
  },
  { key: 'routingCol', select: 'mapRouting', label: 'Routing #', required: true, words: ['routing', 'aba', 'transit'] },
  { key: 'accountCol', select: 'mapAccount', label: 'Account #', required: true, words: ['account', 'acct'] },
  {
    key: 'amountCol',
    select: 'mapAmount',
    label: 'Amount',
    required: true,
    words: ['amount', 'amt', 'pay', 'total', 'sum'],
  },
  {
    key: 'typeCol',
    select: 'mapType',
    label: 'Type / Direction',
    required: false,
    words: ['type', 'dir', 'code', 'tc'],
  },
  {
    key: 'idCol',
    select: 'mapId',
    label: 'Employee / Invoice ID',
    required: false,
    words: ['id', 'emp', 'inv', 'ref'],
  },
  {
    key: 'addendaCol',
    select: 'mapAddenda',
    label: 'Addenda Note',
    required: false,
    words: ['addenda', 'memo', 'note', 'desc'],
  },
];

export const EMPTY_CSV_MESSAGE = 'CSV file appears empty or missing data rows.';

// The most columns a CSV may have: the mapping lists every column in each of its seven selects,
// and a few thousand options keep it quick to draw. No payment list comes near.
export const MAX_CSV_COLUMNS = 1000;

export function tooManyColumnsMessage(count) {
  const n = (v) => v.toLocaleString('en-US');
  return `CSV file has too many columns (${n(count)}); at most ${n(MAX_CSV_COLUMNS)} can be mapped.`;
}

// The first header, in header order, that holds any of the words; else 0 for a required field
// and -1 (no column) for an optional one.
export function autoMapHeader(headers, patterns, required) {
  const lower = headers.map((h) => String(h).toLowerCase());
  const at = lower.findIndex((h) => patterns.some((p) => h.includes(p)));
  if (at >= 0) return at;
  return required ? 0 : -1;
}

// The settings as the screen first shows them (no preset applied).
export function defaultSettings(now = Date.now()) {
  return {
    destRouting: '021000021',
    destName: 'JPMORGAN CHASE',
    originId: '1234567890',
    originName: 'ACME WIDGETS INC',
    companyName: 'ACME WIDGETS INC',
    companyId: '1234567890',
    secCode: 'PPD',
    entryDesc: 'PAYROLL',
    effectiveDate: defaultEffectiveDate(now),
    balancedOffset: false,
    offsetRouting: '021000021',
    offsetAccount: '',
  };
}

// name.csv → name.ach: the last extension (a final dot and what follows it) gives way to ".ach".
export function achNameFor(csvName) {
  return `${String(csvName).replace(/\.[^.]+$/, '')}.ach`;
}

export class CsvBatch extends EventTarget {
  settings = defaultSettings();
  preset = Object.keys(BANK_PRESETS)[0];
  headers = [];
  rows = [];
  fileName = 'batch.csv';
  map = null;
  lastGenerated = null;
  // What the last live check threw instead of answering (the engine failed); null otherwise.
  checkFailure = null;

  // Settings change as typed, untrimmed; the generator reads them as they are.
  setSettings(values) {
    const keys = Object.keys(values).filter((k) => k in this.settings);
    for (const k of keys) this.settings[k] = k === 'balancedOffset' ? Boolean(values[k]) : String(values[k] ?? '');
    this.dispatchEvent(new CustomEvent('settings', { detail: { keys } }));
    this.refresh();
  }

  // A preset sets the destination bank, the offset's routing and whether to balance; false when
  // there is no such preset.
  applyPreset(key) {
    if (!Object.prototype.hasOwnProperty.call(BANK_PRESETS, key)) return false;
    const p = BANK_PRESETS[key];
    this.preset = key;
    this.setSettings({
      destRouting: p.destRouting,
      destName: p.destName,
      offsetRouting: p.destRouting,
      balancedOffset: p.balancedOffset,
    });
    return true;
  }

  // Makes a CSV text the loaded one and maps its columns afresh. Answers the message to show when
  // it has no header or no data row, or more columns than the mapping lists; the CSV loaded
  // before then stays. An error of the engine (reading the CSV or checking it) is thrown before
  // anything changes, so the CSV loaded before stays then too.
  load(name, text) {
    const table = parseCsv(text);
    if (table.headers.length === 0 || table.rows.length === 0) return EMPTY_CSV_MESSAGE;
    if (table.headers.length > MAX_CSV_COLUMNS) return tooManyColumnsMessage(table.headers.length);
    const map = {};
    for (const f of CSV_FIELDS) map[f.key] = autoMapHeader(table.headers, f.words, f.required);
    const generated = csvToAch(table.rows, map, this.settings);
    this.headers = table.headers;
    this.rows = table.rows;
    this.fileName = String(name);
    this.map = map;
    this.dispatchEvent(new CustomEvent('load'));
    this.lastGenerated = generated;
    this.checkFailure = null;
    this.dispatchEvent(new CustomEvent('check'));
    return '';
  }

  setColumn(key, index) {
    if (!this.map || !(key in this.map)) return;
    this.map[key] = Number(index);
    this.refresh();
  }

  get outputName() {
    return achNameFor(this.fileName);
  }

  get passes() {
    const r = this.lastGenerated;
    return Boolean(r && r.errors.length === 0 && r.text);
  }

  // The file as it would be generated now; nothing happens before a CSV is loaded. A check the
  // engine fails leaves no file to generate and keeps what it threw for the screen to show.
  refresh() {
    if (this.rows.length === 0) return;
    try {
      this.lastGenerated = csvToAch(this.rows, this.map, this.settings);
      this.checkFailure = null;
    } catch (err) {
      this.lastGenerated = null;
      this.checkFailure = err;
    }
    this.dispatchEvent(new CustomEvent('check'));
  }
}
