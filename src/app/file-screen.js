// The File Inspector: loadText, undo, the status banner with auto-fix, the summary cards,
// the issues list, the batches and entries list with its search, tabs and masking.
import { analyzeAch, formatMoney } from '../core/ach.js';
import { autoFixAch } from '../core/ach-tools.js';
import { SEC_CODES, SERVICE_CLASS_CODES, RETURN_REASON_CODES } from '../core/codes.js';
import { $, el, fmtDate, acct, count, toast, setActiveNav, setCaption, showScreen, lookup } from './shell.js';
import { state, view, MAX_ENTRY_ROWS, MAX_UNDO } from './state.js';
import { hooks } from './hooks.js';

const TABS = ['issues', 'entries', 'raw'];
const SEARCH_DELAY_MS = 120;
const OTHER_SCREENS = ['empty', 'csvGen', 'payeeVault', 'createWizard'];
const FILE_CONTROLS = ['#navInspector', '#reverseBtn', '#quickCsvBtn', '#editAsProjectBtn', '#exportBtn'];

// ---- Loading -------------------------------------------------------------------------------

export function loadText(name, text, keepUndo = false) {
  // The entry editor belongs to the text it was opened on.
  hooks.closeEditModal();
  if (!keepUndo) {
    state.undoStack = [];
    $('#undoBtn').disabled = true;
  }
  const started = performance.now();
  const result = analyzeAch(text, { today: new Date() });

  state.fileName = name;
  state.rawText = text;
  state.result = result;
  state.selectedLine = 0;
  state.highlight = null;
  state.search = '';
  $('#entrySearch').value = '';
  state.lineIssues = indexIssuesByLine(result.issues);
  state.lineSec = indexSecByLine(result);

  const elapsed = Math.max(1, Math.floor(performance.now() - started + 0.5));
  setCaption(`${name} · ${count(result.lineCount, 'record')} · checked in ${elapsed} ms`);

  for (const id of OTHER_SCREENS) document.getElementById(id).hidden = true;
  $('#results').hidden = false;
  for (const selector of FILE_CONTROLS) $(selector).disabled = false;
  setActiveNav('results');
  $('main').scrollTop = 0;

  render();
  const { errors, warnings } = result.summary;
  switchTab(errors + warnings > 0 ? 'issues' : 'entries');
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
function indexSecByLine(result) {
  const sec = new Array(result.lineCount + 2).fill('');
  for (const batch of result.batches) {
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

// ---- Undo ----------------------------------------------------------------------------------

export function pushUndo() {
  if (!state.rawText) return;
  state.undoStack.push({ name: state.fileName, text: state.rawText });
  if (state.undoStack.length > MAX_UNDO) state.undoStack.shift();
  $('#undoBtn').disabled = false;
}

export function performUndo() {
  const snapshot = state.undoStack.pop();
  $('#undoBtn').disabled = state.undoStack.length === 0;
  if (!snapshot) return;
  loadText(snapshot.name, snapshot.text, true);
  toast('Undid last change');
}

// ---- Drawing -------------------------------------------------------------------------------

export function render() {
  renderStatus();
  renderCards();
  renderIssues();
  view.entriesDirty = true;
  if (!$('#tab-entries').hidden) renderEntries();
  hooks.renderRaw();
}

// The repair that the fix button would apply, or null when it would leave the text as it is.
// A file without a File Control reports its re-appended padding as a change every time, so the
// text itself decides.
function pendingFix() {
  const fixed = autoFixAch(state.rawText);
  return fixed.changed && fixed.text !== state.rawText ? fixed : null;
}

const BANNERS = {
  fail: (s) => [
    '✕',
    `Do not send: ${count(s.errors, 'error')} must be fixed`,
    'The bank is likely to reject this file.' +
      (s.warnings > 0 ? ` Also ${count(s.warnings, 'warning')} to review.` : ''),
  ],
  warn: (s) => [
    '⚠',
    `No errors · ${count(s.warnings, 'warning')} to review`,
    'The structure and totals are valid. Check the warnings before sending.',
  ],
  pass: () => [
    '✓',
    'No problems found',
    'Record structure, routing numbers, control totals and entry hash all check out.',
  ],
};

export function renderStatus() {
  const summary = state.result.summary;
  const banner = $('#status');
  banner.className = `status ${summary.status}`;
  const [icon, headline, detail] = BANNERS[summary.status](summary);
  banner.replaceChildren(
    el('div', { class: 'status-icon', 'aria-hidden': 'true', text: icon }),
    el('div', { class: 'status-text' }, el('strong', { text: headline }), el('span', { text: detail })),
  );
  if (pendingFix()) {
    banner.append(
      el(
        'div',
        { class: 'status-actions' },
        el('button', { class: 'btn primary', id: 'autoFixBtn', type: 'button', text: 'Auto-fix formatting & totals' }),
      ),
    );
  }
}

function applyAutoFix() {
  const fixed = pendingFix();
  if (!fixed) return;
  pushUndo();
  loadText(fixedName(state.fileName), fixed.text, true);
  toast(`Fixed: ${fixed.fixes.join(' · ')}`);
}

export function fixedName(name) {
  return /\.[^.]+$/.test(name) ? name.replace(/\.[^.]+$/, '-fixed.ach') : `${name}-fixed.ach`;
}

function card(label, value, hint) {
  return el(
    'div',
    { class: 'card' },
    el('div', { class: 'card-label', text: label }),
    el('div', { class: 'card-value', text: value }),
    el('div', { class: 'card-hint', text: hint }),
  );
}

export function renderCards() {
  const { summary, batches, fileHeader } = state.result;
  const dates = [];
  for (const batch of batches) {
    const date = fmtDate(batch.header.effectiveEntryDate);
    if (!dates.includes(date)) dates.push(date);
  }
  let dateHint = '';
  if (dates.length > 2) dateHint = `+${dates.length - 2} more`;
  else if (summary.prenotes > 0) dateHint = count(summary.prenotes, 'prenote');

  $('#cards').replaceChildren(
    card('Total credits', formatMoney(summary.totalCreditCents), count(summary.creditCount, 'entry')),
    card('Total debits', formatMoney(summary.totalDebitCents), count(summary.debitCount, 'entry')),
    card(
      'Entries',
      summary.entryCount.toLocaleString(),
      `${count(summary.batchCount, 'batch')} · ${count(summary.addendaCount, 'addenda')}`,
    ),
    card('Effective date', dates.length ? dates.slice(0, 2).join(', ') : '—', dateHint),
    card(
      'Destination bank',
      fileHeader?.immediateDestinationName || '—',
      fileHeader ? `Routing ${fileHeader.immediateDestination}` : '',
    ),
    card('Originator', fileHeader?.immediateOriginName || '—', fileHeader ? `ID ${fileHeader.immediateOrigin}` : ''),
  );
}

const ISSUE_GROUPS = [
  ['error', 'Errors', '✕'],
  ['warning', 'Warnings', '⚠'],
  ['info', 'Notes', 'i'],
];

export function renderIssues() {
  const { issues, summary } = state.result;
  $('#issueCount').textContent = String(summary.errors + summary.warnings + summary.infos);
  const list = $('#issuesList');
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

const SEVERITY_ICONS = { error: '✕', warning: '⚠', info: 'i' };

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

function onIssuesClick(event) {
  const row = event.target.closest('.issue');
  if (!row || !state.result) return;
  const issue = state.result.issues[Number(row.dataset.index)];
  if (!issue || issue.line === undefined) return;
  hooks.goToLine(issue.line, { line: issue.line, start: issue.start, end: issue.end });
}

// ---- Entries -------------------------------------------------------------------------------

function dollars(cents) {
  if (!Number.isFinite(cents)) return '';
  return `${Math.trunc(cents / 100)}.${String(cents % 100).padStart(2, '0')}`;
}

export function entryMatches(entry, batch, query) {
  if (!query) return true;
  const parts = [
    entry.receiverName,
    entry.identificationNumber,
    entry.routing,
    entry.dfiAccountNumber,
    entry.traceNumber,
    entry.transactionCode,
    dollars(entry.amountCents),
    batch.header.companyName,
  ];
  const addenda = entry.addenda;
  for (let i = 0; i < addenda.length; i++) parts.push(addenda[i].paymentRelatedInfo ?? '');
  return parts.join(' ').toLowerCase().includes(query);
}

function batchHead(batch) {
  const header = batch.header;
  const sec = header.secCode;
  const serviceClass = lookup(SERVICE_CLASS_CODES, header.serviceClassCode);
  const meta = [
    header.companyEntryDescription,
    serviceClass ?? `Service class ${header.serviceClassCode}`,
    `Effective ${fmtDate(header.effectiveEntryDate)}`,
  ].join(' · ');

  let errors = 0;
  for (const line of [batch.line, batch.control?.line]) {
    for (const issue of state.lineIssues.get(line) ?? []) if (issue.severity === 'error') errors++;
  }

  const head = el(
    'div',
    { class: 'batch-head' },
    el(
      'div',
      { class: 'batch-title' },
      el('strong', { text: `Batch ${header.batchNumber} · ${header.companyName}` }),
      el('span', { class: 'pill sec', title: lookup(SEC_CODES, sec) ?? '', text: sec }),
      errors > 0 ? el('span', { class: 'pill err', text: `${errors} batch-level error${errors === 1 ? '' : 's'}` }) : null,
    ),
    el('div', { class: 'batch-meta', text: meta }),
  );
  if (batch.computed) {
    const totals = batch.computed;
    head.append(
      el(
        'div',
        { class: 'batch-totals' },
        el('span', { class: 'credit', text: `CR ${formatMoney(totals.totalCredit)}` }),
        ' · ',
        el('span', { class: 'debit', text: `DR ${formatMoney(totals.totalDebit)}` }),
        ` · ${count(totals.entryCount, 'entry')}`,
      ),
    );
  }
  return head;
}

const ENTRY_COLUMNS = ['Line', 'Type', 'Routing', 'Account', 'Amount', 'Receiver', 'ID', 'Trace', 'Edit'];

function entriesTable() {
  const headRow = el('tr');
  for (const name of ENTRY_COLUMNS) headRow.append(el('th', { class: name === 'Amount' ? 'num' : undefined, text: name }));
  const body = el('tbody');
  return { table: el('table', { class: 'entries' }, el('thead', {}, headRow), body), body };
}

function addendaText(addenda) {
  if (addenda.paymentRelatedInfo !== undefined) return addenda.paymentRelatedInfo;
  const reason = addenda.reasonCode;
  if (reason) {
    const description = lookup(RETURN_REASON_CODES, reason);
    return `${reason}${description ? ` (${description})` : ''} · ${addenda.detail ?? ''}`;
  }
  return addenda.content ?? '';
}

function addendaKind(type) {
  if (type === '98') return 'NOC (Addenda 98)';
  if (type === '99') return 'Return (Addenda 99)';
  return `Addenda ${type}`;
}

function entryRows(entry) {
  const addenda = entry.addenda;
  const issues = [...(state.lineIssues.get(entry.line) ?? [])];
  for (let i = 0; i < addenda.length; i++) issues.push(...(state.lineIssues.get(addenda[i].line) ?? []));
  let tint = '';
  if (issues.some((i) => i.severity === 'error')) tint = 'row-err';
  else if (issues.some((i) => i.severity === 'warning')) tint = 'row-warn';

  const tx = entry.tx;
  const debit = tx?.direction === 'debit';
  const amount = formatMoney(entry.amountCents);
  const row = el(
    'tr',
    {
      class: `entry-row ${tint}`.trim(),
      'data-line': entry.line,
      title: issues.length ? issues.map((i) => i.message).join('\n') : undefined,
    },
    el('td', { class: 'mono muted', text: String(entry.line) }),
    el('td', { text: tx ? tx.label : `Unknown (${entry.transactionCode})` }),
    el('td', { class: 'mono', text: entry.routing }),
    el('td', { class: 'mono', text: acct(entry.dfiAccountNumber) }),
    el('td', { class: `mono num${debit ? ' debit' : ''}`, text: debit ? `−${amount}` : amount }),
    el('td', { text: entry.receiverName }),
    el('td', { class: 'mono', text: entry.identificationNumber }),
    el('td', { class: 'mono', text: entry.traceNumber }),
    el(
      'td',
      {},
      el(
        'div',
        { class: 'edit-cell' },
        el('button', { class: 'btn e-edit', type: 'button', title: 'Edit entry', 'data-edit-line': entry.line, text: '✎' }),
        el('button', { class: 'btn e-del', type: 'button', title: 'Delete entry', 'data-del-line': entry.line, text: '✕' }),
      ),
    ),
  );
  const rows = [row];
  for (let i = 0; i < addenda.length; i++) {
    const a = addenda[i];
    rows.push(
      el(
        'tr',
        { class: 'addenda-row' },
        el('td', { colspan: 9, text: `↳ ${addendaKind(a.addendaTypeCode)}: ${addendaText(a)}` }),
      ),
    );
  }
  return rows;
}

export function renderEntries() {
  const container = $('#batches');
  view.entriesDirty = false;
  if (!state.result) {
    container.replaceChildren();
    return;
  }
  const query = state.search.trim().toLowerCase();
  const parts = [];
  let drawn = 0;
  for (const batch of state.result.batches) {
    const entries = batch.entries;
    let body = null;
    for (let i = 0; i < entries.length && drawn < MAX_ENTRY_ROWS; i++) {
      const entry = entries[i];
      if (!entryMatches(entry, batch, query)) continue;
      if (!body) ({ body } = openBatch(parts, batch));
      body.append(...entryRows(entry));
      drawn++;
    }
    if (!body && !query) openBatch(parts, batch);
    if (drawn >= MAX_ENTRY_ROWS) {
      parts.push(
        el('p', {
          class: 'cap-note',
          text: `Showing the first ${MAX_ENTRY_ROWS.toLocaleString()} entries. Use search to narrow down, or export to CSV for the full list.`,
        }),
      );
      break;
    }
  }
  if (parts.length === 0) parts.push(el('p', { class: 'empty-note', text: 'No entries match your search.' }));
  container.replaceChildren(...parts);
}

function openBatch(parts, batch) {
  const { table, body } = entriesTable();
  parts.push(el('div', { class: 'batch' }, batchHead(batch), el('div', { class: 'table-wrap' }, table)));
  return { body };
}

function onEntriesClick(event) {
  const edit = event.target.closest('[data-edit-line]');
  if (edit) {
    hooks.openEditEntryModal(Number(edit.dataset.editLine));
    return;
  }
  const del = event.target.closest('[data-del-line]');
  if (del) {
    hooks.deleteEntry(Number(del.dataset.delLine));
    return;
  }
  const row = event.target.closest('tr.entry-row');
  if (row) hooks.goToLine(Number(row.dataset.line));
}

function onSearchInput() {
  clearTimeout(view.searchTimer);
  view.searchTimer = setTimeout(() => {
    view.searchTimer = null;
    state.search = $('#entrySearch').value;
    renderEntries();
  }, SEARCH_DELAY_MS);
}

// ---- Tabs and masking ----------------------------------------------------------------------

export function switchTab(name) {
  for (const button of document.querySelectorAll('[data-tab]')) {
    const active = button.dataset.tab === name;
    button.classList.toggle('active', active);
    button.setAttribute('aria-selected', active ? 'true' : 'false');
  }
  for (const tab of TABS) document.getElementById(`tab-${tab}`).hidden = tab !== name;
  if (name === 'entries' && state.result && view.entriesDirty) renderEntries();
  if (name === 'raw') requestAnimationFrame(() => hooks.drawRawRows());
}

function onMaskChange(event) {
  state.mask = event.target.checked;
  if (state.result) {
    renderEntries();
    hooks.drawRawRows();
    hooks.renderDetail();
  }
  if (hooks.vaultState?.unlocked) hooks.renderVaultRows();
  hooks.renderWizardRows();
}

// The sidebar entry: back to the loaded file as it was left (tab, search, scroll position).
export function openInspector() {
  if (!state.result) return;
  showScreen('results', 'results', `${state.fileName} · ${count(state.result.lineCount, 'record')}`, false);
  if (!$('#tab-raw').hidden) requestAnimationFrame(() => hooks.drawRawRows());
}

// ---- Wiring --------------------------------------------------------------------------------

export function wireInspector() {
  $('#maskToggle').addEventListener('change', onMaskChange);
  for (const button of document.querySelectorAll('[data-tab]')) {
    button.addEventListener('click', () => switchTab(button.dataset.tab));
  }
  $('#issuesList').addEventListener('click', onIssuesClick);
  $('#batches').addEventListener('click', onEntriesClick);
  $('#status').addEventListener('click', (event) => {
    if (event.target.closest('#autoFixBtn')) applyAutoFix();
  });
}

export function wireSearch() {
  $('#entrySearch').addEventListener('input', onSearchInput);
}

export function wireUndoButton() {
  $('#undoBtn').addEventListener('click', performUndo);
}
