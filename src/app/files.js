// Every way a file reaches the page: the chooser, drag and drop, the samples and the page
// address; each file is routed to the project import, the pain.001 import or loadText.
import { $, toast } from './shell.js';
import { state, view, MAX_FILE_BYTES } from './state.js';
import { hooks } from './hooks.js';
import { pain001ToAch } from '../core/ach-tools.js';
import { loadText, switchTab } from './file-screen.js';

export const SAMPLES = ['valid-payroll.ach', 'broken-payroll.ach'];
const TABS = ['issues', 'entries', 'raw'];

// A fresh load replaces the current file; changes since it was opened are lost unless the
// user agrees, as on closing the window.
export function confirmDiscard() {
  if (state.undoStack.length === 0) return true;
  return window.confirm('The current file has changes that have not been saved. Discard them and open another file?');
}

export function openPicker() {
  $('#fileInput').click();
}

// Text that starts, after white space, with an XML declaration or a Document element.
export function looksLikeXml(text) {
  const head = text.trimStart().slice(0, 10).toLowerCase();
  if (head.startsWith('<?xml')) return true;
  return /^<document(?![A-Za-z0-9_])/.test(head);
}

export async function readFile(file) {
  if (file.size > MAX_FILE_BYTES) {
    toast('File is larger than 200 MB, which is too big for an ACH file.');
    return;
  }
  let text;
  try {
    text = await file.text();
  } catch {
    return;
  }
  const lower = file.name.toLowerCase();
  if (lower.endsWith('.achproj')) {
    await hooks.importProjectFromJson(text);
    return;
  }
  if (lower.endsWith('.xml') || looksLikeXml(text)) {
    importPain001(file.name, text);
    return;
  }
  if (!confirmDiscard()) return;
  loadText(file.name, text);
}

function importPain001(name, text) {
  const converted = pain001ToAch(text);
  if (!converted.text) {
    toast(converted.errors[0] ?? 'Could not convert ISO 20022 pain.001 XML.');
    return;
  }
  if (!confirmDiscard()) return;
  loadText(name.replace(/\.xml$/i, '') + '.ach', converted.text);
  const errors = converted.errors.length;
  toast(
    errors > 0
      ? `Converted pain.001 XML with ${errors} error(s) — check routing/amounts`
      : `Converted ISO 20022 pain.001 XML (${converted.meta.entries} entry/entries)`,
  );
}

// Loads one of the page's own samples; true when it was shown.
export async function loadSample(name) {
  if (!SAMPLES.includes(name)) return false;
  if (!confirmDiscard()) return false;
  let text;
  try {
    const response = await fetch(`samples/${name}`);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    text = await response.text();
  } catch {
    toast(`Could not load the sample file ${name}.`);
    return false;
  }
  loadText(name, text);
  return true;
}

export function wireChooser() {
  const input = $('#fileInput');
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    input.value = '';
    if (file) readFile(file);
  });
}

export function wireSamples() {
  for (const link of document.querySelectorAll('[data-sample]')) {
    link.addEventListener('click', () => loadSample(link.dataset.sample));
  }
}

export function wireDragAndDrop() {
  const overlay = $('#dragOverlay');
  window.addEventListener('dragenter', (event) => {
    event.preventDefault();
    view.dragDepth += 1;
    overlay.hidden = false;
  });
  window.addEventListener('dragleave', () => {
    view.dragDepth -= 1;
    if (view.dragDepth <= 0) {
      view.dragDepth = 0;
      overlay.hidden = true;
    }
  });
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    view.dragDepth = 0;
    overlay.hidden = true;
    const file = event.dataTransfer?.files?.[0];
    if (file) readFile(file);
  });
}

// `sample` names one of the two samples; `tab` and `line` apply only once it has loaded, and
// only when they name a tab and a line of the file.
export async function applyAddressParameters() {
  const params = new URLSearchParams(location.search);
  const sample = params.get('sample');
  if (!sample) return;
  if (!(await loadSample(sample))) return;
  const tab = params.get('tab');
  if (tab && TABS.includes(tab)) switchTab(tab);
  const line = params.get('line');
  if (line && /^[0-9]+$/.test(line)) {
    const n = Number(line);
    if (n >= 1 && n <= state.result.lineCount) hooks.goToLine(n);
  }
}
