// The raw record view: the column ruler, the virtualised rows cut into fields by their layout,
// and the field panel with its inline editor and check-digit fix.
import { abaCheckDigit, formatMoney, isValidRouting, maskAccount } from '../../core/ach.js';
import { updateAchRawLine } from '../../core/ach-tools.js';
import { RETURN_REASON_CODES, SEC_CODES, SERVICE_CLASS_CODES, TRANSACTION_CODES } from '../../core/codes.js';
import { ENTRY_DETAIL, RECORD_LENGTH, RECORD_NAMES, fieldDef, layoutForLine } from '../../core/layouts.js';
import { $, el } from '../../ui/dom.js';
import { fmtDate, lookup } from '../../ui/format.js';
import { toast } from '../../ui/toast.js';
import { redrawOnScroll, scrollGeometry as geometryOf, toRows, toScroll } from '../../ui/virtual-scroll.js';

const ROW_H = 22;
const ROWS_AROUND = 15; // rows kept above and below the visible ones
const HIDDEN_HEIGHT = 600; // the height assumed while the tab is hidden
const ADDENDA_TYPES = {
  98: 'Notification of Change (NOC)',
  99: 'Return / Dishonored Return',
  '05': 'Payment-related addenda',
};

export function rulerText() {
  let ruler = '';
  for (let tens = 10; tens <= 90; tens += 10) ruler += String(tens).padStart(10);
  return ruler + String(RECORD_LENGTH).padStart(4);
}

const SEVERITY_CLASSES = { error: 'has-err', warning: 'has-warn' };

const isPadding = (raw) => /^9+$/.test(raw);
const overlaps = (field, start, end) => field.start <= end && field.end >= start;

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
      const r9 = routingOf(padded);
      return isValidRouting(r9) ? `Routing ${r9} ✓` : `Routing ${r9} ✕ check digit`;
    }
    default:
      break;
  }
  if (field.type === 'AMOUNT' && /^[0-9]+$/.test(text)) return formatMoney(Number(text));
  if (field.type === 'DATE') return fmtDate(text);
  return '';
}

// An entry's routing number: the receiving DFI's eight digits and the check digit after them.
const RDFI = fieldDef(ENTRY_DETAIL, 'rdfiId');
const CHECK_DIGIT = fieldDef(ENTRY_DETAIL, 'checkDigit');
const routingOf = (padded) => padded.slice(RDFI.start - 1, CHECK_DIGIT.end);

// The check digit that the DFI identification calls for, when it is eight digits and the check
// digit is wrong.
function checkDigitFix(field, padded) {
  if (field.key !== 'rdfiId' || isValidRouting(routingOf(padded))) return null;
  const d8 = padded.slice(RDFI.start - 1, RDFI.end);
  return /^[0-9]{8}$/.test(d8) ? abaCheckDigit(d8) : null;
}

function shownBlanks(text) {
  return text.trim() === '' ? el('span', { class: 'muted', text: '(blank)' }) : text.replace(/ /g, '·');
}

function fieldInput(field, text, masked) {
  const attrs = {
    class: 'raw-edit-inp',
    'data-start': field.start,
    'data-end': field.end,
    'data-type': field.type,
    maxlength: field.end - field.start + 1,
    'aria-label': field.label,
  };
  if (masked) {
    return el('input', {
      ...attrs,
      'data-masked': '1',
      value: '',
      placeholder: `${maskAccount(text.trim())} (type to replace)`,
    });
  }
  const value = field.type === 'AMOUNT' || field.type === 'N' ? text.trim() : text.replace(/ +$/, '');
  return el('input', { ...attrs, 'data-orig': value, value });
}

export function createRawView({ file, prefs, view }) {
  const box = $('#rawScroll');
  const rows = $('#rawRows');
  const panel = $('#rawDetail');
  // The revision of the text the field panel was drawn for: its inputs apply to that text only.
  let panelRevision = null;

  // Where the lines stand against the scroll box. `full` is the height of all rows; `spacer` the
  // height actually laid out. While they are equal a scroll pixel is a row pixel; past the cap
  // the box's scroll range maps linearly onto the rows' range, so the last scroll position shows
  // the last line.
  function scrollGeometry() {
    return geometryOf(file.loaded ? file.analysis.lineCount : 0, ROW_H, box.clientHeight || HIDDEN_HEIGHT);
  }

  function lineText(lineNo) {
    const lines = file.analysis.lines;
    return lineNo >= 1 && lineNo <= lines.length ? lines[lineNo - 1] : '';
  }

  function rowFields(lineNo, raw) {
    const layout = layoutForLine(raw.padEnd(RECORD_LENGTH), file.secOf(lineNo));
    if (!layout) {
      return [
        isPadding(raw)
          ? el('span', { class: 'pad', title: 'Block padding', text: raw })
          : el('span', { title: 'Unrecognised record', text: raw }),
      ];
    }
    const hl = view.highlight;
    const marked = hl && hl.line === lineNo && hl.start !== undefined && hl.start !== null;
    const maskHere = prefs.mask && raw[0] === '6';
    const spans = [];
    for (const field of layout) {
      if (field.start - 1 >= raw.length) continue;
      let value = raw.slice(field.start - 1, field.end);
      if (maskHere && field.key === 'dfiAccountNumber') {
        value = maskAccount(value.trim()).padEnd(value.length).slice(0, value.length);
      }
      const outlined = marked && overlaps(field, hl.start, hl.end ?? hl.start);
      spans.push(
        el('span', {
          class: outlined ? 'hl' : undefined,
          title: `${field.label} (${field.start}–${field.end})`,
          text: value,
        }),
      );
    }
    return spans;
  }

  function row(lineNo) {
    const raw = lineText(lineNo);
    const classes = ['raw-row', SEVERITY_CLASSES[file.severityOf(lineNo)] ?? ''];
    if (lineNo === view.selectedLine) classes.push('selected');
    return el(
      'div',
      { class: classes.filter(Boolean).join(' '), 'data-line': lineNo },
      el('span', { class: 'ln', text: String(lineNo) }),
      el('span', { class: 'mark' }),
      el('span', { class: 'txt' }, ...rowFields(lineNo, raw)),
    );
  }

  function drawRows() {
    if (!file.loaded) return;
    const g = scrollGeometry();
    const scrollTop = box.scrollTop;
    const top = toRows(g, scrollTop);
    const first = Math.max(0, Math.floor(top / ROW_H) - ROWS_AROUND);
    const count = Math.ceil(g.height / ROW_H) + 2 * ROWS_AROUND;
    const last = Math.min(g.total, first + count);
    const drawn = [];
    for (let line = first + 1; line <= last; line++) drawn.push(row(line));
    rows.replaceChildren(...drawn);
    // Unscaled, the rows sit at their own offset; scaled, they sit where the box shows them.
    const offset = g.scale === 1 ? first * ROW_H : scrollTop + first * ROW_H - top;
    rows.style.transform = `translateY(${offset}px)`;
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
    const label = el(
      'td',
      {},
      field.label,
      note ? el('div', { class: 'muted field-note', text: note }) : null,
      fix !== null
        ? el('button', { class: 'btn raw-fix-cd', type: 'button', 'data-cd': fix, text: `Fix check digit (${fix})` })
        : null,
    );
    const value =
      readOnly || field.key === 'recordType'
        ? shownBlanks(text)
        : fieldInput(field, text, isEntry && prefs.mask && field.key === 'dfiAccountNumber');
    return el(
      'tr',
      { class: severity || undefined },
      el('td', { class: 'pos', text: `${field.start}–${field.end}` }),
      label,
      el('td', { class: 'val' }, value),
    );
  }

  function drawPanel() {
    const n = view.selectedLine;
    if (!file.loaded || !n) {
      panelRevision = null;
      panel.replaceChildren(el('p', { class: 'muted', text: 'Click a line to see its fields.' }));
      return;
    }
    panelRevision = file.revision;
    const raw = lineText(n);
    const padded = raw.padEnd(RECORD_LENGTH);
    const layout = layoutForLine(padded, file.secOf(n));
    const padding = isPadding(raw);
    const typeName = padding ? 'Block padding' : (lookup(RECORD_NAMES, raw[0]) ?? 'Unknown record');
    const issues = file.issuesOn(n);

    const parts = [
      el(
        'div',
        { class: 'detail-head' },
        el('h4', { text: `Line ${n} · ${typeName}` }),
        layout && !padding
          ? el('button', { id: 'rawSaveBtn', class: 'btn primary small', type: 'button', text: 'Save & Recalculate' })
          : null,
      ),
    ];
    for (const issue of issues) parts.push(el('div', { class: `detail-issue ${issue.severity}`, text: issue.message }));
    if (layout) {
      const body = el('tbody');
      for (const field of layout) body.append(fieldRow(field, padded, issues, padding, raw[0] === '6'));
      parts.push(el('table', { class: 'detail-fields' }, body));
    }
    panel.replaceChildren(...parts);
  }

  function render() {
    $('#ruler').textContent = rulerText();
    $('#rawSpacer').style.height = `${scrollGeometry().spacer}px`;
    drawRows();
    drawPanel();
  }

  // ---- Saving ----------------------------------------------------------------------------

  // The panel's inputs belong to the text they were drawn for; a panel left over from another
  // text saves nothing.
  function panelIsCurrent() {
    return view.selectedLine > 0 && panelRevision === file.revision;
  }

  function collectPatches() {
    const patches = [];
    for (const input of panel.querySelectorAll('input.raw-edit-inp')) {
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

  // The line's fields patched, the new text put in place of the current one (keeping undo) and
  // the line selected again. A refusal of the file tools or a failure of the engine is said and
  // changes nothing.
  function applyLineChange(line, patches, message) {
    const refusal = file.change(file.name, (text) => updateAchRawLine(text, line, patches));
    if (refusal) {
      toast(refusal);
      return;
    }
    view.goToLine(line);
    toast(message);
  }

  function saveFields() {
    if (!panelIsCurrent()) return;
    const line = view.selectedLine;
    const patches = collectPatches();
    if (patches.length === 0) {
      toast('No field changes to save on this line');
      return;
    }
    applyLineChange(line, patches, `Updated line ${line} & recalculated totals`);
  }

  function fixCheckDigit(digit) {
    if (!panelIsCurrent()) return;
    const line = view.selectedLine;
    const patch = {
      start: CHECK_DIGIT.start,
      end: CHECK_DIGIT.end,
      value: String(digit),
      padChar: '0',
      align: 'right',
    };
    applyLineChange(line, [patch], `Fixed routing check digit on line ${line}`);
  }

  // ---- Moving ----------------------------------------------------------------------------

  function scrollToSelected() {
    const g = scrollGeometry();
    box.scrollTop = toScroll(g, Math.max(0, (view.selectedLine - 1) * ROW_H - box.clientHeight / 3));
    drawRows();
    drawPanel();
  }

  function selectRow(line) {
    const first = file.issuesOn(line).find((i) => i.start !== undefined);
    view.select(line, first ? { line, start: first.start, end: first.end } : null);
    drawRows();
    drawPanel();
  }

  // Rows are drawn on the next frame, once the shown tab has its height.
  function drawRowsSoon() {
    requestAnimationFrame(drawRows);
  }

  rows.addEventListener('click', (event) => {
    const clicked = event.target.closest('.raw-row');
    if (clicked && file.loaded) selectRow(Number(clicked.dataset.line));
  });
  panel.addEventListener('click', (event) => {
    if (event.target.closest('#rawSaveBtn')) {
      saveFields();
      return;
    }
    const fix = event.target.closest('.raw-fix-cd');
    if (fix) fixCheckDigit(fix.dataset.cd);
  });
  panel.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || !event.target.matches('input.raw-edit-inp')) return;
    event.preventDefault();
    saveFields();
  });
  redrawOnScroll(box, drawRows, () => file.loaded);
  view.addEventListener('tab', ({ detail }) => {
    if (detail.tab === 'raw') drawRowsSoon();
  });
  view.addEventListener('goto', scrollToSelected);
  prefs.addEventListener('change', () => {
    if (!file.loaded) return;
    drawRows();
    drawPanel();
  });

  return { render, drawRowsSoon };
}
