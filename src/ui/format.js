// How values are written on the page: dates, counts of things, amounts, code-table labels, file
// names and failure texts. Plain functions of their arguments, needing nothing else.

// Nouns whose plural is not the noun plus "s".
const IRREGULAR = { entry: 'entries', batch: 'batches', addenda: 'addenda' };

// "1 entry", "2,500 entries", "3 debit entries": the last word of `noun` takes the plural.
export function plural(n, noun) {
  let words = noun;
  if (n !== 1) {
    const at = noun.lastIndexOf(' ') + 1;
    const last = noun.slice(at);
    words = noun.slice(0, at) + (IRREGULAR[last] ?? `${last}s`);
  }
  return `${n.toLocaleString()} ${words}`;
}

// A YYMMDD date as YYYY-MM-DD; other text as it is; nothing as a dash.
export function fmtDate(text) {
  if (text === null || text === undefined || text === '') return '—';
  const s = String(text);
  return s.replace(/^([0-9]{2})([0-9]{2})([0-9]{2})$/, '20$1-$2-$3');
}

// Reads a code table that may be a Map or a plain object, by exact key.
export function lookup(table, key) {
  if (!table || key === undefined || key === null) return undefined;
  if (table instanceof Map) return table.get(key);
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

export function failureText(err) {
  return err instanceof Error ? err.message : String(err);
}

// payroll.ach + "-fixed.ach" → payroll-fixed.ach: the last extension gives way to the suffix; a
// name without an extension gains it.
export function renamed(name, suffix) {
  return /\.[^.]+$/.test(name) ? name.replace(/\.[^.]+$/, suffix) : `${name}${suffix}`;
}

// The name without its last extension, or "ach-file" when nothing is left.
export function baseName(name) {
  return String(name ?? '').replace(/\.[^.]+$/, '') || 'ach-file';
}

// Whole cents as plain dollars ("1250.05"), as typed into a form or searched for; null when the
// amount is not a number.
export function plainDollars(cents) {
  if (!Number.isFinite(cents)) return null;
  return `${Math.trunc(cents / 100)}.${String(cents % 100).padStart(2, '0')}`;
}
