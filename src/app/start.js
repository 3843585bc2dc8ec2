// Start-up: wires every section in a fixed order, then applies the page address.
// The sections that come later (raw view, entry editor, exports, Create ACH, payee vault) put
// their functions on `hooks` when their modules load: import each of them here.
import { $, goHome, updateStatusBar } from './shell.js';
import { state } from './state.js';
import { hooks } from './hooks.js';
import { wireInspector, wireSearch, wireUndoButton, openInspector } from './file-screen.js';
import { openPicker, wireChooser, wireSamples, wireDragAndDrop, applyAddressParameters } from './files.js';
import { wireKeyboard } from './keyboard.js';
import './exports.js';

function guardUnload() {
  window.addEventListener('beforeunload', (event) => {
    if (state.undoStack.length === 0) return;
    event.preventDefault();
    event.returnValue = '';
  });
}

export function start() {
  // The shell and the File Inspector.
  $('#openBtn').addEventListener('click', openPicker);
  $('#openBtn2').addEventListener('click', openPicker);
  wireChooser();
  wireSamples();
  wireInspector();
  hooks.wireRawView();
  wireSearch();
  hooks.wireExports();
  wireDragAndDrop();
  wireKeyboard();
  wireUndoButton();

  hooks.prepareCsvScreen();
  hooks.createVaultState();

  // Navigation.
  $('#homeBtn').addEventListener('click', goHome);
  $('#navHome').addEventListener('click', goHome);
  $('#navInspector').addEventListener('click', openInspector);
  $('#step3Btn').addEventListener('click', () => hooks.openWizard(3));
  $('#payeesBtn').addEventListener('click', () => hooks.openVaultView());
  $('#csvGenBtn').addEventListener('click', () => hooks.openCsvGen());
  $('#csvGenBtn2').addEventListener('click', () => hooks.openCsvGen());

  hooks.wireFileUtilities();
  hooks.initEditModal();
  for (const id of ['#editAsProjectBtn', '#openInWizardBtn']) {
    $(id).addEventListener('click', () => hooks.openInspectorInWizard());
  }
  hooks.wireVaultPrenote();
  updateStatusBar();
  hooks.wireVaultScreen();
  $('#payeesBtn2').addEventListener('click', () => hooks.openVaultView());

  hooks.prepareWizard();
  $('#navCreate').addEventListener('click', () => hooks.openWizard(1));
  $('#startWizardBtn').addEventListener('click', () => hooks.openWizard(1));
  $('#wizJump1').addEventListener('click', () => hooks.openWizard(1));
  $('#wizJump2').addEventListener('click', () => hooks.openWizard(2));

  guardUnload();
  hooks.wireWizardPrenote();
  return applyAddressParameters();
}
