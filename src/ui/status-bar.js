// The status bar's vault text.
import { $ } from './dom.js';

export function showVaultStatus(vault) {
  const box = $('#statusVault');
  if (vault.unlocked) box.textContent = `Vault: Unlocked (${vault.payees.length} payees)`;
  else box.textContent = vault.stored ? 'Vault: Locked' : 'Vault: Not created';
}
