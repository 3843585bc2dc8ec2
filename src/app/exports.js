// Everything that takes the loaded file out of the File Inspector: the Export menu, the quick
// CSV button, printing, and saveText, the page's one road for writing a text file (the host's
// save dialog and save_text_file, or a browser download without the host).
import { entriesToCsv, issuesToCsv } from '../core/ach.js';
import { achToPain001 } from '../core/ach-tools.js';
import { $, count, toast } from './shell.js';
import { state, view, hostBridge } from './state.js';
import { hooks } from './hooks.js';
import { renderEntries, switchTab } from './file-screen.js';
import { buildReport } from './report.js';

const DOWNLOAD_RELEASE_MS = 1000;

// The file kinds of the menu: default name after the base, filter name, extension, contents.
const KINDS = {
  ach: { suffix: '.ach', filter: 'ACH file', ext: 'ach', contents: () => state.rawText },
  pain001: { suffix: '-pain001.xml', filter: 'ISO 20022 pain.001 XML', ext: 'xml', contents: pain001Contents },
  report: { suffix: '-quorvelle-report.html', filter: 'HTML report', ext: 'html', contents: () => buildReport() },
  entries: {
    suffix: '-entries.csv',
    filter: 'CSV',
    ext: 'csv',
    contents: () => entriesToCsv(state.result, { maskAccounts: state.mask }),
  },
  issues: { suffix: '-issues.csv', filter: 'CSV', ext: 'csv', contents: () => issuesToCsv(state.result) },
};

// The loaded file's name without its last extension, or "ach-file" when nothing is left.
export function baseName(name = state.fileName) {
  return String(name ?? '').replace(/\.[^.]+$/, '') || 'ach-file';
}

function hasSaveBridge() {
  return typeof hostBridge?.dialog?.save === 'function' && typeof hostBridge?.invoke === 'function';
}

// Writes through the host; answers the chosen path, or null when the user cancelled. Host
// failures (one message string) go back to the caller untouched.
async function saveThroughHost(defaultName, contents, filterName, extension) {
  const path = await hostBridge.dialog.save({
    defaultPath: defaultName,
    filters: [{ name: filterName, extensions: [extension] }],
  });
  if (!path) return null;
  await hostBridge.invoke('save_text_file', { path, contents });
  return path;
}

function download(defaultName, contents) {
  const url = URL.createObjectURL(new Blob([contents], { type: 'text/plain' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = defaultName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_RELEASE_MS);
}

// `note`, when given, is added to the message after a save (and shown alone after a download,
// which otherwise says nothing).
async function saveTextNoting(defaultName, contents, filterName, extension, note = '') {
  if (!hasSaveBridge()) {
    download(defaultName, contents);
    if (note) toast(note);
    return;
  }
  const path = await saveThroughHost(defaultName, contents, filterName, extension);
  if (path) toast(note ? `Saved ${path} · ${note}` : `Saved ${path}`);
}

export async function saveText(defaultName, contents, filterName, extension) {
  await saveTextNoting(defaultName, contents, filterName, extension);
}

// The XML and how many entries it left out: a credit transfer document carries no debits. The
// document's own transaction count says how many went in.
function pain001Contents() {
  const xml = achToPain001(state.result, { maskAccounts: state.mask, fileName: state.fileName });
  const written = Number(/<NbOfTxs>(\d+)<\/NbOfTxs>/.exec(xml)?.[1] ?? state.result.summary.entryCount);
  const leftOut = state.result.summary.entryCount - written;
  return { text: xml, note: leftOut > 0 ? `${count(leftOut, 'debit entry')} left out: pain.001 carries credits only` : '' };
}

function printPage() {
  const active = document.querySelector('[data-tab].active')?.dataset.tab ?? 'issues';
  // The entries panel is drawn only while shown; the print-out must hold this file's entries.
  if (view.entriesDirty) renderEntries();
  window.print();
  switchTab(active);
}

export async function doExport(kind) {
  if (!state.result) return;
  if (kind === 'print') {
    printPage();
    return;
  }
  if (!Object.prototype.hasOwnProperty.call(KINDS, kind)) return;
  const row = KINDS[kind];
  // Taken now: whatever happens to the loaded file while the dialog is open, this is what is saved.
  const built = row.contents();
  const { text, note } = typeof built === 'string' ? { text: built, note: '' } : built;
  await saveTextNoting(baseName() + row.suffix, text, row.filter, row.ext, note);
}

function failureText(err) {
  return err instanceof Error ? err.message : String(err);
}

function runExport(kind) {
  doExport(kind).catch((err) => toast(`Export failed: ${failureText(err)}`));
}

function wireExports() {
  const button = $('#exportBtn');
  const list = $('#exportMenu .menu-list');
  button.addEventListener('click', (event) => {
    event.stopPropagation();
    list.hidden = !list.hidden;
  });
  // The item's export starts here; the click then reaches the page, which hides the list.
  list.addEventListener('click', (event) => {
    const item = event.target.closest('[data-export]');
    if (item) runExport(item.dataset.export);
  });
  document.addEventListener('click', () => {
    list.hidden = true;
  });
  $('#quickCsvBtn').addEventListener('click', () => runExport('entries'));
}

hooks.doExport = doExport;
hooks.wireExports = wireExports;
