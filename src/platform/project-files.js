// Project files: inside the desktop host its save and open dialogs, which offer project files
// only, and its two file commands; in a plain browser a download and the page's own chooser.
import { hasSaveBridge, download } from './saving.js';
import { readTextFile } from './files.js';

const hostBridge = globalThis.hostBridge ?? null;
const PROJECT_FILTERS = [{ name: 'ACH Project', extensions: ['achproj'] }];

// Writes a sealed project file. Answers { path } once the host has written it (to `knownPath`
// without asking, else where the user chose), { downloaded: name } without the host, or null
// when the dialog was cancelled. The dialog's and the host's failures go back to the caller.
export async function writeProjectFile(defaultName, contents, knownPath) {
  if (!hasSaveBridge()) {
    download(defaultName, contents, 'application/json');
    return { downloaded: defaultName };
  }
  let path = knownPath;
  if (!path) {
    path = await hostBridge.dialog.save({ defaultPath: defaultName, filters: PROJECT_FILTERS });
    if (!path) return null;
  }
  await hostBridge.invoke('save_text_file', { path, contents });
  return { path };
}

function hasOpenBridge() {
  return typeof hostBridge?.dialog?.open === 'function' && typeof hostBridge?.invoke === 'function';
}

// The page's own chooser, for a browser without the host: the file's text, or null when the
// user cancels or the file cannot be read (which is said).
function pickInBrowser() {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.achproj,.json';
    input.addEventListener('cancel', () => resolve(null));
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      if (!file) resolve(null);
      else readTextFile(file).then(resolve, reject);
    });
    input.click();
  });
}

// Lets the user choose a project file: { text, path } (path null outside the host), or null
// when cancelled. Fails with the dialog's or the host's failure.
export async function chooseProjectFile() {
  if (!hasOpenBridge()) {
    const text = await pickInBrowser();
    return text === null ? null : { text, path: null };
  }
  const answer = await hostBridge.dialog.open({ multiple: false, filters: PROJECT_FILTERS });
  const path = Array.isArray(answer) ? answer[0] : answer;
  if (!path) return null;
  const text = await hostBridge.invoke('read_text_file', { path });
  return { text, path };
}
