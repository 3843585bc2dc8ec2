// The page's one road for writing a text file: inside the desktop host its save dialog and
// save_text_file, in a plain browser a download.
import { toast } from '../ui/toast.js';

const DOWNLOAD_RELEASE_MS = 1000;

// The bridge the desktop host puts into the page before any script runs; absent in a browser.
const hostBridge = globalThis.hostBridge ?? null;

export function hasSaveBridge() {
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

export function download(defaultName, contents, type = 'text/plain') {
  const url = URL.createObjectURL(new Blob([contents], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = defaultName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_RELEASE_MS);
}

// `note`, when given, is added to the message after a save (and shown alone after a download,
// which otherwise says nothing).
export async function saveText(defaultName, contents, filterName, extension, note = '') {
  if (!hasSaveBridge()) {
    download(defaultName, contents);
    if (note) toast(note);
    return;
  }
  const path = await saveThroughHost(defaultName, contents, filterName, extension);
  if (path) toast(note ? `Saved ${path} · ${note}` : `Saved ${path}`);
}
