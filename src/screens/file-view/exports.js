// Everything that takes the open file out of the inspector: the Export menu (a popover), the
// quick CSV button and printing.
import { entriesToCsv, issuesToCsv } from '../../core/ach.js';
import { pain001Export } from '../../core/ach-tools.js';
import { $ } from '../../ui/dom.js';
import { baseName, failureText, plural } from '../../ui/format.js';
import { toast } from '../../ui/toast.js';
import { saveText } from '../../platform/saving.js';
import { buildReport } from './report.js';

// `entries.drawIfStale()` brings the entries list up to date before printing.
export function createExports({ file, prefs, view }, entries) {
  // The XML, and a note of the debit entries it left out: a credit transfer document carries
  // credits only.
  function pain001Contents() {
    const { text, debitsLeftOut } = pain001Export(file.analysis, { maskAccounts: prefs.mask, fileName: file.name });
    const note =
      debitsLeftOut > 0 ? `${plural(debitsLeftOut, 'debit entry')} left out: pain.001 carries credits only` : '';
    return { text, note };
  }

  // The file kinds of the menu: default name after the base, filter name, extension, contents.
  const KINDS = {
    ach: { suffix: '.ach', filter: 'ACH file', ext: 'ach', contents: () => file.text },
    pain001: { suffix: '-pain001.xml', filter: 'ISO 20022 pain.001 XML', ext: 'xml', contents: pain001Contents },
    report: {
      suffix: '-quorvelle-report.html',
      filter: 'HTML report',
      ext: 'html',
      contents: () => buildReport(file.analysis, file.name),
    },
    entries: {
      suffix: '-entries.csv',
      filter: 'CSV',
      ext: 'csv',
      contents: () => entriesToCsv(file.analysis, { maskAccounts: prefs.mask }),
    },
    issues: { suffix: '-issues.csv', filter: 'CSV', ext: 'csv', contents: () => issuesToCsv(file.analysis) },
  };

  function print() {
    const active = view.tab;
    // The entries panel is drawn only while shown; the print-out must hold this file's entries.
    entries.drawIfStale();
    window.print();
    view.showTab(active);
  }

  async function exportAs(kind) {
    if (!file.loaded) return;
    if (kind === 'print') {
      print();
      return;
    }
    if (!Object.prototype.hasOwnProperty.call(KINDS, kind)) return;
    const row = KINDS[kind];
    // Taken now: whatever happens to the open file while the dialog is open, this is what is saved.
    const built = row.contents();
    const { text, note } = typeof built === 'string' ? { text: built, note: '' } : built;
    await saveText(baseName(file.name) + row.suffix, text, row.filter, row.ext, note);
  }

  function run(kind) {
    exportAs(kind).catch((err) => toast(`Export failed: ${failureText(err)}`));
  }

  const button = $('#exportBtn');
  const list = $('#exportMenu .menu-list');
  // The list shows in the top layer, under the button's right edge.
  list.addEventListener('beforetoggle', (event) => {
    if (event.newState !== 'open') return;
    const at = button.getBoundingClientRect();
    list.style.top = `${at.bottom + 6}px`;
    list.style.right = `${document.documentElement.clientWidth - at.right}px`;
  });
  list.addEventListener('click', (event) => {
    const item = event.target.closest('[data-export]');
    if (!item) return;
    list.hidePopover();
    run(item.dataset.export);
  });
  $('#quickCsvBtn').addEventListener('click', () => run('entries'));

  return { print };
}
