// The one keyboard handler of the page.
import { $, toast } from './shell.js';
import { state } from './state.js';
import { hooks } from './hooks.js';
import { performUndo } from './file-screen.js';
import { openPicker } from './files.js';

function isTextEntry(element) {
  return !!element && (element.tagName === 'INPUT' || element.tagName === 'TEXTAREA');
}

function failureText(err) {
  return err instanceof Error ? err.message : String(err);
}

function onKeyDown(event) {
  const modifier = event.ctrlKey || event.metaKey;
  const key = (event.key ?? '').toLowerCase();
  if (modifier && key === 'o') {
    event.preventDefault();
    openPicker();
  } else if (modifier && key === 's') {
    if ($('#createWizard').hidden) return;
    event.preventDefault();
    Promise.resolve()
      .then(() => hooks.saveProjectToFile())
      .catch((err) => toast(`Save project failed: ${failureText(err)}`));
  } else if (modifier && key === 'p') {
    if (!state.result) return;
    event.preventDefault();
    hooks.doExport('print');
  } else if (modifier && key === 'z') {
    if (state.undoStack.length === 0 || isTextEntry(document.activeElement)) return;
    event.preventDefault();
    performUndo();
  } else if (key === 'escape') {
    if (!$('#editEntryModal').hidden) hooks.closeEditModal();
    for (const id of ['#abaModal', '#profileModal']) {
      const modal = $(id);
      if (modal && !modal.hidden) modal.hidden = true;
    }
  }
}

export function wireKeyboard() {
  window.addEventListener('keydown', onKeyDown);
}
