// The page's one message at a time, shown for 2.6 seconds.
import { el } from './dom.js';

const TOAST_MS = 2600;
let timer = null;

export function toast(message) {
  for (const old of document.querySelectorAll('.toast')) old.remove();
  clearTimeout(timer);
  const box = el('div', { class: 'toast', role: 'status', text: String(message) });
  document.body.append(box);
  timer = setTimeout(() => {
    box.remove();
    timer = null;
  }, TOAST_MS);
}
