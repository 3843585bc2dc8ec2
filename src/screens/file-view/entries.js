// The batches and entries list: a head per batch, a row per entry with its addenda, at most 250
// entries drawn, and the search over them. The list is drawn while its tab shows, or when asked
// (masking, printing); otherwise it is marked stale and drawn when the tab is next shown.
import { formatMoney, maskAccount } from '../../core/ach.js';
import { SEC_CODES, SERVICE_CLASS_CODES, RETURN_REASON_CODES } from '../../core/codes.js';
import { $, el } from '../../ui/dom.js';
import { fmtDate, lookup, plainDollars, plural } from '../../ui/format.js';

const MAX_ENTRY_ROWS = 250;
const SEARCH_DELAY_MS = 120;
const ENTRY_COLUMNS = ['Line', 'Type', 'Routing', 'Account', 'Amount', 'Receiver', 'ID', 'Trace', 'Edit'];

export function entryMatches(entry, batch, query) {
  if (!query) return true;
  const parts = [
    entry.receiverName,
    entry.identificationNumber,
    entry.routing,
    entry.dfiAccountNumber,
    entry.traceNumber,
    entry.transactionCode,
    plainDollars(entry.amountCents) ?? '',
    batch.header.companyName,
  ];
  const addenda = entry.addenda;
  for (let i = 0; i < addenda.length; i++) parts.push(addenda[i].paymentRelatedInfo ?? '');
  return parts.join(' ').toLowerCase().includes(query);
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

function entriesTable() {
  const headRow = el('tr');
  for (const name of ENTRY_COLUMNS)
    headRow.append(el('th', { class: name === 'Amount' ? 'num' : undefined, text: name }));
  const body = el('tbody');
  return { table: el('table', { class: 'entries' }, el('thead', {}, headRow), body), body };
}

// `edit(line)` and `remove(line)` answer the row's two buttons.
export function createEntries({ file, prefs, view }, { edit, remove }) {
  const container = $('#batches');
  const searchBox = $('#entrySearch');
  let dirty = false;
  let query = '';
  let searchTimer = null;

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
      if (line === undefined) continue;
      for (const issue of file.issuesOn(line)) if (issue.severity === 'error') errors++;
    }

    const head = el(
      'div',
      { class: 'batch-head' },
      el(
        'div',
        { class: 'batch-title' },
        el('strong', { text: `Batch ${header.batchNumber} · ${header.companyName}` }),
        el('span', { class: 'pill sec', title: lookup(SEC_CODES, sec) ?? '', text: sec }),
        errors > 0 ? el('span', { class: 'pill err', text: plural(errors, 'batch-level error') }) : null,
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
          ` · ${plural(totals.entryCount, 'entry')}`,
        ),
      );
    }
    return head;
  }

  function entryRows(entry) {
    const addenda = entry.addenda;
    const issues = [...file.issuesOn(entry.line)];
    for (let i = 0; i < addenda.length; i++) issues.push(...file.issuesOn(addenda[i].line));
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
      el('td', { class: 'mono', text: prefs.mask ? maskAccount(entry.dfiAccountNumber) : entry.dfiAccountNumber }),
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
          el('button', {
            class: 'btn e-edit',
            type: 'button',
            title: 'Edit entry',
            'data-edit-line': entry.line,
            text: '✎',
          }),
          el('button', {
            class: 'btn e-del',
            type: 'button',
            title: 'Delete entry',
            'data-del-line': entry.line,
            text: '✕',
          }),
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

  function openBatch(parts, batch) {
    const { table, body } = entriesTable();
    parts.push(el('div', { class: 'batch' }, batchHead(batch), el('div', { class: 'table-wrap' }, table)));
    return body;
  }

  function draw() {
    dirty = false;
    if (!file.loaded) {
      container.replaceChildren();
      return;
    }
    const wanted = query.trim().toLowerCase();
    const parts = [];
    let drawn = 0;
    for (const batch of file.analysis.batches) {
      const entries = batch.entries;
      let body = null;
      for (let i = 0; i < entries.length && drawn < MAX_ENTRY_ROWS; i++) {
        const entry = entries[i];
        if (!entryMatches(entry, batch, wanted)) continue;
        if (!body) body = openBatch(parts, batch);
        body.append(...entryRows(entry));
        drawn++;
      }
      if (!body && !wanted) openBatch(parts, batch);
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

  // A fresh text: the search is emptied, and the list drawn now only if it shows.
  function reset() {
    query = '';
    searchBox.value = '';
    dirty = true;
    if (view.tab === 'entries') draw();
  }

  function drawIfStale() {
    if (dirty) draw();
  }

  container.addEventListener('click', (event) => {
    const editButton = event.target.closest('[data-edit-line]');
    if (editButton) {
      edit(Number(editButton.dataset.editLine));
      return;
    }
    const deleteButton = event.target.closest('[data-del-line]');
    if (deleteButton) {
      remove(Number(deleteButton.dataset.delLine));
      return;
    }
    const row = event.target.closest('tr.entry-row');
    if (row) view.goToLine(Number(row.dataset.line));
  });
  searchBox.addEventListener('input', () => {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => {
      searchTimer = null;
      query = searchBox.value;
      draw();
    }, SEARCH_DELAY_MS);
  });
  view.addEventListener('tab', ({ detail }) => {
    if (detail.tab === 'entries' && file.loaded) drawIfStale();
  });
  prefs.addEventListener('change', () => {
    if (file.loaded) draw();
  });

  return {
    reset,
    drawIfStale,
    // The search as applied, and whether a typed one still waits to be.
    get search() {
      return { query, pending: searchTimer !== null };
    },
  };
}
