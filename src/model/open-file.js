// The open file: its name, its text, the engine's analysis of it, a revision number that grows
// with every change of text, and the undo history. Every change is announced as a `change`
// event (detail.cause: "load", "replace" or "undo"); whoever draws the file listens.
import { analyzeAch, issuesOnLine, lineSecCode, lineSeverity } from '../core/ach.js';
import { repairCheck } from '../core/ach-tools.js';

const MAX_UNDO = 25;

export class OpenFile extends EventTarget {
  name = '';
  text = '';
  analysis = null;
  revision = 0;
  // How long the last analysis took, in whole milliseconds (at least 1).
  checkedMs = 0;
  #undo = [];

  get loaded() {
    return this.analysis !== null;
  }

  get undoDepth() {
    return this.#undo.length;
  }

  // A fresh file: the history of the previous one is dropped.
  load(name, text) {
    this.#undo = [];
    this.#set(name, text, 'load');
  }

  // A changed text for the open file (an edit, a repair, a reversal): the current one can be
  // had back with undo, up to the last 25.
  replace(name, text) {
    if (this.text) {
      this.#undo.push({ name: this.name, text: this.text });
      if (this.#undo.length > MAX_UNDO) this.#undo.shift();
    }
    this.#set(name, text, 'replace');
  }

  // False when there was nothing to undo.
  undo() {
    const snapshot = this.#undo.pop();
    if (!snapshot) return false;
    this.#set(snapshot.name, snapshot.text, 'undo');
    return true;
  }

  // What a drawn row needs of one line, asked of the engine for that line alone: nothing is
  // built per issue or per line of the file.
  // The findings on one line, in the analysis's order.
  issuesOn(line) {
    return issuesOnLine(this.analysis, line);
  }

  // The worst severity found on a line ('error', 'warning', 'info'), or '' for none.
  severityOf(line) {
    return lineSeverity(this.analysis, line);
  }

  // The SEC code of the batch a line belongs to ('' outside batches).
  secOf(line) {
    return lineSecCode(this.analysis, line);
  }

  // Whether the repair would change this text ({ changes, error? }, error when it would refuse):
  // worked out once per text, on first asking, and kept with it.
  repairCheck() {
    return repairCheck(this.analysis);
  }

  #set(name, text, cause) {
    const started = performance.now();
    const analysis = analyzeAch(text, { today: new Date() });
    this.checkedMs = Math.max(1, Math.floor(performance.now() - started + 0.5));
    this.name = name;
    this.text = text;
    this.analysis = analysis;
    this.revision += 1;
    this.dispatchEvent(new CustomEvent('change', { detail: { cause } }));
  }
}
