// The File Inspector: the open file's banner, cards, issues, entries and raw view in three tabs,
// with the entry editor, the exports and the file utilities. Every change of the open file
// redraws it here, in one order: the view is reset, the screen shown, the parts drawn, and the
// tab chosen (the issues when there are errors or warnings, else the entries).
import { $ } from '../../ui/dom.js';
import { failureText, plural } from '../../ui/format.js';
import { toast } from '../../ui/toast.js';
import { InspectorView, TABS } from './view-state.js';
import { createBanner } from './banner.js';
import { createCards } from './cards.js';
import { createIssues } from './issues.js';
import { createEntries } from './entries.js';
import { createRawView } from './raw-view.js';
import { createEntryEditor } from './entry-editor.js';
import { createExports } from './exports.js';
import { createUtilities } from './utilities.js';
import { createOpening } from './opening.js';

export const ID = 'inspector';
// Controls that wait for a file and stay enabled once one is open.
const FILE_CONTROLS = ['#navInspector', '#reverseBtn', '#quickCsvBtn', '#editAsProjectBtn', '#exportBtn'];

export function createInspector({ router, file, prefs }) {
  const view = new InspectorView();
  const context = { file, prefs, view };

  view.addEventListener('tab', ({ detail }) => {
    for (const button of document.querySelectorAll('[data-tab]')) {
      const active = button.dataset.tab === detail.tab;
      button.classList.toggle('active', active);
      button.setAttribute('aria-selected', active ? 'true' : 'false');
    }
    for (const tab of TABS) document.getElementById(`tab-${tab}`).hidden = tab !== detail.tab;
  });
  for (const button of document.querySelectorAll('[data-tab]')) {
    button.addEventListener('click', () => view.showTab(button.dataset.tab));
  }

  const banner = createBanner(context);
  const cards = createCards(context);
  const issues = createIssues(context);
  const editor = createEntryEditor(context);
  const entries = createEntries(context, editor);
  const raw = createRawView(context);
  const exports = createExports(context, entries);
  createUtilities(context);
  const opening = createOpening(context);

  const recordCount = () => plural(file.analysis.lineCount, 'record');

  file.addEventListener('change', () => {
    view.reset();
    router.show(ID, { caption: `${file.name} · ${recordCount()} · checked in ${file.checkedMs} ms` });
    for (const selector of FILE_CONTROLS) $(selector).disabled = false;
    $('#undoBtn').disabled = file.undoDepth === 0;
    banner.draw();
    cards.draw();
    issues.draw();
    entries.reset();
    raw.render();
    const { errors, warnings } = file.analysis.summary;
    view.showTab(errors + warnings > 0 ? 'issues' : 'entries');
  });

  // An undo the engine fails on is said; the file and its history stay as they were.
  function undo() {
    try {
      if (file.undo()) toast('Undid last change');
    } catch (err) {
      toast(`Could not undo: ${failureText(err)}`);
    }
  }
  $('#undoBtn').addEventListener('click', undo);

  router.register({
    id: ID,
    section: 'results',
    nav: 'results',
    caption: () => `${file.name} · ${recordCount()}`,
    // The sidebar entry: back to the open file as it was left (tab, search, scroll position).
    open() {
      if (!file.loaded) return;
      router.show(ID, { scroll: false });
      if (view.tab === 'raw') raw.drawRowsSoon();
    },
  });

  return {
    ...opening,
    undo,
    print: exports.print,
    deleteEntry: editor.remove,
    // Unknown tab names are ignored.
    showTab(name) {
      if (TABS.includes(name)) view.showTab(name);
    },
    goToLine: (line, highlight) => view.goToLine(line, highlight),
    get search() {
      return entries.search;
    },
  };
}
