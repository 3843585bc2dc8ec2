// The sidebar's file utilities: merging several ACH files into one, and turning the loaded file
// into a reversal file.
import { mergeAchFiles, reverseAchFile } from '../core/ach-tools.js';
import { $, toast } from './shell.js';
import { state } from './state.js';
import { hooks } from './hooks.js';
import { loadText, pushUndo } from './file-screen.js';
import { confirmDiscard } from './files.js';

// payroll.ach → payroll-reversal.ach; a name without an extension gains it.
export function reversalName(name) {
  return /\.[^.]+$/.test(name) ? name.replace(/\.[^.]+$/, '-reversal.ach') : `${name}-reversal.ach`;
}

export async function mergeFiles(files) {
  if (files.length < 2) {
    toast('Select 2 or more .ach files to merge.');
    return;
  }
  let texts;
  try {
    texts = await Promise.all(files.map((file) => file.text()));
  } catch {
    return;
  }
  const merged = mergeAchFiles(texts);
  if (merged.errors.length > 0) {
    toast(merged.errors[0]);
    return;
  }
  // A merge is a fresh load: like opening a file, it drops the changes of the current one.
  if (!confirmDiscard()) return;
  loadText('merged.ach', merged.text);
  toast(`Merged ${files.length} files (${merged.batchCount} batches)`);
}

export function reverseFile() {
  if (!state.rawText) return;
  pushUndo();
  const reversed = reverseAchFile(state.rawText);
  loadText(reversalName(state.fileName), reversed.text, true);
  toast(`Created REVERSAL batch (${reversed.flippedCount} entries flipped)`);
}

export function wireFileUtilities() {
  const input = $('#mergeInput');
  $('#mergeBtn').addEventListener('click', () => input.click());
  input.addEventListener('change', () => {
    const files = [...(input.files ?? [])];
    input.value = '';
    mergeFiles(files);
  });
  $('#reverseBtn').addEventListener('click', reverseFile);
}

Object.assign(hooks, { wireFileUtilities });
