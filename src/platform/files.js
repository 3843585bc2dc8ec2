// How files reach the page: the file chooser, drag and drop, and the page's own samples. Each
// file read is announced by its kind as an event with detail { name, bytes, text }: `project` for
// project files, `pain001` for XML, `ach` for everything else.
import { $ } from '../ui/dom.js';
import { toast } from '../ui/toast.js';
import { modalOpen } from '../ui/dialog.js';
import { failureText } from '../ui/format.js';

const MAX_FILE_BYTES = 209715200;
export const SAMPLES = ['valid-payroll.ach', 'broken-payroll.ach'];

// Enough of the text's start to tell "<document" from a longer element name.
const HEAD_LENGTH = '<document'.length + 1;

// Text that starts, after white space, with an XML declaration or a Document element.
export function looksLikeXml(text) {
  const head = text.trimStart().slice(0, HEAD_LENGTH).toLowerCase();
  if (head.startsWith('<?xml')) return true;
  return /^<document(?![A-Za-z0-9_])/.test(head);
}

function kindOf(name, head) {
  const lower = name.toLowerCase();
  if (lower.endsWith('.achproj')) return 'project';
  if (lower.endsWith('.xml') || looksLikeXml(head)) return 'pain001';
  return 'ach';
}

const utf8 = new TextDecoder();
const ASCII_SPACE = new Set([0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20]);

// Enough of a file's start to tell XML from the rest, as the trimmed text would start: the ten
// bytes after leading ASCII white space when they are ASCII, else the whole text decoded.
function headOf(bytes) {
  let i = 0;
  while (i < bytes.length && ASCII_SPACE.has(bytes[i])) i++;
  if (i === bytes.length || bytes[i] < 0x80) return utf8.decode(bytes.subarray(i, i + 10));
  return utf8.decode(bytes);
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

// True, with the message, when any of the chosen files is over the limit: checked before any of
// them is read.
export function refuseTooLarge(files) {
  if (!files.some((file) => file.size > MAX_FILE_BYTES)) return false;
  toast('File is larger than 200 MB, which is too big for an ACH file.');
  return true;
}

// A chosen or dropped file's bytes, or null when it is over the limit or cannot be read; either
// is said. Every file the user picks is read here.
async function readFileBytes(file) {
  if (refuseTooLarge([file])) return null;
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch (err) {
    toast(`Could not read ${file.name}: ${failureText(err)}`);
    return null;
  }
}

// A chosen file's text (UTF-8, a leading byte-order mark dropped), or null as above.
export async function readTextFile(file) {
  const bytes = await readFileBytes(file);
  return bytes && utf8.decode(bytes);
}

export class FileIntake extends EventTarget {
  #dragDepth = 0;

  // The event's detail carries the file's bytes and its text, decoded on first reading: an ACH
  // file is checked from its bytes.
  async take(file) {
    const bytes = await readFileBytes(file);
    if (bytes === null) return;
    let text = null;
    const detail = {
      name: file.name,
      bytes,
      get text() {
        return (text ??= utf8.decode(bytes));
      },
    };
    this.dispatchEvent(new CustomEvent(kindOf(file.name, headOf(bytes)), { detail }));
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
