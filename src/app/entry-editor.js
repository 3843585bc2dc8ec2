// The entry editor (edit one Entry Detail record, or add one to the first batch) and deleting an
// entry from the entries list. The file tools do every change; this module reads the form,
// shows their refusals and reloads the file with undo.
import { addAchEntry, deleteAchEntry, updateAchEntry } from '../core/ach-tools.js';
import { TRANSACTION_CODES } from '../core/codes.js';
import { ENTRY_DETAIL, fieldDef } from '../core/layouts.js';
import { $, esc, toast } from './shell.js';
import { state, view } from './state.js';
import { hooks } from './hooks.js';
import { loadText, pushUndo, switchTab } from './file-screen.js';

const ADDING = -1;
const BAD_AMOUNT = 'Enter a valid dollar amount (e.g. 1250.00).';
const amountField = fieldDef(ENTRY_DETAIL, 'amount');
const MAX_AMOUNT_CENTS = 10 ** (amountField.end - amountField.start + 1) - 1;

// 0 closed, ADDING for a new entry, else the line of the entry being edited.
let editingLine = 0;
// The text the editor was opened on: a save applies to that text only.
let editorText = null;

// Dollars as typed → whole cents, or null. "$", commas and white space are ignored; what is left
// must be digits with an optional point and one or two decimals, and fit the entry's amount
// field. The cents come from the digits themselves, never through a binary fraction.
export function dollarsToCents(text) {
  const m = /^([0-9]+)(?:\.([0-9]{1,2}))?$/.exec(String(text).replace(/[$,\s]/g, ''));
  if (!m) return null;
  const whole = m[1].replace(/^0+(?=[0-9])/, '');
  if (whole.length > String(MAX_AMOUNT_CENTS).length - 2) return null;
  const cents = Number(whole) * 100 + Number((m[2] ?? '').padEnd(2, '0'));
  return cents <= MAX_AMOUNT_CENTS ? cents : null;
}

function centsToDollars(cents) {
  if (!Number.isFinite(cents)) return '0.00';
  return `${Math.trunc(cents / 100)}.${String(cents % 100).padStart(2, '0')}`;
}

// The entry on a line: batches and their entries run in line order, so both are searched by
// halving, and only the entries looked at are made.
function entryAt(line) {
  const batches = state.result?.batches;
  if (!batches || batches.length === 0) return null;
  let lo = 0;
  let hi = batches.length - 1;
  if (batches[0].line > line) return null;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (batches[mid].line <= line) lo = mid;
    else hi = mid - 1;
  }
  const entries = batches[lo].entries;
  let a = 0;
  let b = entries.length - 1;
  while (a <= b) {
    const mid = (a + b) >> 1;
    const at = entries[mid].line;
    if (at === line) return entries[mid];
    if (at < line) a = mid + 1;
    else b = mid - 1;
  }
  return null;
}

function setError(message) {
  $('#editModalErr').innerHTML = message ? `<div class="err">${esc(message)}</div>` : '';
}

function showEditor(line, title, values) {
  editingLine = line;
  editorText = state.rawText;
  $('#editModalTitle').textContent = title;
  $('#edName').value = values.name;
  $('#edId').value = values.id;
  $('#edRouting').value = values.routing;
  $('#edAccount').value = values.account;
  $('#edAmount').value = values.amount;
  $('#edTxCode').value = values.code;
  setError('');
  $('#editEntryModal').hidden = false;
  $('#edName').focus();
}

export function openEditEntryModal(line) {
  const entry = state.result ? entryAt(line) : null;
  if (!entry) return;
  showEditor(line, `Edit Entry · Line ${line}`, {
    name: entry.receiverName.trim(),
    id: entry.identificationNumber.trim(),
    routing: entry.routing,
    account: entry.dfiAccountNumber.trim(),
    amount: centsToDollars(entry.amountCents),
    code: entry.transactionCode || '22',
  });
}

export function openAddEntryModal() {
  if (!state.result || state.result.batches.length === 0) {
    toast('No batch found in file. Use Edit as Project to build in the Wizard.');
    return;
  }
  showEditor(ADDING, 'Add New ACH Entry', { name: '', id: '', routing: '', account: '', amount: '0.00', code: '22' });
}

export function closeEditModal() {
  $('#editEntryModal').hidden = true;
  editingLine = 0;
  editorText = null;
}

function saveEditor(event) {
  event.preventDefault();
  if (editingLine === 0) return;
  if (editorText !== state.rawText) {
    closeEditModal();
    return;
  }
  const cents = dollarsToCents($('#edAmount').value.trim());
  if (cents === null) {
    setError(BAD_AMOUNT);
    return;
  }
  const patch = {
    receiverName: $('#edName').value.trim(),
    identificationNumber: $('#edId').value.trim(),
    routing: $('#edRouting').value.trim(),
    account: $('#edAccount').value.trim(),
    amountCents: cents,
    transactionCode: $('#edTxCode').value,
  };
  const line = editingLine;
  const result =
    line === ADDING ? addAchEntry(state.rawText, patch) : updateAchEntry(state.rawText, line, patch);
  if (result.error !== undefined) {
    setError(result.error);
    return;
  }
  pushUndo();
  closeEditModal();
  loadText(state.fileName, result.text, true);
  switchTab('entries');
  toast(line === ADDING ? 'Added new entry & recalculated totals' : `Updated line ${line} & recalculated totals`);
}

// Deleting a line that holds no entry leaves the text as it is: nothing to reload or undo.
export function deleteEntry(line) {
  if (!state.result) return;
  const { text } = deleteAchEntry(state.rawText, line);
  if (text === state.rawText) return;
  pushUndo();
  loadText(state.fileName, text, true);
  switchTab('entries');
  toast(`Removed entry on line ${line} (Ctrl+Z to undo)`);
}

// ---- The page behind a dialog --------------------------------------------------------------

const DIALOGS = ['#editEntryModal', '#abaModal', '#profileModal'];
const SHORTCUT_KEYS = new Set(['o', 's', 'p', 'z']);

export function dialogShown() {
  return DIALOGS.some((id) => {
    const dialog = $(id);
    return dialog !== null && !dialog.hidden;
  });
}

// While a dialog shows, the page's shortcuts and file drops would change or replace the file
// behind it: they are stopped before the page's own handlers see them. Escape still closes
// the dialog, and typing inside it is untouched (text undo included).
function guardDialogs() {
  window.addEventListener(
    'keydown',
    (event) => {
      if (!(event.ctrlKey || event.metaKey) || !dialogShown()) return;
      const key = (event.key ?? '').toLowerCase();
      if (!SHORTCUT_KEYS.has(key)) return;
      event.stopPropagation();
      if (key !== 'z') event.preventDefault();
    },
    true,
  );
  window.addEventListener(
    'drop',
    (event) => {
      if (!dialogShown()) return;
      event.preventDefault();
      event.stopPropagation();
      $('#dragOverlay').hidden = true;
      view.dragDepth = 0;
    },
    true,
  );
}

export function initEditModal() {
  const select = $('#edTxCode');
  const codes = Object.keys(TRANSACTION_CODES).sort();
  for (const code of codes) {
    const option = document.createElement('option');
    option.value = code;
    option.textContent = `${code} — ${TRANSACTION_CODES[code].label}`;
    select.append(option);
  }
  $('#addEntryBtn').addEventListener('click', openAddEntryModal);
  $('#editCancelBtn').addEventListener('click', closeEditModal);
  $('#editCancelBtn2').addEventListener('click', closeEditModal);
  $('#editEntryForm').addEventListener('submit', saveEditor);
  guardDialogs();
}

Object.assign(hooks, { openEditEntryModal, deleteEntry, closeEditModal, initEditModal });
