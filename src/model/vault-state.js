// The payee vault: payees and origination profiles sealed under a passphrase in local storage.
// While unlocked it holds the passphrase, the payees, the profiles, the selection and the active
// profile in memory; storage holds nothing but the sealed envelope, written after every change.
//
// Every write (each change's seal, create, import, passphrase change) and lock and reset run one
// at a time on one queue. A save job reads the passphrase and copies the payees and profiles when
// it starts, so it seals what the vault holds then and never a list that a lock has replaced.
//
// The project store, when attached, is opened after unlock, create and import, dropped from
// memory at lock and reset, and re-sealed at a change of passphrase. Announces `change` (detail
// { what }: 'state', 'payees', 'selection', 'profiles', 'saved', 'save-failed') and `lock`.
import { encryptVault, decryptVault } from '../core/vault.js';
import { parseCsv, parseValidDollarInput, SAMPLE_CSV } from '../core/ach-tools.js';
import { isValidRouting } from '../core/ach.js';

export const VAULT_STORAGE_KEY = 'ach_quorvelle_vault_v1';
const MIN_NEW_PASSPHRASE = 12;
const MAX_PASSPHRASE = 1024;
const GROUPS = ['Payroll', 'Vendors'];
const PAYEE_TEXTS = ['group', 'name', 'routing', 'account', 'amount', 'type', 'receiverId', 'addenda'];
const PROFILE_TEXTS = [
  'destRouting',
  'destName',
  'originId',
  'originName',
  'companyName',
  'companyId',
  'secCode',
  'entryDesc',
  'offsetRouting',
  'offsetAccount',
];

export const MESSAGES = {
  createShort: 'Choose a passphrase of at least 12 characters.',
  importNeedsPassphrase: 'Enter the backup passphrase in the vault passphrase field first.',
  importNotAVault: 'Backup does not contain a valid payee vault.',
  newPassphraseLength: 'New passphrase must be between 12 and 1024 characters.',
  passphraseMismatch: 'Passphrases do not match.',
  badRouting: 'Invalid 9-digit ABA routing number (check digit failed).',
  badAmount: 'Enter a valid non-negative dollar amount (e.g. 1250.00).',
  prenoteNotZero: 'Prenote entries must have a $0.00 amount.',
  cellPrenoteNotZero: 'Prenote amount must be $0.00.',
  cellBadAmount: 'Enter a valid non-negative dollar amount.',
  csvEmpty: 'CSV has no rows to import.',
  oldRouting: 'Enter a valid 9-digit old routing number.',
  newRouting: 'New routing number fails the ABA check digit.',
  noRoutingMatch: (old) => `No payees found with routing ${old}.`,
  profileName: 'Enter a profile name.',
};

// What a new vault starts with: the demo payees (the engine's sample CSV rows that are not
// prenotes, so the demo and the sample stay one list) and the two demo origination profiles.
// Every call answers fresh copies, so editing a vault never changes the demo rows.
const DEMO_ORIGINATORS = Object.freeze([
  Object.freeze({
    id: 'orig_chase',
    label: 'ACME Payroll (Chase Unbalanced)',
    destRouting: '021000021',
    destName: 'JPMORGAN CHASE',
    originId: '1234567890',
    originName: 'ACME WIDGETS INC',
    companyName: 'ACME WIDGETS INC',
    companyId: '1234567890',
    secCode: 'PPD',
    entryDesc: 'PAYROLL',
    balancedOffset: false,
    offsetRouting: '021000021',
    offsetAccount: '',
  }),
  Object.freeze({
    id: 'orig_wf',
    label: 'ACME Vendors (Wells Fargo Balanced)',
    destRouting: '121000248',
    destName: 'WELLS FARGO BANK',
    originId: '1234567890',
    originName: 'ACME WIDGETS INC',
    companyName: 'ACME WIDGETS INC',
    companyId: '1234567890',
    secCode: 'CCD',
    entryDesc: 'PURCHASE',
    balancedOffset: true,
    offsetRouting: '121000248',
    offsetAccount: '000999888777',
  }),
]);

function demoOriginators() {
  return DEMO_ORIGINATORS.map((o) => ({ ...o }));
}

// Sample columns: name, routing, account, amount, type, id, addenda. Invoices are the vendor's.
function demoPayees() {
  const { rows } = parseCsv(SAMPLE_CSV);
  return rows
    .filter((r) => r[4] !== 'prenote')
    .map((r, i) => ({
      id: `p${i + 1}`,
      group: r[5].startsWith('INV') ? 'Vendors' : 'Payroll',
      name: r[0],
      routing: r[1],
      account: r[2],
      amount: r[3],
      type: r[4],
      receiverId: r[5],
      addenda: r[6] ?? '',
    }));
}

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const digits = (value) => String(value ?? '').replace(/[^0-9]/g, '');
const cellAt = (row, i) => (i >= 0 && i < row.length ? row[i] : undefined);

// A payee as the vault keeps it: every field text (a missing one empty), an id it can be chosen by.
function payeeOf(value, fallbackId) {
  const p = {
    id:
      isObject(value) && value.id !== undefined && value.id !== null && value.id !== '' ? String(value.id) : fallbackId,
  };
  for (const k of PAYEE_TEXTS)
    p[k] = isObject(value) && value[k] !== undefined && value[k] !== null ? String(value[k]) : '';
  return p;
}

// The vault's CSV import: for each field the first header holding one of its words, else the
// fallback column. The name's column never doubles as the amount's or the id's ("Payee Name"
// holds "pay"), which would read names as amounts.
const CSV_FIELDS = [
  ['name', /name|employee|vendor|payee/i, 0],
  ['routing', /routing|aba|transit/i, 1],
  ['account', /account|acct/i, 2],
  ['amount', /amount|amt|pay/i, 3],
  ['type', /type|dir|code/i, -1],
  ['group', /group|dept|cat/i, -1],
  ['id', /id|emp|inv/i, -1],
];

export function csvColumns(headers) {
  const cols = {};
  for (const [field, pattern, fallback] of CSV_FIELDS) {
    const barred = field === 'amount' || field === 'id' ? cols.name : -1;
    const at = headers.findIndex((h, i) => i !== barred && pattern.test(String(h)));
    cols[field] = at >= 0 ? at : fallback;
  }
  return cols;
}

export class VaultState extends EventTarget {
  #storage;
  #now;
  #projects = null;

  #unlocked = false;
  #passphrase = '';
  #payees = [];
  #originators = [];
  #selected = new Set();
  #activeOrigId = '';
  #groupFilter = 'all';
  #busy = false;
  // The message of the last failed write, until a later write succeeds.
  #saveError = '';

  // One job at a time: each starts when the one before it has ended, whatever its outcome.
  #queue = Promise.resolve();

  constructor({ storage, now = () => new Date() } = {}) {
    super();
    this.#storage = storage ?? null;
    this.#now = now;
  }

  // The project store: load(), dropForLock(), persist(), sealForNewPassphrase(old, new) and
  // writeStored(text).
  attachProjects(projects) {
    this.#projects = projects;
  }

  // ---- what others read ---------------------------------------------------------------------

  get unlocked() {
    return this.#unlocked;
  }

  // Exactly as typed; empty while locked. Read by the project store, never written anywhere.
  get passphrase() {
    return this.#passphrase;
  }

  get payees() {
    return this.#payees;
  }

  get originators() {
    return this.#originators;
  }

  get selected() {
    return this.#selected;
  }

  get activeOrigId() {
    return this.#activeOrigId;
  }

  get activeProfile() {
    return this.#originators.find((o) => o.id === this.#activeOrigId) ?? null;
  }

  get groupFilter() {
    return this.#groupFilter;
  }

  // An unlock, create or import is running.
  get busy() {
    return this.#busy;
  }

  get saveError() {
    return this.#saveError;
  }

  #store() {
    return this.#storage ?? globalThis.localStorage;
  }

  // The stored envelope, or null (storage that cannot be read holds none).
  #storedText() {
    try {
      const text = this.#store().getItem(VAULT_STORAGE_KEY);
      return text === null || text === undefined || text === '' ? null : text;
    } catch {
      return null;
    }
  }

  // Whether a sealed vault is stored.
  get stored() {
    return this.#storedText() !== null;
  }

  #announce(what) {
    this.dispatchEvent(new CustomEvent('change', { detail: { what } }));
  }

  #enqueue(job) {
    const run = this.#queue.then(job);
    this.#queue = run.catch(() => {});
    return run;
  }

  // Settles once every job queued so far has ended.
  idle() {
    return this.#queue;
  }

  // ---- sealing ------------------------------------------------------------------------------

  #payload() {
    return structuredClone({
      payees: this.#payees,
      originators: this.#originators,
      updatedAt: this.#now().toISOString(),
    });
  }

  // A vault opened with a passphrase of 4 to 11 characters stays version 1 until it is changed.
  #seal(payload, passphrase) {
    return encryptVault(payload, passphrase, {
      purpose: 'vault',
      allowLegacyPassphrase: passphrase.length < MIN_NEW_PASSPHRASE,
    });
  }

  // Seals and stores the vault as it stands when the job starts. Nothing happens while locked.
  // A failure is announced (`save-failed`, kept in saveError) and reaches the caller.
  save() {
    return this.#enqueue(async () => {
      const passphrase = this.#passphrase;
      if (!this.#unlocked || !passphrase) return false;
      const payload = this.#payload();
      try {
        const text = await this.#seal(payload, passphrase);
        // Locked or re-keyed while sealing: this text is not the vault's any more.
        if (!this.#unlocked || this.#passphrase !== passphrase) return false;
        this.#store().setItem(VAULT_STORAGE_KEY, text);
      } catch (err) {
        this.#saveError = err?.message || String(err);
        this.#announce('save-failed');
        throw err;
      }
      if (this.#saveError) {
        this.#saveError = '';
        this.#announce('saved');
      }
      return true;
    });
  }

  // ---- unlock, create, import ---------------------------------------------------------------

  #open({ payees, originators, passphrase }) {
    this.#payees = payees;
    this.#originators = originators;
    this.#passphrase = passphrase;
    this.#unlocked = true;
    this.#saveError = '';
    this.#selected = new Set(payees.map((p) => p.id));
    this.#announce('state');
  }

  #payeesOf(opened) {
    const list = Array.isArray(opened?.payees) ? opened.payees : [];
    return list.map((p, i) => payeeOf(p, `p_${this.#now().getTime()}_${i}`));
  }

  #profilesOf(list) {
    return list.filter(isObject).map((o, i) => {
      const p = { id: o.id ? String(o.id) : `orig_${this.#now().getTime()}_${i}`, label: String(o.label ?? '') };
      for (const k of PROFILE_TEXTS) p[k] = o[k] === undefined || o[k] === null ? '' : String(o[k]);
      p.balancedOffset = o.balancedOffset === true;
      return p;
    });
  }

  async #exclusive(work) {
    if (this.#busy) return false;
    this.#busy = true;
    this.#announce('busy');
    try {
      return await work();
    } finally {
      this.#busy = false;
      this.#announce('busy');
    }
  }

  // Opens the stored vault, or creates one when none is stored. Fails with the message to show;
  // the vault then stays locked and storage unchanged. Answers false when another is running.
  unlockOrCreate(passphrase, { demo = false } = {}) {
    return this.#exclusive(async () => {
      const opened = await this.#enqueue(async () => {
        if (this.#unlocked) return false;
        const stored = this.#storedText();
        if (stored !== null) {
          const value = await decryptVault(stored, passphrase, { purpose: 'vault' });
          const profiles = Array.isArray(value?.originators) ? this.#profilesOf(value.originators) : [];
          this.#open({
            payees: this.#payeesOf(value),
            originators: profiles.length > 0 ? profiles : demoOriginators(),
            passphrase,
          });
          return true;
        }
        if (typeof passphrase !== 'string' || passphrase.length < MIN_NEW_PASSPHRASE)
          throw new Error(MESSAGES.createShort);
        const payees = demo ? demoPayees() : [];
        const originators = demoOriginators();
        const text = await encryptVault({ payees, originators, updatedAt: this.#now().toISOString() }, passphrase, {
          purpose: 'vault',
        });
        this.#store().setItem(VAULT_STORAGE_KEY, text);
        this.#open({ payees, originators, passphrase });
        return true;
      });
      if (opened) await this.#projects?.load();
      return opened;
    });
  }

  // A backup's text with the passphrase typed for it: stored as it is, byte for byte, in place of
  // any stored vault, and opened. Fails with the message to show; nothing changes then.
  importBackup(text, passphrase) {
    return this.#exclusive(async () => {
      const opened = await this.#enqueue(async () => {
        if (this.#unlocked) return false;
        if (!passphrase) throw new Error(MESSAGES.importNeedsPassphrase);
        const value = await decryptVault(text, passphrase, { purpose: 'vault' });
        if (!isObject(value) || !Array.isArray(value.payees) || !Array.isArray(value.originators)) {
          throw new Error(MESSAGES.importNotAVault);
        }
        this.#store().setItem(VAULT_STORAGE_KEY, text);
        this.#open({ payees: this.#payeesOf(value), originators: this.#profilesOf(value.originators), passphrase });
        return true;
      });
      if (opened) await this.#projects?.load();
      return opened;
    });
  }

  // The stored envelope once every write queued before has ended, or null.
  async backupText() {
    await this.idle();
    return this.#storedText();
  }

  // ---- lock and reset -----------------------------------------------------------------------

  // New lists, not the old ones emptied: whoever still holds the old ones keeps what they held.
  #clear() {
    this.#unlocked = false;
    this.#passphrase = '';
    this.#payees = [];
    this.#originators = [];
    this.#selected = new Set();
    this.#activeOrigId = '';
    this.#saveError = '';
    this.#projects?.dropForLock();
    this.dispatchEvent(new CustomEvent('lock'));
    this.#announce('state');
  }

  // After the writes already queued; the stored vault stays.
  lock() {
    return this.#enqueue(() => this.#clear());
  }

  // Deletes the stored vault (only the vault: a stored project list stays) and locks.
  reset() {
    return this.#enqueue(() => {
      this.#store().removeItem(VAULT_STORAGE_KEY);
      this.#clear();
    });
  }

  // ---- change of passphrase -----------------------------------------------------------------

  // The refusal of a new passphrase and its confirmation, or ''.
  static newPassphraseRefusal(next, confirm) {
    if (typeof next !== 'string' || next.length < MIN_NEW_PASSPHRASE || next.length > MAX_PASSPHRASE) {
      return MESSAGES.newPassphraseLength;
    }
    return next === confirm ? '' : MESSAGES.passphraseMismatch;
  }

  // Re-seals the project store and the vault under the new passphrase: both texts are sealed
  // before anything is written, the project store is written first, and any failure puts back
  // both stored texts as they were and keeps the old passphrase. Answers false when the vault
  // was not open; fails with the failure's message.
  changePassphrase(next) {
    return this.#enqueue(async () => {
      const old = this.#passphrase;
      if (!this.#unlocked || !old) return false;
      const refusal = VaultState.newPassphraseRefusal(next, next);
      if (refusal) throw new Error(refusal);
      const store = this.#store();
      const vaultBefore = this.#storedText();
      const payload = this.#payload();
      const vaultText = await encryptVault(payload, next, { purpose: 'vault' });
      const plan = this.#projects ? await this.#projects.sealForNewPassphrase(old, next) : { before: null, text: null };
      // Locked while sealing: the change is dropped.
      if (!this.#unlocked || this.#passphrase !== old) return false;
      let projectsWritten = false;
      try {
        if (plan.text !== null) {
          projectsWritten = true;
          this.#projects.writeStored(plan.text);
        }
        store.setItem(VAULT_STORAGE_KEY, vaultText);
      } catch (err) {
        try {
          if (vaultBefore !== null) store.setItem(VAULT_STORAGE_KEY, vaultBefore);
        } finally {
          if (projectsWritten) this.#projects.writeStored(plan.before);
        }
        throw err;
      }
      this.#passphrase = next;
      this.#saveError = '';
      this.#announce('state');
      // The projects in memory may be newer than the stored list just re-sealed.
      this.#projects?.persist();
      return true;
    });
  }

  // An id no payee or profile has: prefix + now in milliseconds (+ "_" and a count when taken, as
  // two changes within one millisecond would make it).
  #freshId(prefix, taken = new Set([...this.#payees, ...this.#originators].map((x) => x.id))) {
    const base = `${prefix}${this.#now().getTime()}`;
    let id = base;
    for (let n = 0; taken.has(id); n++) id = `${base}_${n}`;
    return id;
  }

  // ---- payees -------------------------------------------------------------------------------

  setGroupFilter(group) {
    this.#groupFilter = group === 'Payroll' || group === 'Vendors' ? group : 'all';
    this.#announce('payees');
  }

  visiblePayees() {
    const g = this.#groupFilter;
    return g === 'all' ? this.#payees : this.#payees.filter((p) => p.group === g);
  }

  // The selected payees in vault order.
  selectedPayees() {
    return this.#payees.filter((p) => this.#selected.has(p.id));
  }

  selectVisible(on) {
    for (const p of this.visiblePayees()) {
      if (on) this.#selected.add(p.id);
      else this.#selected.delete(p.id);
    }
    this.#announce('payees');
  }

  setSelected(id, on) {
    if (on) this.#selected.add(id);
    else this.#selected.delete(id);
    this.#announce('selection');
  }

  // The add form: answers { refusal } or { payee } once it is stored (a failed write rejects,
  // the payee staying in memory).
  async addPayee({ name = '', routing = '', account = '', amount = '', type = 'credit', group = 'Payroll', id = '' }) {
    if (!this.#unlocked) return { refusal: '' };
    const r = digits(String(routing).trim());
    if (!isValidRouting(r)) return { refusal: MESSAGES.badRouting };
    const dollars = parseValidDollarInput(String(amount).trim());
    if (dollars === null) return { refusal: MESSAGES.badAmount };
    if (type === 'prenote' && dollars !== '0.00') return { refusal: MESSAGES.prenoteNotZero };
    const payee = {
      id: this.#freshId('p_'),
      group: GROUPS.includes(group) ? group : 'Payroll',
      name: String(name).trim().toUpperCase(),
      routing: r,
      account: String(account).trim(),
      amount: dollars,
      type: String(type),
      receiverId: String(id).trim().toUpperCase(),
      addenda: '',
    };
    this.#payees.push(payee);
    this.#selected.add(payee.id);
    this.#announce('payees');
    await this.save();
    return { payee };
  }

  // An amount typed into the table: { amount } once stored, or { amount: the stored one, refusal }.
  async setAmount(id, raw) {
    const payee = this.#payees.find((p) => p.id === id);
    if (!payee) return null;
    const dollars = parseValidDollarInput(String(raw));
    const prenote = payee.type === 'prenote';
    if (dollars === null || (prenote && dollars !== '0.00')) {
      return { amount: payee.amount, refusal: prenote ? MESSAGES.cellPrenoteNotZero : MESSAGES.cellBadAmount };
    }
    payee.amount = dollars;
    this.#announce('selection');
    await this.save();
    return { amount: dollars };
  }

  async deletePayee(id) {
    const at = this.#payees.findIndex((p) => p.id === id);
    if (at < 0) return false;
    this.#payees.splice(at, 1);
    this.#selected.delete(id);
    this.#announce('payees');
    await this.save();
    return true;
  }

  // A CSV list of payees. Rows without a name, an account, a valid routing number or an amount
  // the engine reads are skipped. Answers { refusal } or { added, skipped: CSV line numbers }
  // once stored (also when nothing was added).
  async importCsv(text) {
    if (!this.#unlocked) return { refusal: '' };
    let table;
    try {
      table = parseCsv(text);
    } catch (err) {
      // The engine failed on the text (out of memory): its message says nothing was changed.
      return { refusal: err instanceof Error ? err.message : String(err) };
    }
    const { headers, rows } = table;
    if (rows.length === 0) return { refusal: MESSAGES.csvEmpty };
    const col = csvColumns(headers);
    const taken = new Set([...this.#payees, ...this.#originators].map((x) => x.id));
    let added = 0;
    const skipped = [];
    rows.forEach((row, i) => {
      const routing = digits(cellAt(row, col.routing));
      const name = String(cellAt(row, col.name) ?? '')
        .trim()
        .toUpperCase();
      const account = String(cellAt(row, col.account) ?? '').trim();
      const amount = parseValidDollarInput(cellAt(row, col.amount) ?? '0.00');
      if (!name || !account || !isValidRouting(routing) || amount === null) {
        skipped.push(i + 2);
        return;
      }
      const group = col.group >= 0 ? cellAt(row, col.group) : '';
      const type = col.type >= 0 ? cellAt(row, col.type) : '';
      const payee = {
        id: this.#freshId(`p_`, taken),
        group: group || 'Payroll',
        name,
        routing,
        account,
        amount,
        type: type || 'credit',
        receiverId: col.id >= 0 ? String(cellAt(row, col.id) ?? '').toUpperCase() : '',
        addenda: '',
      };
      this.#payees.push(payee);
      this.#selected.add(payee.id);
      taken.add(payee.id);
      added += 1;
    });
    this.#announce('payees');
    await this.save();
    return { added, skipped };
  }

  // Moves every payee from one routing number to another: { refusal } or { count } once stored.
  async updateRouting(oldRaw, newRaw) {
    const old = digits(oldRaw);
    const next = digits(newRaw);
    if (old.length !== 9) return { refusal: MESSAGES.oldRouting };
    if (!isValidRouting(next)) return { refusal: MESSAGES.newRouting };
    const matching = this.#payees.filter((p) => p.routing === old);
    if (matching.length === 0) return { refusal: MESSAGES.noRoutingMatch(old) };
    for (const p of matching) p.routing = next;
    this.#announce('payees');
    await this.save();
    return { count: matching.length };
  }

  // ---- origination profiles -----------------------------------------------------------------

  // The active profile stays when it is listed, else the first becomes it.
  settleActiveProfile() {
    if (!this.#originators.some((o) => o.id === this.#activeOrigId))
      this.#activeOrigId = this.#originators[0]?.id ?? '';
    return this.activeProfile;
  }

  // Answers the profile chosen, or null when none has that id.
  chooseProfile(id) {
    this.#activeOrigId = String(id);
    return this.activeProfile;
  }

  // The settings as a new profile (every text trimmed), made active: { refusal } or { profile }
  // once stored.
  async addProfile(label, settings) {
    if (!this.#unlocked) return { refusal: '' };
    const name = String(label ?? '').trim();
    if (!name) return { refusal: MESSAGES.profileName };
    const profile = { id: this.#freshId('orig_'), label: name };
    for (const k of PROFILE_TEXTS) profile[k] = String(settings[k] ?? '').trim();
    profile.balancedOffset = Boolean(settings.balancedOffset);
    this.#originators.push(profile);
    this.#activeOrigId = profile.id;
    this.#announce('profiles');
    await this.save();
    return { profile };
  }
}

// The CSV screen's settings a profile fills: empty texts for a missing value, PPD and PAYROLL
// for an empty SEC code and description, the destination routing for an empty offset routing.
export function profileSettings(profile) {
  const t = (k) => (profile[k] === undefined || profile[k] === null ? '' : String(profile[k]));
  return {
    destRouting: t('destRouting'),
    destName: t('destName'),
    originId: t('originId'),
    originName: t('originName'),
    companyName: t('companyName'),
    companyId: t('companyId'),
    secCode: t('secCode') || 'PPD',
    entryDesc: t('entryDesc') || 'PAYROLL',
    balancedOffset: profile.balancedOffset === true,
    offsetRouting: t('offsetRouting') || t('destRouting'),
    offsetAccount: t('offsetAccount'),
  };
}

// What a lock or reset leaves in the CSV screen's settings: no bank a profile filled in.
export const LOCKED_SETTINGS = Object.freeze({ destRouting: '', originId: '', offsetAccount: '' });
