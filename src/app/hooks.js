// Calls from the shell and the File Inspector into sections that are wired later in start-up
// (raw view, entry editor, exports, Create ACH, payee vault). Each section assigns its own
// functions here when its module loads; until then the defaults keep the page usable.
// The shell already wires the buttons that lead into those sections (navigation, Dashboard
// buttons, Edit as Project, shortcuts): a section provides the function, not another listener.
import { $, showScreen } from './shell.js';
import { state } from './state.js';
import { switchTab } from './file-screen.js';

const VAULT_STORAGE_KEY = 'ach_quorvelle_vault_v1';

function storedVaultExists() {
  try {
    return localStorage.getItem(VAULT_STORAGE_KEY) !== null;
  } catch {
    return false;
  }
}

export const hooks = {
  // Raw record view.
  goToLine(line, highlight) {
    state.selectedLine = line;
    state.highlight = highlight ?? { line };
    switchTab('raw');
  },
  renderRaw() {},
  drawRawRows() {},
  renderDetail() {},

  // Entry editor and file utilities.
  openEditEntryModal() {},
  deleteEntry() {},
  closeEditModal() {
    const modal = $('#editEntryModal');
    if (modal) modal.hidden = true;
  },

  // Exports.
  async doExport() {},

  // Create ACH: CSV screen, wizard and project store.
  openCsvGen() {
    showScreen('csvGen', 'csv', 'CSV → ACH Converter');
  },
  openWizard() {
    showScreen('createWizard', 'create', 'Create ACH File');
  },
  openInspectorInWizard() {},
  async saveProjectToFile() {},
  async importProjectFromJson() {},
  renderWizardRows() {},

  // Payee vault.
  vaultState: { unlocked: false, passphrase: '', payees: [], selected: new Set() },
  hasStoredVault: storedVaultExists,
  openVaultView() {
    showScreen('payeeVault', 'payees', 'Encrypted Payee Address Book');
  },
  renderVaultRows() {},

  // Start-up steps of the later sections, run in their place in the start-up order.
  prepareCsvScreen() {},
  createVaultState() {},
  initEditModal() {},
  wireVaultPrenote() {},
  wireVaultScreen() {},
  prepareWizard() {},
  wireWizardPrenote() {},
  wireFileUtilities() {},
  wireExports() {},
  wireRawView() {},
};
