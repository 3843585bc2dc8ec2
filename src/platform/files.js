// How files reach the page: the file chooser, drag and drop, and the page's own samples. Each
// file read is announced by its kind as an event with detail { name, text }: `project` for
// project files, `pain001` for XML, `ach` for everything else.
import { $ } from '../ui/dom.js';
import { toast } from '../ui/toast.js';
import { modalOpen } from '../ui/dialog.js';
import { failureText } from '../ui/format.js';

const MAX_FILE_BYTES = 209715200;
export const SAMPLES = ['valid-payroll.ach', 'broken-payroll.ach'];

// Text that starts, after white space, with an XML declaration or a Document element.
export function looksLikeXml(text) {
  const head = text.trimStart().slice(0, 10).toLowerCase();
  if (head.startsWith('<?xml')) return true;
  return /^<document(?![A-Za-z0-9_])/.test(head);
}

function kindOf(name, text) {
  const lower = name.toLowerCase();
  if (lower.endsWith('.achproj')) return 'project';
  if (lower.endsWith('.xml') || looksLikeXml(text)) return 'pain001';
  return 'ach';
}

// The text of one of the page's samples, or null (with a message) when it cannot be fetched.
export async function fetchSample(name) {
  try {
    const response = await fetch(`samples/${name}`);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return await response.text();
  } catch {
    toast(`Could not load the sample file ${name}.`);
    return null;
  }
}

// A chosen or dropped file's text (UTF-8, a leading byte-order mark dropped), or null when it is
// over the limit or cannot be read; either is said. Every file the user picks is read here.
export async function readTextFile(file) {
  if (file.size > MAX_FILE_BYTES) {
    toast('File is larger than 200 MB, which is too big for an ACH file.');
    return null;
  }
  try {
    return await file.text();
  } catch (err) {
    toast(`Could not read ${file.name}: ${failureText(err)}`);
    return null;
  }
}

export class FileIntake extends EventTarget {
  #dragDepth = 0;

  async take(file) {
    const text = await readTextFile(file);
    if (text === null) return;
    this.dispatchEvent(new CustomEvent(kindOf(file.name, text), { detail: { name: file.name, text } }));
  }

  openChooser() {
    $('#fileInput').click();
  }

  wireChooser(input) {
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      input.value = '';
      if (file) this.take(file);
    });
  }

  // Drops anywhere on the window; the overlay follows nested enter and leave. While a dialog is
  // open a drop would replace the file behind it: it is taken from the web view and ignored.
  wireDrop(overlay) {
    window.addEventListener('dragenter', (event) => {
      event.preventDefault();
      this.#dragDepth += 1;
      overlay.hidden = false;
    });
    window.addEventListener('dragleave', () => {
      this.#dragDepth -= 1;
      if (this.#dragDepth <= 0) {
        this.#dragDepth = 0;
        overlay.hidden = true;
      }
    });
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', (event) => {
      event.preventDefault();
      this.#dragDepth = 0;
      overlay.hidden = true;
      if (modalOpen()) return;
      const file = event.dataTransfer?.files?.[0];
      if (file) this.take(file);
    });
  }
}
