// Page functions every screen uses: element lookup, escaping, formatting, the message,
// navigation marks and the screen switch.
import { maskAccount } from '../core/ach.js';
import { state, view } from './state.js';
import { hooks } from './hooks.js';

const SCREENS = ['empty', 'createWizard', 'payeeVault', 'csvGen', 'results'];
const TOAST_MS = 2600;

export const $ = (selector) => document.querySelector(selector);

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function esc(value) {
  if (value === null || value === undefined) return '';
  return String(value).replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

// Builds an element; strings among the children become text nodes, never markup.
export function el(tag, attrs = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attrs)) {
    if (value === undefined || value === null || value === false) continue;
    if (name === 'class') node.className = value;
    else if (name === 'text') node.textContent = value;
    else node.setAttribute(name, value === true ? '' : String(value));
  }
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    node.append(typeof child === 'string' ? document.createTextNode(child) : child);
  }
  return node;
}

export function fmtDate(text) {
  if (text === null || text === undefined || text === '') return '—';
  const s = String(text);
  if (/^[0-9]{6}$/.test(s)) return `20${s.slice(0, 2)}-${s.slice(2, 4)}-${s.slice(4, 6)}`;
  return s;
}

export function acct(account) {
  return state.mask ? maskAccount(account ?? '') : (account ?? '');
}

export function plural(n, word) {
  return `${n.toLocaleString()} ${word}${n === 1 ? '' : 's'}`;
}

// plural() with the three irregular words mended.
export function count(n, word) {
  return plural(n, word)
    .replace(/entrys$/, 'entries')
    .replace(/batchs$/, 'batches')
    .replace(/addendas$/, 'addenda');
}

export function toast(message) {
  for (const old of document.querySelectorAll('.toast')) old.remove();
  clearTimeout(view.toastTimer);
  const box = el('div', { class: 'toast', role: 'status' });
  box.textContent = String(message);
  document.body.append(box);
  view.toastTimer = setTimeout(() => {
    box.remove();
    view.toastTimer = null;
  }, TOAST_MS);
}

export function setActiveNav(name) {
  for (const item of document.querySelectorAll('.nav-item')) {
    item.classList.toggle('active', item.dataset.nav === name);
  }
}

export function setCaption(text) {
  $('#fileName').textContent = text;
}

export function updateStatusBar() {
  const box = $('#statusVault');
  if (!box) return;
  const vault = hooks.vaultState;
  if (vault?.unlocked) box.textContent = `Vault: Unlocked (${vault.payees.length} payees)`;
  else box.textContent = hooks.hasStoredVault() ? 'Vault: Locked' : 'Vault: Not created';
}

// Shows one of the five screens and hides the others.
export function showScreen(id, nav, caption, scroll = true) {
  for (const screen of SCREENS) {
    const section = document.getElementById(screen);
    if (section) section.hidden = screen !== id;
  }
  setActiveNav(nav);
  if (caption !== undefined) setCaption(caption);
  if (scroll) $('main').scrollTop = 0;
}

export function goHome() {
  showScreen('empty', 'home', state.result ? `${state.fileName} (loaded)` : 'Dashboard · Ready');
}

// Reads a code table that may be a Map or a plain object, by exact key.
export function lookup(table, key) {
  if (!table || key === undefined || key === null) return undefined;
  if (table instanceof Map) return table.get(key);
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}
