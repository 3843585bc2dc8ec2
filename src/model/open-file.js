// The open file: its name, its text, the engine's analysis of it, a revision number that grows
// with every change of text, and the undo history. Every change is announced as a `change`
// event (detail.cause: "load", "replace" or "undo"); whoever draws the file listens.
// A load, replace or undo changes nothing until the new text's analysis has succeeded: when it
// fails (the engine's failure, say) its error is thrown and the file, its name, revision and
// history stay as they were, so each caller says why.
import {
  analyzeAch,
  analyzeAchBytes,
  issuesOnLine,
  lineSecCode,
  lineSeverity,
  releaseAnalysis,
  sourceText,
} from '../core/ach.js';
import { repairCheck } from '../core/ach-tools.js';

const MAX_UNDO = 25;

const messageOf = (err) => (err instanceof Error ? err.message : String(err));

export class OpenFile extends EventTarget {
  name = '';
  analysis = null;
  revision = 0;
  // How long the last analysis took, in whole milliseconds (at least 1).
  checkedMs = 0;
  #undo = [];

  // The file's text. A file opened from its bytes is checked from them and becomes a string only
  // when something asks for it, after the first paint.
  get text() {
    return this.analysis ? sourceText(this.analysis) : '';
  }

  get loaded() {
    return this.analysis !== null;
  }

  get undoDepth() {
    return this.#undo.length;
  }

  // A fresh file, from its text or from its bytes (a Uint8Array of UTF-8): the history of the
  // previous one is dropped.
  load(name, source) {
    this.#set(name, source, 'load', () => {
      this.#undo = [];
    });
  }

  // A fresh load that answers instead of throwing: '' once loaded, else the message to show
  // (the engine failed on the text; the open file stays as it was).
  open(name, source) {
    try {
      this.load(name, source);
      return '';
    } catch (err) {
      return `Could not open ${name}: ${messageOf(err)}`;
    }
  }

  // A change made by one of the file tools: `edit(text)` answers { text, error? }, or null when
  // it has nothing to change. Answers '' once the new text is in place (undo keeps the old one),
  // null for nothing to change, else the message to show: the tool's refusal or the engine's
  // failure. The open file changes only in the first case.
  change(name, edit) {
    try {
      const result = edit(this.text);
      if (result === null) return null;
      if (result.error !== undefined) return result.error;
      this.replace(name, result.text);
      return '';
    } catch (err) {
      return messageOf(err);
    }
  }

  // A changed text for the open file (an edit, a repair, a reversal): the current one can be
  // had back with undo, up to the last 25.
  replace(name, text) {
    const current = this.text ? { name: this.name, text: this.text } : null;
    this.#set(name, text, 'replace', () => {
      if (!current) return;
      this.#undo.push(current);
      if (this.#undo.length > MAX_UNDO) this.#undo.shift();
    });
  }

  // False when there was nothing to undo.
  undo() {
    const snapshot = this.#undo.at(-1);
    if (!snapshot) return false;
    this.#set(snapshot.name, snapshot.text, 'undo', () => this.#undo.pop());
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

  // history: the change to the undo history, made only once the analysis succeeded.
  #set(name, source, cause, history) {
    // The shown file's engine memory goes first, to be used again by the next analysis; should
    // that analysis fail, the shown one is made again from its text when next asked.
    if (this.analysis) releaseAnalysis(this.analysis);
    const started = performance.now();
    const options = { today: new Date() };
    const analysis = typeof source === 'string' ? analyzeAch(source, options) : analyzeAchBytes(source, options);
    history();
    this.checkedMs = Math.max(1, Math.floor(performance.now() - started + 0.5));
    this.name = name;
    this.analysis = analysis;
    this.revision += 1;
    this.dispatchEvent(new CustomEvent('change', { detail: { cause } }));
  }
}
