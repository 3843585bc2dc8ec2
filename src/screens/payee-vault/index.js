// The payee vault screen: the lock card (create, unlock, import a backup, reset), the unlocked
// body's toolbar (backup export, change of passphrase, lock), and the payee table and run bar of
// its two parts. Everything the vault holds lives in the VaultState model; this screen draws it.
import { $, el } from '../../ui/dom.js';
import { toast, clearToast } from '../../ui/toast.js';
import { closeModal, askToReplace } from '../../ui/dialog.js';
import { failureText } from '../../ui/format.js';
import { saveText } from '../../platform/saving.js';
import { readTextFile } from '../../platform/files.js';
import { VaultState } from '../../model/vault-state.js';
import { createPayeeTable } from './payees.js';
import { createRunBar } from './run-bar.js';

export const ID = 'payeeVault';
const RESET_ARMED_MS = 3500;
const RESET_TEXT = 'Reset / Delete local vault';
const RESET_ARMED_TEXT = 'Click again to permanently delete vault';
const REPLACE_QUESTION = {
  message: "Replace the stored vault with this backup? The stored vault's payees and profiles will be lost.",
  replaceLabel: 'Replace stored vault',
  keepLabel: 'Keep stored vault',
};

const errorBlock = (message) => el('div', { class: 'err', text: message });

export function createPayeeVault(context) {
  const { router, vault } = context;
  router.register({ id: ID, nav: 'payees', caption: () => 'Encrypted Payee Address Book' });

  const lockCard = $('#vaultLockCard');
  const body = $('#vaultBody');
  const passInput = $('#vaultPassInput');
  const unlockBtn = $('#vaultUnlockBtn');
  const lockErr = $('#vaultLockErr');
  const resetBtn = $('#vaultResetBtn');
  const passPanel = $('#vaultPassModal');
  const newPass = $('#vaultNewPass');
  const confirmPass = $('#vaultConfirmPass');
  const passErr = $('#vaultPassErr');
  const passSaveBtn = $('#vaultPassSaveBtn');

  const table = createPayeeTable(context);
  const runBar = createRunBar(context);

  // ---- drawing

  function draw() {
    const stored = vault.stored;
    lockCard.hidden = vault.unlocked;
    body.hidden = !vault.unlocked;
    $('#vaultLockTitle').textContent = stored ? 'Unlock Encrypted Payee Vault' : 'Create Encrypted Payee Vault';
    unlockBtn.textContent = stored ? 'Unlock Vault' : 'Create & Unlock';
    unlockBtn.disabled = vault.busy;
    $('#vaultDemoWrap').hidden = stored;
    $('#vaultResetWrap').hidden = !stored;
    if (vault.unlocked) {
      runBar.drawProfiles();
      table.draw();
    }
  }

  function showSaveError() {
    const box = $('#vaultSaveErr');
    if (!vault.saveError) box.replaceChildren();
    else {
      box.replaceChildren(
        errorBlock(
          `The vault could not be stored: ${vault.saveError}. The last change is held in memory only and is stored with the next change that saves.`,
        ),
      );
    }
  }

  vault.addEventListener('change', ({ detail }) => {
    if (detail.what === 'state' || detail.what === 'busy') draw();
    if (detail.what === 'save-failed' || detail.what === 'saved' || detail.what === 'state') showSaveError();
  });

  router.addEventListener('show', ({ detail }) => {
    if (detail.id !== ID) return;
    lockErr.replaceChildren();
    draw();
  });

  // A lock leaves nothing typed or open behind: the passphrase fields, the change panel and the
  // vault's dialogs.
  vault.addEventListener('lock', () => {
    // A message naming a payee or a profile goes with the rest.
    clearToast();
    passInput.value = '';
    newPass.value = '';
    confirmPass.value = '';
    passErr.replaceChildren();
    passPanel.hidden = true;
    for (const dialog of document.querySelectorAll('#abaModal, #profileModal')) closeModal(dialog);
    disarmReset();
  });

  // ---- create, unlock, import

  unlockBtn.addEventListener('click', async () => {
    if (vault.busy) return;
    lockErr.replaceChildren();
    try {
      const opened = await vault.unlockOrCreate(passInput.value, { demo: $('#vaultDemoCheck').checked });
      if (opened) passInput.value = '';
    } catch (err) {
      lockErr.replaceChildren(errorBlock(failureText(err)));
    }
  });

  const importInput = $('#vaultImportInput');
  $('#vaultImportBtn').addEventListener('click', () => importInput.click());
  importInput.addEventListener('change', async () => {
    const chosen = importInput.files?.[0];
    importInput.value = '';
    if (!chosen) return;
    const text = await readTextFile(chosen);
    if (text === null) return;
    // A backup takes the stored vault's place for good: the user says so first.
    if (vault.stored && !(await askToReplace(REPLACE_QUESTION))) {
      toast('Backup not imported; the stored vault was kept.');
      return;
    }
    try {
      if (await vault.importBackup(text, passInput.value)) {
        passInput.value = '';
        toast('Encrypted vault backup imported and unlocked.');
      }
    } catch (err) {
      toast(`Vault backup was not imported: ${err?.message || 'invalid backup'}`);
    }
  });

  // ---- reset: a second click within 3.5 s deletes the stored vault

  let resetTimer = 0;
  function disarmReset() {
    clearTimeout(resetTimer);
    resetTimer = 0;
    resetBtn.textContent = RESET_TEXT;
  }
  resetBtn.addEventListener('click', async () => {
    if (!resetTimer) {
      resetBtn.textContent = RESET_ARMED_TEXT;
      resetTimer = setTimeout(disarmReset, RESET_ARMED_MS);
      return;
    }
    disarmReset();
    await vault.reset();
    toast('Local vault deleted');
  });

  // ---- the unlocked body's toolbar

  $('#vaultCloseBtn').addEventListener('click', () => router.open('dashboard'));

  $('#vaultLockBtn').addEventListener('click', () => vault.lock());

  $('#vaultBackupBtn').addEventListener('click', async () => {
    const text = await vault.backupText();
    if (text === null) return;
    try {
      await saveText('payees-backup.achvault', text, 'Encrypted ACH Vault', 'achvault');
    } catch (err) {
      toast(`Save failed: ${failureText(err)}`);
    }
  });

  // ---- change of passphrase

  $('#vaultChangePassBtn').addEventListener('click', () => {
    passErr.replaceChildren();
    newPass.value = '';
    confirmPass.value = '';
    passPanel.hidden = false;
    newPass.focus();
  });
  $('#vaultPassCancelBtn').addEventListener('click', () => {
    passPanel.hidden = true;
    newPass.value = '';
    confirmPass.value = '';
  });
  passSaveBtn.addEventListener('click', async () => {
    if (!vault.unlocked || passSaveBtn.disabled) return;
    const refusal = VaultState.newPassphraseRefusal(newPass.value, confirmPass.value);
    if (refusal) {
      passErr.replaceChildren(errorBlock(refusal));
      return;
    }
    passSaveBtn.disabled = true;
    passErr.replaceChildren();
    try {
      if (await vault.changePassphrase(newPass.value)) {
        passPanel.hidden = true;
        newPass.value = '';
        confirmPass.value = '';
        toast('Vault passphrase changed; vault and saved projects re-encrypted.');
      }
    } catch (err) {
      passErr.replaceChildren(errorBlock(`Could not change passphrase: ${err?.message || 'error'}`));
    } finally {
      passSaveBtn.disabled = false;
    }
  });

  draw();
}
