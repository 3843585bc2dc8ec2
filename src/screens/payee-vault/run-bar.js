// The run bar of the unlocked vault: the origination profile select (a profile fills the CSV → ACH
// screen's settings, which every vault batch is built under), saving those settings as a profile,
// the summary of the batch the selected payees make, and the three ways to build it.
import { $, el } from '../../ui/dom.js';
import { toast } from '../../ui/toast.js';
import { openModal, closeModal, confirmDiscard } from '../../ui/dialog.js';
import { failureText } from '../../ui/format.js';
import { saveText } from '../../platform/saving.js';
import { formatMoney } from '../../core/ach.js';
import { profileSettings } from '../../model/vault-state.js';
import { runSummary, buildPayeePrenote } from '../../model/vault-batch.js';
import { storing } from './payees.js';

const BATCH_NAME = 'payee-batch.ach';
const PRENOTE_NAME = 'prenote-test.ach';

export function createRunBar({ vault, csv, file }) {
  const select = $('#vaultOrigSelect');
  const line = $('#vaultRunSummary');
  const prenoteBtn = $('#vaultPrenoteBtn');
  const genBtn = $('#vaultGenBtn');
  const saveBtn = $('#vaultSaveAchBtn');

  // ---- profiles

  function drawProfiles() {
    const active = vault.settleActiveProfile();
    select.replaceChildren(...vault.originators.map((o) => el('option', { value: o.id, text: o.label })));
    if (active) select.value = active.id;
  }

  select.addEventListener('change', () => {
    const profile = vault.chooseProfile(select.value);
    if (!profile) return;
    csv.setSettings(profileSettings(profile));
    toast(`Switched origination account: ${profile.label}`);
  });

  const dialog = $('#profileModal');
  const nameInput = $('#profName');
  const profErr = $('#profErr');
  $('#vaultSaveOrigBtn').addEventListener('click', () => {
    const s = csv.settings;
    nameInput.value = `${s.companyName.trim()} (${s.destName.trim()})`;
    profErr.replaceChildren();
    openModal(dialog, nameInput);
  });
  for (const id of ['#profCloseBtn', '#profCancelBtn']) $(id).addEventListener('click', () => closeModal(dialog));
  $('#profileForm').addEventListener('submit', async (event) => {
    event.preventDefault();
    const result = await storing(() => vault.addProfile(nameInput.value, csv.settings));
    if (!result) return;
    if (result.refusal) {
      profErr.replaceChildren(el('div', { class: 'err', text: result.refusal }));
      return;
    }
    drawProfiles();
    closeModal(dialog);
    toast(`Saved bank profile "${result.profile.label}"`);
  });

  // ---- the summary

  let current = null;

  function draw() {
    if (!vault.unlocked) return;
    const payees = vault.selectedPayees();
    const s = runSummary(payees, csv.settings);
    current = s;
    $('#vsDebits').textContent = `${s.debits} · ${formatMoney(s.debitCents)}`;
    $('#vsCredits').textContent = `${s.credits} · ${formatMoney(s.creditCents)}`;
    $('#vsPrenotes').textContent = String(s.prenotes);
    $('#vsTotal').textContent = String(s.total);
    $('#vsDate').textContent = csv.settings.effectiveDate || '—';
    prenoteBtn.disabled = payees.length === 0;
    genBtn.disabled = !s.ready;
    saveBtn.disabled = !s.ready;
    line.classList.toggle('err-text', Boolean(s.batch && !s.ready));
    if (!s.batch) line.textContent = '0 payees selected';
    else if (!s.ready) line.textContent = s.batch.errors[0] ?? 'The batch could not be built.';
    else line.textContent = `Ready to create ACH file: ${s.batch.summaryLabel}`;
  }

  // The run bar as a locked vault leaves it: no profile to choose, no profile name typed, and
  // nothing counted from payees that are no longer open.
  function drawLocked() {
    current = null;
    select.replaceChildren();
    nameInput.value = '';
    profErr.replaceChildren();
    $('#vsDebits').textContent = `0 · ${formatMoney(0)}`;
    $('#vsCredits').textContent = `0 · ${formatMoney(0)}`;
    $('#vsPrenotes').textContent = '0';
    $('#vsTotal').textContent = '0';
    $('#vsDate').textContent = '—';
    prenoteBtn.disabled = true;
    genBtn.disabled = true;
    saveBtn.disabled = true;
    line.classList.remove('err-text');
    line.textContent = '0 payees selected';
  }

  vault.addEventListener('change', ({ detail }) => {
    if (['payees', 'selection', 'state', 'profiles'].includes(detail.what)) draw();
  });
  vault.addEventListener('lock', drawLocked);
  csv.addEventListener('settings', draw);

  // ---- building

  // The batch as the payees and settings stand at the click.
  function readyBatch() {
    draw();
    return current?.ready ? current.batch : null;
  }

  genBtn.addEventListener('click', () => {
    const batch = readyBatch();
    if (!batch || !confirmDiscard(file)) return;
    const refusal = file.open(BATCH_NAME, batch.text);
    toast(refusal || `Generated ${BATCH_NAME} (${batch.entryCount} entries)`);
  });

  saveBtn.addEventListener('click', async () => {
    const batch = readyBatch();
    if (!batch) return;
    try {
      await saveText(BATCH_NAME, batch.text, 'ACH file', 'ach');
    } catch (err) {
      toast(`Save failed: ${failureText(err)}`);
    }
  });

  prenoteBtn.addEventListener('click', () => {
    const result = buildPayeePrenote(vault.selectedPayees(), csv.settings);
    if (!result) return;
    if (result.errors.length > 0) {
      toast(result.errors[0]);
      return;
    }
    if (!confirmDiscard(file)) return;
    const refusal = file.open(PRENOTE_NAME, result.text);
    toast(refusal || `Generated $0.00 Prenote test file (${result.entryCount} accounts)`);
  });

  return { drawProfiles, draw };
}
