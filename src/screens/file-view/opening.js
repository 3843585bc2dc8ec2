// How a text becomes the open file: an ACH text as it is, a pain.001 document converted first,
// or one of the page's samples. Each asks before changes to the current file are thrown away;
// a text that cannot be opened (the engine failed on it) is said and leaves the current file.
import { pain001ToAch } from '../../core/ach-tools.js';
import { confirmDiscard } from '../../ui/dialog.js';
import { failureText } from '../../ui/format.js';
import { toast } from '../../ui/toast.js';
import { SAMPLES, fetchSample } from '../../platform/files.js';

export function createOpening({ file }) {
  // True when the file was loaded; else why not is said.
  function load(name, source) {
    const refusal = file.open(name, source);
    if (refusal) toast(refusal);
    return !refusal;
  }

  // source: the file's text, or its bytes as read.
  function openAch(name, source) {
    if (!confirmDiscard(file)) return;
    load(name, source);
  }

  function openPain001(name, text) {
    let converted;
    try {
      converted = pain001ToAch(text);
    } catch (err) {
      toast(`Could not open ${name}: ${failureText(err)}`);
      return;
    }
    if (!converted.text) {
      toast(converted.errors[0] ?? 'Could not convert ISO 20022 pain.001 XML.');
      return;
    }
    if (!confirmDiscard(file)) return;
    if (!load(name.replace(/\.xml$/i, '') + '.ach', converted.text)) return;
    const errors = converted.errors.length;
    toast(
      errors > 0
        ? `Converted pain.001 XML with ${errors} error(s) — check routing/amounts`
        : `Converted ISO 20022 pain.001 XML (${converted.meta.entries} entry/entries)`,
    );
  }

  // True when the sample was loaded.
  async function openSample(name) {
    if (!SAMPLES.includes(name)) return false;
    if (!confirmDiscard(file)) return false;
    const text = await fetchSample(name);
    if (text === null) return false;
    return load(name, text);
  }

  return { openAch, openPain001, openSample };
}
