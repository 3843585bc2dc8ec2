// The page's entry module: creates the models, registers the screens with the router, wires the
// page-wide controls (file opening, masking, shortcuts, the leave guard) and applies the page
// address. Nothing else wires modules together. The modules that reach the engine are imported
// here at run time, so that an engine that fails to load leaves a message instead of a dead page.
import { $, el } from './ui/dom.js';
import { failureText } from './ui/format.js';
import { Router } from './ui/router.js';
import { showVaultStatus } from './ui/status-bar.js';
import { FileIntake } from './platform/files.js';
import { askToReplace } from './ui/dialog.js';
import { wireShortcuts } from './platform/keyboard.js';

function showStartFailure(err) {
  console.error(err);
  document.body.append(
    el('div', { class: 'boot-error', role: 'alert', text: `ACH Quorvelle could not start: ${failureText(err)}` }),
  );
}

function isTextEntry(element) {
  return !!element && (element.tagName === 'INPUT' || element.tagName === 'TEXTAREA');
}

// One import after the other: when several dynamic imports at once share a module that is still
// waiting (the engine, which awaits its WebAssembly), WebKit runs the modules that import it
// before its bindings are set ("Cannot access uninitialized variable").
async function importInOrder(loaders) {
  const modules = [];
  for (const load of loaders) modules.push(await load());
  return modules;
}

async function start() {
  const [
    { OpenFile },
    { Preferences },
    { VaultState, LOCKED_SETTINGS },
    { CsvBatch },
    { Wizard, defaultProjectData },
    { ProjectStore },
    { createDashboard },
    { createInspector },
    { createCsvGen },
    { createWizardScreen },
    { createPayeeVault },
  ] = await importInOrder([
    () => import('./model/open-file.js'),
    () => import('./model/preferences.js'),
    () => import('./model/vault-state.js'),
    () => import('./model/csv-batch.js'),
    () => import('./model/wizard.js'),
    () => import('./model/projects.js'),
    () => import('./screens/dashboard.js'),
    () => import('./screens/file-view/index.js'),
    () => import('./screens/csv-gen.js'),
    () => import('./screens/wizard/index.js'),
    () => import('./screens/payee-vault/index.js'),
  ]);

  const router = new Router();
  const file = new OpenFile();
  const prefs = new Preferences();
  const vault = new VaultState();
  const intake = new FileIntake();
  const csv = new CsvBatch();
  const wizard = new Wizard();
  const projects = new ProjectStore({ wizard, vault, defaultProject: defaultProjectData, ask: askToReplace });
  vault.attachProjects(projects);
  const context = { router, file, prefs, vault, csv, wizard, projects };

  // One registration per screen.
  createDashboard(context);
  const inspector = createInspector(context);
  createCsvGen(context);
  createWizardScreen(context);
  createPayeeVault(context);

  // Opening files.
  intake.wireChooser($('#fileInput'));
  intake.wireDrop($('#dragOverlay'));
  intake.addEventListener('ach', ({ detail }) => inspector.openAch(detail.name, detail.bytes));
  intake.addEventListener('pain001', ({ detail }) => inspector.openPain001(detail.name, detail.text));
  intake.addEventListener('project', ({ detail }) => projects.openFile(detail.text));
  for (const id of ['#openBtn', '#openBtn2']) $(id).addEventListener('click', () => intake.openChooser());
  for (const link of document.querySelectorAll('[data-sample]')) {
    link.addEventListener('click', () => inspector.openSample(link.dataset.sample));
  }
  $('#homeBtn').addEventListener('click', () => router.open('dashboard'));

  $('#maskToggle').addEventListener('change', (event) => prefs.setMask(event.target.checked));

  wireShortcuts({
    o: () => {
      intake.openChooser();
      return true;
    },
    s: () => router.shortcut('s'),
    p: () => {
      if (!file.loaded) return false;
      inspector.print();
      return true;
    },
    z: () => {
      if (file.undoDepth === 0 || isTextEntry(document.activeElement)) return false;
      inspector.undo();
      return true;
    },
  });
  window.addEventListener('beforeunload', (event) => {
    if (file.undoDepth === 0) return;
    event.preventDefault();
    event.returnValue = '';
  });

  // The vault is locked at start: one default project, held in memory; a stored list stays unread.
  await projects.load();
  router.show('dashboard');
  showVaultStatus(vault);
  vault.addEventListener('change', () => showVaultStatus(vault));
  // A lock or reset leaves no profile's bank in the CSV screen's settings, and its check re-runs.
  vault.addEventListener('lock', () => csv.setSettings(LOCKED_SETTINGS));
  await applyAddressParameters(inspector, file);
  return { router, file, prefs, vault, intake, inspector, csv, wizard, projects };
}

// `sample` names one of the two samples; `tab` and `line` apply only once it has loaded, and
// only when they name a tab and a line of the file.
async function applyAddressParameters(inspector, file) {
  const params = new URLSearchParams(location.search);
  const sample = params.get('sample');
  if (!sample) return;
  if (!(await inspector.openSample(sample))) return;
  const tab = params.get('tab');
  if (tab) inspector.showTab(tab);
  const line = params.get('line');
  if (line && /^[0-9]+$/.test(line)) {
    const n = Number(line);
    if (n >= 1 && n <= file.analysis.lineCount) inspector.goToLine(n);
  }
}

// The page's models and screens once started (null when start-up failed); the page tests reach
// the running page through it.
export const page = start().catch((err) => {
  showStartFailure(err);
  return null;
});
