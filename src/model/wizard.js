// The Create ACH wizard's projects: the list, the active one, its recipients, the step and table
// page shown, and the last review. Every change of the active project replaces it in the list
// with a fresh snapshot and announces `draft` (the project store saves on it). Also announces:
//   `apply` (another project became active: redraw the form), `step` (the step shown changed),
//   `recipients` (the recipients or the table page changed).
import { isValidRouting, isIsoDate, defaultEffectiveDate, analyzeAch } from '../core/ach.js';
import { TRANSACTION_CODES } from '../core/codes.js';
import {
  parseCsv,
  csvToAch,
  buildPrenoteBatch,
  BANK_PRESETS,
  SAMPLE_CSV,
  parseValidDollarInput,
  resolveTxCode,
} from '../core/ach-tools.js';

export const WIZ_PAGE_SIZE = 200;
export const PURPOSES = ['payroll', 'vendor', 'collect'];
export const RECIPIENT_TYPES = ['credit', 'savings credit', 'debit', 'prenote'];
// A recipients list in PayeeRow order, for the generator.
const PAYEE_MAP = { nameCol: 0, routingCol: 1, accountCol: 2, amountCol: 3, typeCol: 4, idCol: 5, addendaCol: 6 };

// The step-1 values, as the form holds them (untrimmed texts, and whether to balance).
const FORM_TEXTS = [
  'projectName',
  'purpose',
  'preset',
  'companyName',
  'companyId',
  'destRouting',
  'destName',
  'effDate',
  'offsetRouting',
  'offsetAccount',
];

export function defaultProjectData(idx = 1, now = new Date()) {
  return {
    id: `proj_${now.getTime()}_${idx}`,
    step: 1,
    projectName: idx === 1 ? 'payroll-batch' : `payroll-batch-${idx}`,
    purpose: 'payroll',
    preset: 'standard',
    companyName: 'ACME WIDGETS INC',
    companyId: '1234567890',
    destRouting: '021000021',
    destName: 'JPMORGAN CHASE',
    effDate: defaultEffectiveDate(now.getTime()),
    balanced: false,
    offsetRouting: '021000021',
    offsetAccount: '',
    recipients: [],
    filePath: null,
    updatedAt: now.toISOString(),
  };
}

export function recipient({ name = '', routing = '', account = '', amount = '', type = '', id = '', addenda = '' }) {
  return { name, routing, account, amount, type, id, addenda };
}

// What the add form's type starts at for a purpose: collections debit, everything else credits.
export function typeForPurpose(purpose) {
  return purpose === 'collect' ? 'debit' : 'credit';
}

// A value as a select or date field would take it: one it cannot show reads as empty text.
function formValue(key, value) {
  if (value === null || value === undefined) return '';
  const text = String(value);
  if (key === 'purpose') return PURPOSES.includes(text) ? text : '';
  if (key === 'preset') return Object.prototype.hasOwnProperty.call(BANK_PRESETS, text) ? text : '';
  if (key === 'effDate') return isIsoDate(text) ? text : '';
  return text;
}

const digits = (s) => String(s ?? '').replace(/[^0-9]/g, '');
const cell = (row, i) => (i >= 0 && i < row.length ? row[i] : undefined);

// The wizard's CSV import: each field's words are tried in their order over all headers (so
// "Employee Name, Employee ID" gives the name to the first and the ID to the second), and the
// name's column is never also the amount's or the ID's.
const IMPORT_FIELDS = [
  ['name', ['name', 'employee', 'vendor', 'payee'], 0],
  ['routing', ['routing', 'aba', 'transit'], 1],
  ['account', ['account', 'acct'], 2],
  ['amount', ['amount', 'amt', 'pay'], 3],
  ['type', ['type', 'dir', 'code'], -1],
  ['id', ['id', 'emp', 'inv'], -1],
  ['memo', ['addenda', 'memo', 'note'], -1],
];

export function importColumns(headers) {
  const lower = headers.map((h) => String(h).toLowerCase());
  const cols = {};
  for (const [field, words, fallback] of IMPORT_FIELDS) {
    const barred = field === 'amount' || field === 'id' ? cols.name : -1;
    let at = -1;
    for (const w of words) {
      at = lower.findIndex((h, i) => i !== barred && h.includes(w));
      if (at >= 0) break;
    }
    cols[field] = at >= 0 ? at : fallback;
  }
  return cols;
}

export class Wizard extends EventTarget {
  step = 1;
  page = 0;
  activeProjectId = '';
  projects = [];
  // The active project's recipients: the very list the project holds.
  recipients = [];
  lastResult = null;
  // What the last review showed: { result, passes, counts }.
  lastReview = null;
  form = { ...pick(defaultProjectData(1)), balanced: false };

  get activeProject() {
    return this.projects.find((p) => p.id === this.activeProjectId) ?? null;
  }

  // Makes p the active project and the form's values; saves nothing and keeps the step.
  apply(p) {
    this.activeProjectId = String(p.id ?? '');
    this.page = 0;
    this.recipients = Array.isArray(p.recipients) ? p.recipients : [];
    for (const k of FORM_TEXTS) if (p[k] !== undefined) this.form[k] = formValue(k, p[k]);
    this.form.balanced = Boolean(p.balanced);
    this.dispatchEvent(new CustomEvent('apply'));
  }

  // Start-up without stored projects: one default project, held in memory.
  startFresh(now = new Date()) {
    const p = defaultProjectData(1, now);
    this.projects = [p];
    this.apply(p);
  }

  // The active project as the form and the recipients show it now.
  snapshot(now = new Date()) {
    const f = this.form;
    return {
      id: this.activeProjectId || `proj_${now.getTime()}`,
      step: this.step,
      projectName: f.projectName || 'untitled-batch',
      purpose: f.purpose || 'payroll',
      preset: f.preset || 'standard',
      companyName: f.companyName,
      companyId: f.companyId,
      destRouting: f.destRouting,
      destName: f.destName,
      effDate: f.effDate,
      balanced: f.balanced,
      offsetRouting: f.offsetRouting,
      offsetAccount: f.offsetAccount,
      recipients: this.recipients,
      filePath: this.activeProject?.filePath ?? null,
      updatedAt: now.toISOString(),
    };
  }

  // Writes the snapshot into the list in the active project's place (at the front when it has
  // none) and announces it.
  saveDraft() {
    const snap = this.snapshot();
    if (!this.activeProjectId) this.activeProjectId = snap.id;
    const at = this.projects.findIndex((p) => p.id === snap.id);
    if (at >= 0) this.projects[at] = snap;
    else this.projects.unshift(snap);
    this.dispatchEvent(new CustomEvent('draft'));
  }

  // Form values as typed: texts untrimmed, `balanced` a boolean.
  update(values) {
    for (const k of FORM_TEXTS) if (k in values) this.form[k] = formValue(k, values[k]);
    if ('balanced' in values) this.form.balanced = Boolean(values.balanced);
    this.saveDraft();
  }

  applyPreset(key) {
    if (!Object.prototype.hasOwnProperty.call(BANK_PRESETS, key)) return false;
    const p = BANK_PRESETS[key];
    this.update({
      preset: key,
      destRouting: p.destRouting,
      destName: p.destName,
      offsetRouting: p.destRouting,
      balanced: p.balancedOffset,
    });
    return true;
  }

  // Shows a step: anything but a whole number from 1 to 3 is step 1, and step 3 needs recipients.
  setStep(step) {
    let s = Number.isInteger(step) && step >= 1 && step <= 3 ? step : 1;
    if (s === 3 && this.recipients.length === 0) s = 2;
    this.step = s;
    if (s === 3) this.lastReview = this.review();
    this.dispatchEvent(new CustomEvent('step'));
    this.saveDraft();
  }

  // The first step-1 rule that fails, or ''.
  validateStep1() {
    const f = this.form;
    const t = (k) => String(f[k] ?? '').trim();
    if (!t('companyName')) return 'Enter your Company Name.';
    if (!t('companyId')) return 'Enter your Company Tax ID / EIN.';
    if (!isValidRouting(digits(t('destRouting')))) return 'Bank Routing # must be a valid 9-digit ABA routing number.';
    if (!t('effDate')) return 'Select a Pay / Effective Date.';
    if (f.balanced) {
      if (!isValidRouting(digits(t('offsetRouting')))) {
        return 'Funding Account Routing # must be a valid 9-digit ABA routing number.';
      }
      if (!t('offsetAccount')) return 'Enter your Funding Account Number for the balancing offset.';
    }
    return '';
  }

  // The generator's settings from the form, every text trimmed.
  config() {
    const f = this.form;
    const t = (k) => String(f[k] ?? '').trim();
    const purpose = t('purpose');
    return {
      destRouting: t('destRouting'),
      destName: t('destName'),
      originId: t('companyId'),
      originName: t('companyName'),
      companyName: t('companyName'),
      companyId: t('companyId'),
      secCode: purpose === 'vendor' ? 'CCD' : 'PPD',
      entryDesc: purpose === 'vendor' ? 'PURCHASE' : purpose === 'collect' ? 'COLLECT' : 'PAYROLL',
      effectiveDate: t('effDate'),
      balancedOffset: f.balanced,
      offsetRouting: t('offsetRouting'),
      offsetAccount: t('offsetAccount'),
    };
  }

  // The output file name: the project name with path characters made "-", else the entry
  // description and date; ".ach" unless it already ends so.
  fileName() {
    let name = String(this.form.projectName ?? '')
      .trim()
      .replace(/[\\/:*?"<>|]+/g, '-');
    if (!name) {
      const c = this.config();
      name = `${c.entryDesc.toLowerCase()}-${c.effectiveDate}`;
    }
    return /\.ach$/i.test(name) ? name : `${name}.ach`;
  }

  // ---- recipients -------------------------------------------------------------------------

  #changedRecipients() {
    this.saveDraft();
    this.dispatchEvent(new CustomEvent('recipients'));
  }

  // The add form: answers the message that refuses the input, or '' once it is appended.
  addFromForm({ name = '', routing = '', account = '', amount = '', type = 'credit', id = '', addenda = '' }) {
    const r = digits(String(routing).trim());
    if (!isValidRouting(r)) return 'Invalid 9-digit ABA routing number (check digit failed).';
    const dollars = parseValidDollarInput(String(amount).trim());
    if (dollars === null) return 'Enter a valid dollar amount (e.g. 1250.00).';
    if (type === 'prenote' && dollars !== '0.00') return 'Prenote entries must have a $0.00 amount.';
    this.recipients.push(
      recipient({
        name: String(name).trim().toUpperCase(),
        routing: r,
        account: String(account).trim(),
        amount: dollars,
        type: String(type),
        id: String(id).trim().toUpperCase(),
        addenda: String(addenda).trim().toUpperCase(),
      }),
    );
    this.#changedRecipients();
    return '';
  }

  // An amount typed into the table: { amount } stored, or { amount: the old one, message }.
  setAmount(index, raw) {
    const r = this.recipients[index];
    if (!r) return null;
    const dollars = parseValidDollarInput(raw);
    const prenote = r.type === 'prenote';
    if (dollars === null || (prenote && dollars !== '0.00')) {
      return {
        amount: r.amount,
        message: prenote ? 'Prenote amount must be $0.00.' : 'Enter a valid non-negative dollar amount.',
      };
    }
    r.amount = dollars;
    this.saveDraft();
    return { amount: dollars };
  }

  remove(index) {
    if (index < 0 || index >= this.recipients.length) return;
    this.recipients.splice(index, 1);
    this.#changedRecipients();
  }

  // Appends recipients as their source holds them; answers how many.
  append(list) {
    for (const r of list) this.recipients.push(recipient(r));
    this.#changedRecipients();
    return list.length;
  }

  // The five sample rows, appended each time.
  appendSamples() {
    const { rows } = parseCsv(SAMPLE_CSV);
    return this.append(
      rows.map((c) => ({
        name: c[0],
        routing: c[1],
        account: c[2],
        amount: c[3],
        type: c[4] || 'credit',
        id: c[5] ?? '',
        addenda: c[6] ?? '',
      })),
    );
  }

  // Payees of the vault, in the vault's order.
  appendPayees(payees) {
    return this.append(
      payees.map((p) => ({
        name: p.name,
        routing: p.routing,
        account: p.account,
        amount: p.amount,
        type: p.type,
        id: p.receiverId ?? '',
        addenda: p.addenda ?? '',
      })),
    );
  }

  // A CSV list: rows without a name, an account, a valid amount or a valid routing number are
  // skipped. Answers { imported, skipped: CSV line numbers (the header is line 1) }, or null when
  // the CSV has no data rows.
  importCsv(text) {
    const { headers, rows } = parseCsv(text);
    if (rows.length === 0) return null;
    const col = importColumns(headers);
    const taken = [];
    const skipped = [];
    rows.forEach((row, i) => {
      const name = cell(row, col.name) ?? '';
      const account = cell(row, col.account) ?? '';
      const amount = parseValidDollarInput(cell(row, col.amount) ?? '');
      const routing = digits(cell(row, col.routing));
      if (!name.trim() || !account.trim() || amount === null || !isValidRouting(routing)) {
        skipped.push(i + 2);
        return;
      }
      const type = col.type >= 0 ? (cell(row, col.type) ?? '') : '';
      taken.push({
        name: name.trim().toUpperCase(),
        routing,
        account: account.trim(),
        amount,
        type: type || 'credit',
        id: col.id >= 0 ? (cell(row, col.id) ?? '').toUpperCase() : '',
        addenda: col.memo >= 0 ? (cell(row, col.memo) ?? '').toUpperCase() : '',
      });
    });
    this.append(taken);
    return { imported: taken.length, skipped };
  }

  // ---- the table's pages ------------------------------------------------------------------

  // The page shown, pulled back to the last page when rows went away: { page, first, end, last }.
  pageRange() {
    const n = this.recipients.length;
    const last = Math.max(0, Math.ceil(n / WIZ_PAGE_SIZE) - 1);
    if (this.page > last) this.page = last;
    const first = this.page * WIZ_PAGE_SIZE;
    return { page: this.page, first, end: Math.min(n, first + WIZ_PAGE_SIZE), last };
  }

  setPage(page) {
    this.page = Math.max(0, page);
    this.dispatchEvent(new CustomEvent('recipients'));
  }

  // ---- review and files -------------------------------------------------------------------

  rows() {
    return this.recipients.map((r) => [r.name, r.routing, r.account, r.amount, r.type, r.id ?? '', r.addenda ?? '']);
  }

  // Generates the file; becomes `lastResult`. Answers { result, passes, counts }.
  review() {
    const result = csvToAch(this.rows(), PAYEE_MAP, this.config());
    this.lastResult = result;
    const passes = result.errors.length === 0 && result.text !== '';
    let counts;
    if (passes) counts = countsOfFile(result.text);
    else {
      // The totals of a failed generation hold any offset it made; the rows' own sums are those
      // of the same rows generated without one.
      const cfg = this.config();
      const sums = cfg.balancedOffset ? csvToAch(this.rows(), PAYEE_MAP, { ...cfg, balancedOffset: false }) : result;
      counts = countsOfRows(this.recipients, sums);
    }
    // A failed generation may have counted an offset entry the rows' counts leave out: the total
    // stays the rows' own, so the cells add up.
    counts.total = passes ? result.entryCount : this.recipients.length;
    return { result, passes, counts };
  }

  // The $0.00 prenote file of the recipients, or null without recipients.
  prenoteFile() {
    if (this.recipients.length === 0) return null;
    const rows = this.recipients.map((r) => [r.name, r.routing, r.account, '0.00', r.type, r.id ?? '', '']);
    return buildPrenoteBatch(rows, this.config());
  }

  prenoteFileName() {
    return `prenote-${this.config().effectiveDate}.ach`;
  }
}

function pick(p) {
  const out = {};
  for (const k of FORM_TEXTS) out[k] = p[k];
  return out;
}

function zeroCounts() {
  return { credits: 0, creditCents: 0, debits: 0, debitCents: 0, prenotes: 0, total: 0 };
}

// Counts of the generated file's entries, by the transaction codes written (the offset included).
function countsOfFile(text) {
  const c = zeroCounts();
  for (const batch of analyzeAch(text).batches) {
    for (const entry of batch.entries) tally(c, entry.tx, entry.amountCents);
  }
  return c;
}

// Without a file: each row's type resolved as the generator resolves it (a refused type counts as
// the credit the generator would have written), the sums as the generator added up the rows.
function countsOfRows(recipients, result) {
  const c = zeroCounts();
  for (const r of recipients) tally(c, TRANSACTION_CODES[resolveTxCode(r.type) ?? '22'], 0);
  c.creditCents = result.totalCreditCents;
  c.debitCents = result.totalDebitCents;
  return c;
}

function tally(c, tx, cents) {
  if (tx?.kind === 'prenote') c.prenotes += 1;
  else if (tx?.direction === 'debit') {
    c.debits += 1;
    c.debitCents += cents;
  } else {
    c.credits += 1;
    c.creditCents += cents;
  }
}
