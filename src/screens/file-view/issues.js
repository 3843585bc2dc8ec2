// The issues list: the findings grouped by severity, each with its place; a click on one with a
// line opens the raw view there. The list is virtualised: a group title or a finding is one slot
// of fixed height, and only the slots in view (and a few around them) exist, so any number of
// findings draws in the same time. Arrow keys, Page Up/Down, Home and End move through every
// finding; Enter opens it.
import { issueGroups } from '../../core/ach.js';
import { $, el } from '../../ui/dom.js';
import { redrawOnScroll, scrollGeometry, toRows, toScroll } from '../../ui/virtual-scroll.js';

const ISSUE_GROUPS = { error: ['Errors', '✕'], warning: ['Warnings', '⚠'], info: ['Notes', 'i'] };
const SLOT_H = 80; // a finding's row (two lines of message, its field under them) and the gap
const SLOTS_AROUND = 8;
const HIDDEN_HEIGHT = 600;
const grouped = (n) => n.toLocaleString('en-US');

function issueRow(issue, index, slot) {
  const hasLine = issue.line !== undefined;
  const where = el('div', { class: 'issue-where' }, el('span', { text: hasLine ? `Line ${issue.line}` : 'File' }));
  if (issue.start !== undefined)
    where.append(el('span', { class: 'issue-cols', text: `col ${issue.start}–${issue.end}` }));
  const message = el('div', { class: 'issue-msg' }, el('span', { text: issue.message }));
  if (issue.field !== undefined) message.append(el('span', { class: 'issue-field', text: issue.field }));
  return el(
    'div',
    {
      class: `issue ${issue.severity}${hasLine ? ' has-line' : ''}`,
      'data-index': index,
      'data-slot': slot,
      role: 'listitem',
      tabindex: '-1',
      title: issue.message,
    },
    el('div', { class: 'issue-icon', 'aria-hidden': 'true', text: ISSUE_GROUPS[issue.severity]?.[1] ?? '' }),
    where,
    message,
    el('code', { class: 'issue-code', text: issue.code }),
  );
}

export function createIssues({ file, view }) {
  const list = $('#issuesList');
  const box = el('div', { class: 'issues-scroll', role: 'list', tabindex: '0', 'aria-label': 'Issues' });
  const spacer = el('div', { class: 'issues-spacer' });
  const rows = el('div', { class: 'issues-rows' });
  const note = el('p', { class: 'issues-note muted' });
  spacer.append(rows);
  box.append(spacer);
  // The slots of the open file: per group with findings, its title and then its stored findings.
  let slots = [];
  let slotCount = 0;
  let focusSlot = -1;

  const geometry = () => scrollGeometry(slotCount, SLOT_H, box.clientHeight || HIDDEN_HEIGHT);

  // What slot s holds: a group's title, or a finding (its index in analysis.issues).
  function slotAt(s) {
    for (const g of slots) {
      if (s === g.slot) return { title: g };
      if (s <= g.slot + g.stored) return { index: g.first + (s - g.slot - 1) };
    }
    return null;
  }

  function slotElement(s) {
    const at = slotAt(s);
    if (!at) return null;
    if (at.title) {
      const [title, icon] = ISSUE_GROUPS[at.title.severity];
      return el(
        'h3',
        { class: `issue-group-title ${at.title.severity}`, 'data-slot': s },
        el('span', { class: 'sev-icon', text: icon }),
        `${title} (${grouped(at.title.counted)})`,
      );
    }
    return issueRow(file.analysis.issues[at.index], at.index, s);
  }

  function drawRows() {
    if (!file.loaded || slotCount === 0) return;
    const g = geometry();
    const scrollTop = box.scrollTop;
    const top = toRows(g, scrollTop);
    const first = Math.max(0, Math.floor(top / SLOT_H) - SLOTS_AROUND);
    const last = Math.min(slotCount, first + Math.ceil(g.height / SLOT_H) + 2 * SLOTS_AROUND);
    const drawn = [];
    for (let s = first; s < last; s++) drawn.push(slotElement(s));
    rows.replaceChildren(...drawn);
    const offset = g.scale === 1 ? first * SLOT_H : scrollTop + first * SLOT_H - top;
    rows.style.transform = `translateY(${offset}px)`;
  }

  function draw() {
    const { summary } = file.analysis;
    $('#issueCount').textContent = String(summary.errors + summary.warnings + summary.infos);
    focusSlot = -1;
    if (summary.errors + summary.warnings + summary.infos === 0) {
      slots = [];
      slotCount = 0;
      list.replaceChildren(el('p', { class: 'no-issues', text: '✓ No issues found.' }));
      return;
    }
    slots = [];
    let next = 0;
    let stored = 0;
    for (const g of issueGroups(file.analysis)) {
      if (g.counted === 0 && g.stored === 0) continue;
      slots.push({ ...g, slot: next });
      next += 1 + g.stored;
      stored += g.stored;
    }
    slotCount = next;
    const counted = summary.errors + summary.warnings + summary.infos;
    note.textContent = stored < counted ? `Showing the first ${grouped(stored)} of ${grouped(counted)} findings` : '';
    note.hidden = stored >= counted;
    spacer.style.height = `${geometry().spacer}px`;
    box.scrollTop = 0;
    list.replaceChildren(box, note);
    drawRows();
  }

  // Brings slot s into view and draws it.
  function reveal(s) {
    const g = geometry();
    const top = toRows(g, box.scrollTop);
    const at = s * SLOT_H;
    if (at < top) box.scrollTop = toScroll(g, at);
    else if (at + SLOT_H > top + g.height) box.scrollTop = toScroll(g, at + SLOT_H - g.height);
    drawRows();
  }

  function open(index) {
    const issue = file.analysis.issues[index];
    if (!issue || issue.line === undefined) return;
    view.goToLine(issue.line, { line: issue.line, start: issue.start, end: issue.end });
  }

  list.addEventListener('click', (event) => {
    const row = event.target.closest('.issue');
    if (!row || !file.loaded) return;
    open(Number(row.dataset.index));
  });

  box.addEventListener('keydown', (event) => {
    if (slotCount === 0) return;
    const page = Math.max(1, Math.floor((box.clientHeight || HIDDEN_HEIGHT) / SLOT_H) - 1);
    const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
    let target;
    if (event.key in moves) target = (focusSlot < 0 ? 0 : focusSlot) + moves[event.key];
    else if (event.key === 'Home') target = 0;
    else if (event.key === 'End') target = slotCount - 1;
    else if ((event.key === 'Enter' || event.key === ' ') && focusSlot >= 0) {
      const at = slotAt(focusSlot);
      if (at && at.index !== undefined) {
        event.preventDefault();
        open(at.index);
      }
      return;
    } else return;
    event.preventDefault();
    focusSlot = Math.max(0, Math.min(slotCount - 1, target));
    reveal(focusSlot);
    for (const node of rows.querySelectorAll('.focused')) node.classList.remove('focused');
    rows.querySelector(`[data-slot="${focusSlot}"]`)?.classList.add('focused');
  });

  redrawOnScroll(
    box,
    () => {
      drawRows();
      rows.querySelector(`[data-slot="${focusSlot}"]`)?.classList.add('focused');
    },
    () => file.loaded,
  );
  view.addEventListener('tab', ({ detail }) => {
    if (detail.tab === 'issues') requestAnimationFrame(drawRows);
  });
  return { draw };
}
