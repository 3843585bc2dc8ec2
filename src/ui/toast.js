// The page's one message at a time, shown for 2.6 seconds.
import { el } from './dom.js';

const TOAST_MS = 2600;
let timer = null;

// Takes the message down at once (a lock leaves no payee's name on screen).
export function clearToast() {
  for (const old of document.querySelectorAll('.toast')) old.remove();
  clearTimeout(timer);
  timer = null;
}

export function toast(message) {
  clearToast();
  const box = el('div', { class: 'toast', role: 'status', text: String(message) });
  document.body.append(box);
  timer = setTimeout(() => {
    box.remove();
    timer = null;
  }, TOAST_MS);
}
