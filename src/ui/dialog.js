// Modal dialogs on the platform's <dialog>: while one is open the page behind it is inert and
// Escape closes it (the element's own cancel); trapFocus keeps Tab inside it. The question asked
// before changes are thrown away is the platform's confirm.

const TABBABLE = 'button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])';

// Tab past the last control comes back to the first, and Shift+Tab past the first to the last,
// instead of leaving for the window around the page.
export function trapFocus(dialog) {
  dialog.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab') return;
    const controls = [...dialog.querySelectorAll(TABBABLE)].filter((c) => !c.disabled && c.getClientRects().length > 0);
    if (controls.length === 0) return;
    const [first, last] = [controls[0], controls[controls.length - 1]];
    const wrapTo = event.shiftKey
      ? document.activeElement === first
        ? last
        : null
      : document.activeElement === last
        ? first
        : null;
    if (!wrapTo) return;
    event.preventDefault();
    wrapTo.focus();
  });
}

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
