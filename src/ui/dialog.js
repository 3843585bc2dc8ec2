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

// Asks before something the user stored is replaced: answers true only for the button that goes
// ahead. The safe answer is the default: Escape and closing the dialog keep what is there, and
// the focus starts on the keep button. A question asked while one is open answers false.
export function askToReplace({ message, replaceLabel, keepLabel }) {
  const dialog = document.getElementById('confirmModal');
  if (!dialog || dialog.open) return Promise.resolve(false);
  const keep = document.getElementById('confirmKeepBtn');
  const go = document.getElementById('confirmGoBtn');
  document.getElementById('confirmText').textContent = message;
  keep.textContent = keepLabel;
  go.textContent = replaceLabel;
  return new Promise((resolve) => {
    let answer = false;
    const onGo = () => {
      answer = true;
      dialog.close();
    };
    const onKeep = () => dialog.close();
    go.addEventListener('click', onGo);
    keep.addEventListener('click', onKeep);
    dialog.addEventListener(
      'close',
      () => {
        go.removeEventListener('click', onGo);
        keep.removeEventListener('click', onKeep);
        resolve(answer);
      },
      { once: true },
    );
    openModal(dialog, keep);
  });
}
