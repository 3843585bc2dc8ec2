// The wizard's project controls: the project select, Save Project (also Ctrl+S), + New Project
// and Delete Project in its head, and Edit as Project, which turns the file open in the File
// Inspector into a new project.
import { defaultProjectData } from '../../model/wizard.js';
import { MESSAGES, projectFileName, projectStep } from '../../model/projects.js';
import { projectFromAnalysis } from '../../model/file-to-project.js';
import { writeProjectFile } from '../../platform/project-files.js';
import { $, el } from '../../ui/dom.js';
import { toast } from '../../ui/toast.js';

function optionOf(p) {
  const recipients = Array.isArray(p.recipients) ? p.recipients.length : 0;
  const name = String(p.projectName || 'untitled');
  return el('option', { value: String(p.id), text: `${name} (${recipients.toLocaleString()})` });
}

// `id` is the wizard's screen. Answers { save }: Save Project, for the screen's Ctrl+S.
export function createProjectControls({ id, router, file, wizard, projects }) {
  const select = $('#wProjSelect');
  function draw() {
    select.replaceChildren(...projects.projects.map(optionOf));
    if (wizard.activeProjectId) select.value = wizard.activeProjectId;
  }
  projects.addEventListener('change', draw);

  select.addEventListener('change', () => {
    const project = projects.switchTo(select.value);
    if (!project) return;
    wizard.setStep(projectStep(project));
    toast(`Switched to "${project.projectName}"`);
  });

  $('#wNewProjBtn').addEventListener('click', () => {
    const project = projects.create();
    router.open(id, { step: 1 });
    toast(`Created project "${project.projectName}"`);
  });

  $('#wResetDraftBtn').addEventListener('click', () => {
    projects.remove(wizard.activeProjectId);
    wizard.setStep(1);
    toast('Deleted project');
  });

  // Seals the active project and writes it: to the path it was last saved to or opened from,
  // else where the user chooses; a download outside the host. The project remembers a path only
  // once the file is written there.
  async function save() {
    wizard.saveDraft();
    const project = projects.activeProject;
    if (!project) return;
    if (!projects.vaultOpen) {
      toast(MESSAGES.fileSaveLocked);
      return;
    }
    try {
      const sealed = await projects.sealProjectFile(project);
      const written = await writeProjectFile(projectFileName(project), sealed, project.filePath);
      if (!written) return;
      if (written.path) {
        projects.markSaved(project.id, written.path);
        toast(`Saved project to ${written.path}`);
      } else {
        toast(`Saved project file ${written.downloaded}`);
      }
    } catch (err) {
      // The host's failures are its message; the page's own are "Error: " and the message.
      toast(`Save project failed: ${String(err)}`);
    }
  }
  $('#wSaveProjBtn').addEventListener('click', save);

  // A project file opened anywhere (the Dashboard, the file chooser, a drop) opens the wizard.
  projects.addEventListener('opened', ({ detail }) => {
    router.open(id, { step: projectStep(detail.project) });
    toast(`Opened project "${detail.project.projectName}"`);
  });
  projects.addEventListener('notice', ({ detail }) => toast(detail.message));

  function editAsProject() {
    if (!file.loaded) return;
    const base = defaultProjectData(projects.projects.length + 1);
    const project = projects.add(projectFromAnalysis(file.analysis, file.name, base));
    router.open(id, { step: 2 });
    toast(`Loaded ${project.recipients.length} entry/entries into project "${project.projectName}"`);
  }
  $('#editAsProjectBtn').addEventListener('click', editAsProject);
  $('#openInWizardBtn').addEventListener('click', editAsProject);

  return { save };
}
