// The open file: its name, its text, the engine's analysis of it, a revision number that grows
// with every change of text, and the undo history. Every change is announced as a `change`
// event (detail.cause: "load", "replace" or "undo"); whoever draws the file listens.
import { analyzeAch } from '../core/ach.js';

const MAX_UNDO = 25;

export class OpenFile extends EventTarget {
  name = '';
  text = '';
  analysis = null;
  revision = 0;
  // How long the last analysis took, in whole milliseconds (at least 1).
  checkedMs = 0;
  #undo = [];
  #issuesByLine = null;
  #secByLine = null;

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

  // The findings on one line, in the analysis's order.
  issuesOn(line) {
    if (!this.#issuesByLine) this.#issuesByLine = indexIssuesByLine(this.analysis.issues);
    return this.#issuesByLine.get(line) ?? [];
  }

  // The SEC code of the batch a line belongs to ('' outside batches).
  secOf(line) {
    if (!this.#secByLine) this.#secByLine = indexSecByLine(this.analysis);
    return this.#secByLine[line] ?? '';
  }

  #set(name, text, cause) {
    const started = performance.now();
    const analysis = analyzeAch(text, { today: new Date() });
    this.checkedMs = Math.max(1, Math.floor(performance.now() - started + 0.5));
    this.name = name;
    this.text = text;
    this.analysis = analysis;
    this.revision += 1;
    this.#issuesByLine = null;
    this.#secByLine = null;
    this.dispatchEvent(new CustomEvent('change', { detail: { cause } }));
  }
}

function indexIssuesByLine(issues) {
  const byLine = new Map();
  for (let i = 0; i < issues.length; i++) {
    const issue = issues[i];
    if (issue.line === undefined) continue;
    const list = byLine.get(issue.line);
    if (list) list.push(issue);
    else byLine.set(issue.line, [issue]);
  }
  return byLine;
}

// The SEC code of the batch each line belongs to, from its header through its last record.
function indexSecByLine(analysis) {
  const sec = new Array(analysis.lineCount + 2).fill('');
  for (const batch of analysis.batches) {
    let last = batch.line;
    if (batch.control) last = batch.control.line;
    else if (batch.entries.length > 0) {
      const entry = batch.entries[batch.entries.length - 1];
      const addenda = entry.addenda;
      last = addenda.length > 0 ? addenda[addenda.length - 1].line : entry.line;
    }
    const code = batch.header.secCode;
    for (let line = batch.line; line <= last && line < sec.length; line++) sec[line] = code;
  }
  return sec;
}
