// The sidebar's file utilities: merging several ACH files into one, and turning the open file
// into a reversal file.
import { mergeAchFiles, reverseAchFile } from '../../core/ach-tools.js';
import { $ } from '../../ui/dom.js';
import { confirmDiscard } from '../../ui/dialog.js';
import { failureText, renamed } from '../../ui/format.js';
import { toast } from '../../ui/toast.js';
import { readTextFile, refuseTooLarge } from '../../platform/files.js';

const MERGED_NAME = 'merged.ach';

export function createUtilities({ file }) {
  // The chosen files' texts, read one after the other, or null (said) when one is over the limit
  // (found before any is read) or cannot be read.
  async function readAll(files) {
    if (refuseTooLarge(files)) return null;
    const texts = [];
    for (const f of files) {
      const text = await readTextFile(f);
      if (text === null) return null;
      texts.push(text);
    }
    return texts;
  }

  async function merge(files) {
    if (files.length < 2) {
      toast('Select 2 or more .ach files to merge.');
      return;
    }
    const texts = await readAll(files);
    if (texts === null) return;
    let merged;
    try {
      merged = mergeAchFiles(texts);
    } catch (err) {
      toast(failureText(err));
      return;
    }
    if (merged.errors.length > 0) {
      toast(merged.errors[0]);
      return;
    }
    // A merge is a fresh load: like opening a file, it drops the changes of the current one.
    if (!confirmDiscard(file)) return;
    const refusal = file.open(MERGED_NAME, merged.text);
    if (refusal) {
      toast(refusal);
      return;
    }
    toast(`Merged ${files.length} files (${merged.batchCount} batches)`);
  }

  // A refusal (a result too large) or a failure of the engine is said and changes nothing.
  function reverse() {
    if (!file.text) return;
    let flipped = 0;
    const refusal = file.change(renamed(file.name, '-reversal.ach'), (text) => {
      const reversed = reverseAchFile(text);
      flipped = reversed.flippedCount;
      return reversed;
    });
    toast(refusal || `Created REVERSAL batch (${flipped} entries flipped)`);
  }

  const input = $('#mergeInput');
  $('#mergeBtn').addEventListener('click', () => input.click());
  input.addEventListener('change', () => {
    const files = [...(input.files ?? [])];
    input.value = '';
    merge(files);
  });
  $('#reverseBtn').addEventListener('click', reverse);
}
