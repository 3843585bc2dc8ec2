// The entry editor (edit one Entry Detail record, or add one to the first batch) and deleting an
// entry from the entries list. The file tools do every change; this part reads the form, shows
// their refusals and replaces the open file's text (with undo).
import { addAchEntry, deleteAchEntry, parseValidDollarInput, updateAchEntry } from '../../core/ach-tools.js';
import { TRANSACTION_CODES } from '../../core/codes.js';
import { $, el } from '../../ui/dom.js';
import { openModal, closeModal, trapFocus } from '../../ui/dialog.js';
import { plainDollars } from '../../ui/format.js';
import { toast } from '../../ui/toast.js';

const ADDING = -1;
const BAD_AMOUNT = 'Enter a valid dollar amount (e.g. 1250.00).';
// Dollars as typed → whole cents, or null: the engine's one reading of a typed amount (commas
// only between groups of three, at most two decimals, no sign, within the entry's amount
// field), its two-decimal text taken as cents digit for digit, never through a binary fraction.
function dollarsToCents(text) {
  const dollars = parseValidDollarInput(text);
  return dollars === null ? null : Number(dollars.replace('.', ''));
}

// The entry on a line: batches and their entries run in line order, so both are searched by
// halving, and only the entries looked at are made.
function entryAt(analysis, line) {
  const batches = analysis.batches;
  if (batches.length === 0) return null;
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

export function createEntryEditor({ file, view }) {
  const dialog = $('#editEntryModal');
  // 0 closed, ADDING for a new entry, else the line of the entry being edited.
  let editingLine = 0;
  // The revision of the text the editor was opened on: a save applies to that text only.
  let editorRevision = null;

  function setError(message) {
    $('#editModalErr').replaceChildren(...(message ? [el('div', { class: 'err', text: message })] : []));
  }

  function show(line, title, values) {
    editingLine = line;
    editorRevision = file.revision;
    $('#editModalTitle').textContent = title;
    $('#edName').value = values.name;
    $('#edId').value = values.id;
    $('#edRouting').value = values.routing;
    $('#edAccount').value = values.account;
    $('#edAmount').value = values.amount;
    $('#edTxCode').value = values.code;
    setError('');
    openModal(dialog, $('#edName'));
  }

  function edit(line) {
    const entry = file.loaded ? entryAt(file.analysis, line) : null;
    if (!entry) return;
    show(line, `Edit Entry · Line ${line}`, {
      name: entry.receiverName.trim(),
      id: entry.identificationNumber.trim(),
      routing: entry.routing,
      account: entry.dfiAccountNumber.trim(),
      amount: plainDollars(entry.amountCents) ?? '0.00',
      code: entry.transactionCode || '22',
    });
  }

  function add() {
    if (!file.loaded || file.analysis.batches.length === 0) {
      toast('No batch found in file. Use Edit as Project to build in the Wizard.');
      return;
    }
    show(ADDING, 'Add New ACH Entry', { name: '', id: '', routing: '', account: '', amount: '0.00', code: '22' });
  }

  function letGo() {
    editingLine = 0;
    editorRevision = null;
  }

  function close() {
    closeModal(dialog);
    letGo();
  }

  function save(event) {
    event.preventDefault();
    if (editingLine === 0) return;
    if (editorRevision !== file.revision) {
      close();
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
    // A refusal or a failure of the engine stays in the form; the file is as it was. The change
    // of file closes the editor.
    const refusal = file.change(file.name, (text) =>
      line === ADDING ? addAchEntry(text, patch) : updateAchEntry(text, line, patch),
    );
    if (refusal) {
      setError(refusal);
      return;
    }
    close();
    view.showTab('entries');
    toast(line === ADDING ? 'Added new entry & recalculated totals' : `Updated line ${line} & recalculated totals`);
  }

  // Deleting a line that holds no entry leaves the text as it is: nothing to reload or undo. A
  // refusal (a result too large) or a failure of the engine is said and changes nothing.
  function remove(line) {
    if (!file.loaded) return;
    const refusal = file.change(file.name, (text) => {
      const result = deleteAchEntry(text, line);
      return result.error === undefined && result.text === text ? null : result;
    });
    if (refusal !== '') {
      if (refusal) toast(refusal);
      return;
    }
    view.showTab('entries');
    toast(`Removed entry on line ${line} (Ctrl+Z to undo)`);
  }

  const select = $('#edTxCode');
  for (const code of Object.keys(TRANSACTION_CODES).sort()) {
    select.append(el('option', { value: code, text: `${code} — ${TRANSACTION_CODES[code].label}` }));
  }
  trapFocus(dialog);
  $('#addEntryBtn').addEventListener('click', add);
  $('#editCancelBtn').addEventListener('click', close);
  $('#editCancelBtn2').addEventListener('click', close);
  $('#editEntryForm').addEventListener('submit', save);
  // However it closes (a button, Escape, a change of file), the editor lets go of its entry.
  // The close event comes a task later: an editor opened again by then keeps its entry.
  dialog.addEventListener('close', () => {
    if (!dialog.open) letGo();
  });
  // The editor belongs to the text it was opened on.
  file.addEventListener('change', close);

  return { edit, remove };
}
