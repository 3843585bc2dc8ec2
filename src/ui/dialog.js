// Modal dialogs on the platform's <dialog>: while one is open the page behind it is inert, focus
// stays inside it, and Escape closes it (the element's own cancel). The question asked before
// changes are thrown away is the platform's confirm.

export function openModal(dialog, focus) {
  if (!dialog.open) dialog.showModal();
  focus?.focus();
}

export function closeModal(dialog) {
  if (dialog.open) dialog.close();
}

export function modalOpen() {
  return document.querySelector('dialog[open]') !== null;
}

// A fresh load replaces the open file; changes since it was opened are lost unless the user
// agrees, as on closing the window.
export function confirmDiscard(file) {
  if (file.undoDepth === 0) return true;
  return window.confirm('The current file has changes that have not been saved. Discard them and open another file?');
}
