// The File Inspector's sidebar entry: back to the loaded file as it was left.
import { showScreen } from './shell.js';
import { state } from './state.js';
import { hooks } from './hooks.js';
import { count } from './shell.js';

export function openInspector() {
  if (!state.result) return;
  showScreen('results', 'results', `${state.fileName} · ${count(state.result.lineCount, 'record')}`, false);
  if (!document.getElementById('tab-raw').hidden) requestAnimationFrame(() => hooks.drawRawRows());
}
