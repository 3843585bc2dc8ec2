// The sidebar's file utilities: merging several ACH files into one, and turning the open file
// into a reversal file.
import { mergeAchFiles, reverseAchFile } from '../../core/ach-tools.js';
import { $ } from '../../ui/dom.js';
import { confirmDiscard } from '../../ui/dialog.js';
import { renamed } from '../../ui/format.js';
import { toast } from '../../ui/toast.js';

export function createUtilities({ file }) {
  async function merge(files) {
    if (files.length < 2) {
      toast('Select 2 or more .ach files to merge.');
      return;
    }
    let texts;
    try {
      texts = await Promise.all(files.map((f) => f.text()));
    } catch {
      return;
    }
    const merged = mergeAchFiles(texts);
    if (merged.errors.length > 0) {
      toast(merged.errors[0]);
      return;
    }
    // A merge is a fresh load: like opening a file, it drops the changes of the current one.
    if (!confirmDiscard(file)) return;
    file.load('merged.ach', merged.text);
    toast(`Merged ${files.length} files (${merged.batchCount} batches)`);
  }

  function reverse() {
    if (!file.text) return;
    const reversed = reverseAchFile(file.text);
    file.replace(renamed(file.name, '-reversal.ach'), reversed.text);
    toast(`Created REVERSAL batch (${reversed.flippedCount} entries flipped)`);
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
