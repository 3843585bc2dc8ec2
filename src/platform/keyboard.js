// The page's one keyboard handler. `actions` maps a lower-case key pressed with Ctrl (or Cmd) to
// a function that acts and answers true, or answers false when it has nothing to do, leaving
// the key to the web view. While a dialog is open the page's shortcuts would change or replace
// the file behind it: they are held back, and Ctrl+Z is left to the dialog's own text fields.
import { modalOpen } from '../ui/dialog.js';

export function wireShortcuts(actions) {
  window.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = (event.key ?? '').toLowerCase();
    if (!Object.prototype.hasOwnProperty.call(actions, key)) return;
    if (modalOpen()) {
      if (key !== 'z') event.preventDefault();
      return;
    }
    if (actions[key]()) event.preventDefault();
  });
}
