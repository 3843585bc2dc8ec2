// The Dashboard: the home screen, from which files are opened, the Create ACH screens reached and
// saved projects resumed.
import { $, el } from '../ui/dom.js';
import { toast } from '../ui/toast.js';
import { failureText } from '../ui/format.js';
import { projectStep } from '../model/projects.js';
import { chooseProjectFile } from '../platform/project-files.js';

export const ID = 'dashboard';
const WIZARD = 'createWizard';

export function createDashboard({ router, file, projects }) {
  router.register({
    id: ID,
    section: 'empty',
    nav: 'home',
    caption: () => (file.loaded ? `${file.name} (loaded)` : 'Dashboard · Ready'),
  });
  const openers = [
    ['#startWizardBtn', WIZARD, { step: 1 }],
    ['#wizJump1', WIZARD, { step: 1 }],
    ['#wizJump2', WIZARD, { step: 2 }],
    ['#step3Btn', WIZARD, { step: 3 }],
    ['#payeesBtn2', 'payeeVault'],
    ['#csvGenBtn2', 'csvGen'],
  ];
  for (const [selector, screen, params] of openers) {
    document.querySelector(selector).addEventListener('click', () => router.open(screen, params));
  }
  createProjectsCard({ router, projects });
}

// The last component of a path, after its last "/" or backslash.
const lastComponent = (path) => String(path).split(/[\\/]/).pop();

function projectItem(p) {
  const recipients = Array.isArray(p.recipients) ? p.recipients.length : 0;
  let line = `${recipients.toLocaleString()} recipient(s) · Step ${projectStep(p)}/3 · ${String(p.companyName ?? '')}`;
  if (p.filePath) line += ` · ${lastComponent(p.filePath)}`;
  const id = String(p.id);
  return el(
    'div',
    { class: 'proj-item' },
    el(
      'div',
      { class: 'proj-text' },
      el('span', { class: 'proj-name', text: String(p.projectName || 'untitled') }),
      el('span', { class: 'proj-meta', text: line }),
    ),
    el(
      'div',
      { class: 'proj-actions' },
      el('button', { class: 'btn p-open', type: 'button', 'data-pid': id, text: 'Open' }),
      el('button', { class: 'btn p-del', type: 'button', 'data-pdel': id, title: 'Delete project', text: '✕' }),
    ),
  );
}

// The Saved Projects card: one item per project, redrawn whole on every change of the list.
function createProjectsCard({ router, projects }) {
  const card = $('#projectsCard');
  const list = $('#projectsList');
  function draw() {
    card.hidden = projects.projects.length === 0;
    list.replaceChildren(...projects.projects.map(projectItem));
  }
  projects.addEventListener('change', draw);

  list.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    if (button.dataset.pid !== undefined) {
      const project = projects.switchTo(button.dataset.pid);
      if (project) router.open(WIZARD, { step: projectStep(project) });
    } else if (button.dataset.pdel !== undefined) {
      projects.remove(button.dataset.pdel);
      toast('Project deleted');
    }
  });
  $('#dashNewProjBtn').addEventListener('click', () => {
    const project = projects.create();
    router.open(WIZARD, { step: 1 });
    toast(`Created project "${project.projectName}"`);
  });
  $('#dashOpenProjBtn').addEventListener('click', async () => {
    try {
      const chosen = await chooseProjectFile();
      if (chosen) await projects.openFile(chosen.text, chosen.path);
    } catch (err) {
      toast(`Open project failed: ${failureText(err)}`);
    }
  });
}
