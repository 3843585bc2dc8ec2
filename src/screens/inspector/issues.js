// The issues list: the findings grouped by severity, each with its place; a click on one with a
// line opens the raw view there.
import { $, el } from '../../ui/dom.js';

const ISSUE_GROUPS = [
  ['error', 'Errors', '✕'],
  ['warning', 'Warnings', '⚠'],
  ['info', 'Notes', 'i'],
];
const SEVERITY_ICONS = Object.fromEntries(ISSUE_GROUPS.map(([severity, , icon]) => [severity, icon]));

function issueRow(issue, index) {
  const hasLine = issue.line !== undefined;
  const where = el('div', { class: 'issue-where' }, el('span', { text: hasLine ? `Line ${issue.line}` : 'File' }));
  if (issue.start !== undefined) where.append(el('span', { class: 'issue-cols', text: `col ${issue.start}–${issue.end}` }));
  const message = el('div', { class: 'issue-msg' }, el('span', { text: issue.message }));
  if (issue.field !== undefined) message.append(el('span', { class: 'issue-field', text: issue.field }));
  return el(
    'div',
    { class: `issue ${issue.severity}${hasLine ? ' has-line' : ''}`, 'data-index': index },
    el('div', { class: 'issue-icon', 'aria-hidden': 'true', text: SEVERITY_ICONS[issue.severity] ?? '' }),
    where,
    message,
    el('code', { class: 'issue-code', text: issue.code }),
  );
}

export function createIssues({ file, view }) {
  const list = $('#issuesList');

  function draw() {
    const { issues, summary } = file.analysis;
    $('#issueCount').textContent = String(summary.errors + summary.warnings + summary.infos);
    if (issues.length === 0) {
      list.replaceChildren(el('p', { class: 'no-issues', text: '✓ No issues found.' }));
      return;
    }
    const groups = new Map(ISSUE_GROUPS.map(([severity]) => [severity, []]));
    for (let i = 0; i < issues.length; i++) {
      const issue = issues[i];
      groups.get(issue.severity)?.push(issueRow(issue, i));
    }
    const parts = [];
    for (const [severity, title, icon] of ISSUE_GROUPS) {
      const rows = groups.get(severity);
      if (rows.length === 0) continue;
      parts.push(
        el(
          'div',
          { class: `issue-group ${severity}` },
          el('h3', { class: 'issue-group-title' }, el('span', { class: 'sev-icon', text: icon }), `${title} (${rows.length})`),
          ...rows,
        ),
      );
    }
    list.replaceChildren(...parts);
  }

  list.addEventListener('click', (event) => {
    const row = event.target.closest('.issue');
    if (!row || !file.loaded) return;
    const issue = file.analysis.issues[Number(row.dataset.index)];
    if (!issue || issue.line === undefined) return;
    view.goToLine(issue.line, { line: issue.line, start: issue.start, end: issue.end });
  });
  return { draw };
}
