// The raw record view: the column ruler, the virtualised rows cut into fields by their layout,
// the field panel with its inline editor and check-digit fix, and goToLine.
import { abaCheckDigit, formatMoney, isValidRouting, maskAccount } from '../core/ach.js';
import { updateAchRawLine } from '../core/ach-tools.js';
import { RETURN_REASON_CODES, SEC_CODES, SERVICE_CLASS_CODES, TRANSACTION_CODES } from '../core/codes.js';
import { RECORD_LENGTH, RECORD_NAMES, layoutForLine } from '../core/layouts.js';
import { $, acct, esc, fmtDate, lookup, toast } from './shell.js';
import { state, ROW_H } from './state.js';
import { hooks } from './hooks.js';
import { loadText, pushUndo, switchTab } from './file-screen.js';

const ROWS_AROUND = 15; // rows kept above and below the visible ones
const HIDDEN_HEIGHT = 600; // the height assumed while the tab is hidden
// The spacer never grows past this, whatever the engine would lay out: beyond it the scroll
// position maps onto the lines proportionally (see scrollGeometry). 2^24 px keeps a margin under
// every engine's largest layout height (Chromium and WebKit about 2^25, Gecko about 1.8e7).
const SPACER_CAP = 2 ** 24;

let rafPending = false;
let maxSpacer = 0;
// The text the field panel was drawn for: its inputs apply to that text only.
let panelText = null;

export function rulerText() {
  let ruler = '';
  for (let tens = 10; tens <= 90; tens += 10) ruler += String(tens).padStart(10);
  return ruler + String(RECORD_LENGTH).padStart(4);
}

// The tallest element this engine lays out, measured once, capped.
function maxSpacerHeight() {
  if (maxSpacer) return maxSpacer;
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;top:0;left:0;width:1px;height:1000000000px;visibility:hidden';
  document.body.append(probe);
  const measured = probe.getBoundingClientRect().height;
  probe.remove();
  maxSpacer = Math.max(ROW_H * 1000, Math.min(SPACER_CAP, Math.floor(measured) || SPACER_CAP));
  return maxSpacer;
}

// Where the lines stand against the scroll box. `full` is the height of all rows; `spacer` the
// height actually laid out. While they are equal a scroll pixel is a row pixel; past the cap the
// box's scroll range maps linearly onto the rows' range, so the last scroll position shows the
// last line.
function scrollGeometry(box) {
  const total = state.result ? state.result.lineCount : 0;
  const full = total * ROW_H;
  const spacer = Math.min(full, maxSpacerHeight());
  const height = box.clientHeight || HIDDEN_HEIGHT;
  const range = Math.max(0, spacer - height);
  const fullRange = Math.max(0, full - height);
  return { total, full, spacer, height, scale: spacer === full || range === 0 ? 1 : fullRange / range };
}

const toRows = (g, scrollTop) => (g.scale === 1 ? scrollTop : Math.min(g.full - g.height, scrollTop * g.scale));
const toScroll = (g, rowsTop) => (g.scale === 1 ? rowsTop : rowsTop / g.scale);

export function renderRaw() {
  $('#ruler').textContent = rulerText();
  $('#rawSpacer').style.height = `${scrollGeometry($('#rawScroll')).spacer}px`;
  drawRawRows();
  renderDetail();
}

export function drawRawRows() {
  if (!state.result) return;
  const box = $('#rawScroll');
  const g = scrollGeometry(box);
  const scrollTop = box.scrollTop;
  const top = toRows(g, scrollTop);
  const first = Math.max(0, Math.floor(top / ROW_H) - ROWS_AROUND);
  const count = Math.ceil(g.height / ROW_H) + 2 * ROWS_AROUND;
  const last = Math.min(g.total, first + count);
  let html = '';
  for (let line = first + 1; line <= last; line++) html += rowHtml(line);
  const rows = $('#rawRows');
  rows.innerHTML = html;
  // Unscaled, the rows sit at their own offset; scaled, they sit where the box shows them.
  const offset = g.scale === 1 ? first * ROW_H : scrollTop + first * ROW_H - top;
  rows.style.transform = `translateY(${offset}px)`;
}

function lineText(lineNo) {
  const lines = state.result.lines;
  return lineNo >= 1 && lineNo <= lines.length ? lines[lineNo - 1] : '';
}

function issueClass(issues) {
  if (!issues) return '';
  if (issues.some((i) => i.severity === 'error')) return 'has-err';
  if (issues.some((i) => i.severity === 'warning')) return 'has-warn';
  return '';
}

const isPadding = (raw) => /^9+$/.test(raw);
const overlaps = (field, start, end) => field.start <= end && field.end >= start;

export function rowHtml(lineNo) {
  const raw = lineText(lineNo);
  const classes = ['raw-row', issueClass(state.lineIssues.get(lineNo))];
  if (lineNo === state.selectedLine) classes.push('selected');
  const layout = layoutForLine(raw.padEnd(RECORD_LENGTH), state.lineSec[lineNo] ?? '');
  let text = '';
  if (!layout) {
    text = isPadding(raw)
      ? `<span class="pad" title="Block padding">${esc(raw)}</span>`
      : `<span title="Unrecognised record">${esc(raw)}</span>`;
  } else {
    const hl = state.highlight;
    const marked = hl && hl.line === lineNo && hl.start !== undefined && hl.start !== null;
    const maskHere = state.mask && raw[0] === '6';
    for (const field of layout) {
      if (field.start - 1 >= raw.length) continue;
      let value = raw.slice(field.start - 1, field.end);
      if (maskHere && field.key === 'dfiAccountNumber') {
        value = maskAccount(value.trim()).padEnd(value.length).slice(0, value.length);
      }
      const hlClass = marked && overlaps(field, hl.start, hl.end ?? hl.start) ? ' class="hl"' : '';
      const title = `${field.label} (${field.start}–${field.end})`;
      text += `<span${hlClass} title="${esc(title)}">${esc(value)}</span>`;
    }
  }
  return (
    `<div class="${classes.filter(Boolean).join(' ')}" data-line="${lineNo}">` +
    `<span class="ln">${lineNo}</span><span class="mark"></span><span class="txt">${text}</span></div>`
  );
}

// ---- Field panel ---------------------------------------------------------------------------

const ADDENDA_TYPES = {
  98: 'Notification of Change (NOC)',
  99: 'Return / Dishonored Return',
  '05': 'Payment-related addenda',
};

function fieldNote(field, text, padded) {
  switch (field.key) {
    case 'transactionCode':
      if (lookup(TRANSACTION_CODES, text)) return lookup(TRANSACTION_CODES, text).label;
      break;
    case 'serviceClassCode':
      return lookup(SERVICE_CLASS_CODES, text) ?? '';
    case 'secCode':
      return lookup(SEC_CODES, text.trim()) ?? '';
    case 'reasonCode':
      return lookup(RETURN_REASON_CODES, text.trim()) ?? '';
    case 'addendaTypeCode':
      return lookup(ADDENDA_TYPES, text.trim()) ?? '';
    case 'rdfiId': {
      const r9 = padded.slice(3, 12);
      return isValidRouting(r9) ? `Routing ${r9} ✓` : `Routing ${r9} ✕ check digit`;
    }
    default:
      break;
  }
  if (field.type === 'AMOUNT' && /^[0-9]+$/.test(text)) return formatMoney(Number(text));
  if (field.type === 'DATE') return fmtDate(text);
  return '';
}

// The check digit that columns 4-11 call for, when they are eight digits and column 12 is wrong.
function checkDigitFix(field, padded) {
  if (field.key !== 'rdfiId' || isValidRouting(padded.slice(3, 12))) return null;
  const d8 = padded.slice(3, 11);
  return /^[0-9]{8}$/.test(d8) ? abaCheckDigit(d8) : null;
}

function shownBlanks(text) {
  return text.trim() === '' ? '<span class="muted">(blank)</span>' : esc(text.replace(/ /g, '·'));
}

function fieldInput(field, text, masked) {
  const common =
    `class="raw-edit-inp" data-start="${field.start}" data-end="${field.end}" data-type="${esc(field.type)}" ` +
    `maxlength="${field.end - field.start + 1}" aria-label="${esc(field.label)}"`;
  if (masked) {
    return `<input ${common} data-masked="1" value="" placeholder="${esc(`${acct(text.trim())} (type to replace)`)}">`;
  }
  const value = field.type === 'AMOUNT' || field.type === 'N' ? text.trim() : text.replace(/ +$/, '');
  return `<input ${common} data-orig="${esc(value)}" value="${esc(value)}">`;
}

function fieldRow(field, padded, issues, readOnly, isEntry) {
  const text = padded.slice(field.start - 1, field.end);
  let severity = '';
  for (const issue of issues) {
    if (issue.start === undefined || !overlaps(field, issue.start, issue.end ?? issue.start)) continue;
    if (issue.severity === 'error') {
      severity = 'has-err';
      break;
    }
    if (issue.severity === 'warning') severity = 'has-warn';
  }
  const note = fieldNote(field, text, padded);
  const fix = checkDigitFix(field, padded);
  let label = esc(field.label);
  if (note) label += `<div class="muted field-note">${esc(note)}</div>`;
  if (fix !== null) {
    label += `<button class="btn raw-fix-cd" type="button" data-cd="${fix}">Fix check digit (${fix})</button>`;
  }
  const value =
    readOnly || field.key === 'recordType'
      ? shownBlanks(text)
      : fieldInput(field, text, isEntry && state.mask && field.key === 'dfiAccountNumber');
  return (
    `<tr${severity ? ` class="${severity}"` : ''}><td class="pos">${field.start}–${field.end}</td>` +
    `<td>${label}</td><td class="val">${value}</td></tr>`
  );
}

export function renderDetail() {
  const panel = $('#rawDetail');
  const n = state.selectedLine;
  if (!state.result || !n) {
    panelText = null;
    panel.innerHTML = '<p class="muted">Click a line to see its fields.</p>';
    return;
  }
  panelText = state.rawText;
  const raw = lineText(n);
  const padded = raw.padEnd(RECORD_LENGTH);
  const layout = layoutForLine(padded, state.lineSec[n] ?? '');
  const padding = isPadding(raw);
  const typeName = padding ? 'Block padding' : (lookup(RECORD_NAMES, raw[0]) ?? 'Unknown record');
  const issues = state.lineIssues.get(n) ?? [];

  let html = `<div class="detail-head"><h4>Line ${n} · ${esc(typeName)}</h4>`;
  if (layout && !padding) {
    html += '<button id="rawSaveBtn" class="btn primary small" type="button">Save &amp; Recalculate</button>';
  }
  html += '</div>';
  for (const issue of issues) html += `<div class="detail-issue ${esc(issue.severity)}">${esc(issue.message)}</div>`;
  if (layout) {
    html += '<table class="detail-fields"><tbody>';
    for (const field of layout) html += fieldRow(field, padded, issues, padding, raw[0] === '6');
    html += '</tbody></table>';
  }
  panel.innerHTML = html;
}

// ---- Saving --------------------------------------------------------------------------------

// The panel's inputs belong to the text they were drawn for; a panel left over from another
// text saves nothing.
function panelIsCurrent() {
  return state.selectedLine > 0 && panelText !== null && panelText === state.rawText;
}

function collectPatches() {
  const patches = [];
  for (const input of $('#rawDetail').querySelectorAll('input.raw-edit-inp')) {
    if (input.dataset.masked === '1') {
      if (input.value.trim() === '') continue;
    } else if (input.value === input.dataset.orig) continue;
    const right = input.dataset.type === 'AMOUNT' || input.dataset.type === 'N';
    patches.push({
      start: Number(input.dataset.start),
      end: Number(input.dataset.end),
      value: input.value,
      padChar: right ? '0' : ' ',
      align: right ? 'right' : 'left',
    });
  }
  return patches;
}

// Puts the new text in place of the current one, keeping undo, and reselects the line.
function applyLineChange(line, text, message) {
  pushUndo();
  loadText(state.fileName, text, true);
  goToLine(line);
  toast(message);
}

export function applyRawDetailEdits() {
  if (!panelIsCurrent()) return;
  const line = state.selectedLine;
  const patches = collectPatches();
  if (patches.length === 0) {
    toast('No field changes to save on this line');
    return;
  }
  const result = updateAchRawLine(state.rawText, line, patches);
  if (result.error !== undefined) {
    toast(result.error);
    return;
  }
  applyLineChange(line, result.text, `Updated line ${line} & recalculated totals`);
}

function fixCheckDigit(digit) {
  if (!panelIsCurrent()) return;
  const line = state.selectedLine;
  const patch = { start: 12, end: 12, value: String(digit), padChar: '0', align: 'right' };
  const result = updateAchRawLine(state.rawText, line, [patch]);
  if (result.error !== undefined) return;
  applyLineChange(line, result.text, `Fixed routing check digit on line ${line}`);
}

// ---- Navigation ----------------------------------------------------------------------------

export function goToLine(line, highlight) {
  state.selectedLine = line;
  state.highlight = highlight ?? { line };
  switchTab('raw');
  const box = $('#rawScroll');
  const g = scrollGeometry(box);
  box.scrollTop = toScroll(g, Math.max(0, (line - 1) * ROW_H - box.clientHeight / 3));
  drawRawRows();
  renderDetail();
}

function selectRow(line) {
  const issues = state.lineIssues.get(line) ?? [];
  const first = issues.find((i) => i.start !== undefined);
  state.selectedLine = line;
  state.highlight = first ? { line, start: first.start, end: first.end } : null;
  drawRawRows();
  renderDetail();
}

function onScroll() {
  if (rafPending) return;
  rafPending = true;
  requestAnimationFrame(() => {
    rafPending = false;
    drawRawRows();
  });
}

export function wireRawView() {
  $('#rawRows').addEventListener('click', (event) => {
    const row = event.target.closest('.raw-row');
    if (row && state.result) selectRow(Number(row.dataset.line));
  });
  $('#rawDetail').addEventListener('click', (event) => {
    if (event.target.closest('#rawSaveBtn')) {
      applyRawDetailEdits();
      return;
    }
    const fix = event.target.closest('.raw-fix-cd');
    if (fix) fixCheckDigit(fix.dataset.cd);
  });
  $('#rawDetail').addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || !event.target.matches('input.raw-edit-inp')) return;
    event.preventDefault();
    applyRawDetailEdits();
  });
  $('#rawScroll').addEventListener('scroll', onScroll);
  window.addEventListener('resize', () => {
    if (state.result) drawRawRows();
  });
}

Object.assign(hooks, { goToLine, renderRaw, drawRawRows, renderDetail, wireRawView });
