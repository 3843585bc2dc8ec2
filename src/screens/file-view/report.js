// The standalone HTML audit report of the open file: one self-contained page, no scripts and
// no outside resources. It never holds entries (no accounts, routing numbers, names, amounts),
// nor issue codes or columns. Built as a document, so the file's texts in it stay text.
import { formatMoney } from '../../core/ach.js';
import { FILE_CONTROL, fieldDef } from '../../core/layouts.js';
import { el } from '../../ui/dom.js';
import { fmtDate, plural } from '../../ui/format.js';

const STYLE = `
body { font: 13px/1.45 system-ui, "Segoe UI", sans-serif; color: #1b1f24; max-width: 960px; margin: 32px auto; padding: 0 24px; }
h1 { font-size: 20px; margin: 0; }
h2 { font-size: 15px; }
.status { font-size: 18px; font-weight: bold; color: var(--status); border: 2px solid var(--status); padding: 10px 14px; border-radius: 10px; margin: 16px 0; }
table { border-collapse: collapse; width: 100%; margin: 8px 0 20px; }
th, td { text-align: left; vertical-align: top; padding: 6px 8px; border-bottom: 1px solid #e3e6ea; }
th { background: #f6f7f9; }
.n { text-align: right; font-variant-numeric: tabular-nums; }
.kv td:first-child { color: #667085; width: 220px; }
.sign { display: flex; gap: 40px; margin-top: 40px; }
.sign div { flex: 1; border-top: 1px solid #1b1f24; padding-top: 6px; color: #667085; }
.foot { color: #667085; font-size: 11px; margin-top: 30px; }
`;

const FOOTER =
  "Generated offline by ACH Quorvelle. This report checks file format and internal consistency only; it does not verify account ownership, available funds, or your bank's specific requirements.";

const STATUS = {
  fail: (s) => [`FAILED: ${plural(s.errors, 'error')}`, '#d92d20'],
  warn: (s) => [`PASSED WITH ${plural(s.warnings, 'warning').toUpperCase()}`, '#b54708'],
  pass: () => ['PASSED', '#067647'],
};

// One table row; a cell is its text, or [text, class].
function row(cells, tag = 'td') {
  return el(
    'tr',
    {},
    ...cells.map((cell) => {
      const [text, cls] = Array.isArray(cell) ? cell : [cell];
      return el(tag, { class: cls, text: String(text) });
    }),
  );
}

// The computed entry hash is shown as the File Control writes it.
const HASH_FIELD = fieldDef(FILE_CONTROL, 'entryHash');
const HASH_WIDTH = HASH_FIELD.end - HASH_FIELD.start + 1;

function kvRows(result) {
  const h = result.fileHeader ?? {};
  const s = result.summary;
  const field = (key) => h[key] ?? '';
  const hash = result.computed ? String(result.computed.entryHash).padStart(HASH_WIDTH, '0') : '—';
  return [
    ['Destination', `${field('immediateDestinationName')} (${field('immediateDestination')})`],
    ['Origin', `${field('immediateOriginName')} (${field('immediateOrigin')})`],
    [
      'File creation',
      `${fmtDate(field('fileCreationDate'))} ${field('fileCreationTime')} · modifier ${field('fileIdModifier')}`,
    ],
    ['Batches / entries / addenda', `${s.batchCount} / ${s.entryCount} / ${s.addendaCount}`],
    ['Total credits', `${formatMoney(s.totalCreditCents)} (${s.creditCount})`],
    ['Total debits', `${formatMoney(s.totalDebitCents)} (${s.debitCount})`],
    ['Entry hash (computed)', hash],
  ].map((cells) => row(cells));
}

function batchRows(result) {
  const rows = [];
  for (const batch of result.batches) {
    const h = batch.header;
    const totals = batch.computed;
    rows.push(
      row([
        h.batchNumber,
        h.companyName,
        h.secCode,
        h.companyEntryDescription,
        fmtDate(h.effectiveEntryDate),
        [batch.entries.length, 'n'],
        [totals ? formatMoney(totals.totalCredit) : '—', 'n'],
        [totals ? formatMoney(totals.totalDebit) : '—', 'n'],
      ]),
    );
  }
  return rows;
}

function issuesPart(issues) {
  const heading = el('h2', { text: `Issues (${issues.length})` });
  if (issues.length === 0) return [heading, el('p', { text: 'No issues found.' })];
  const table = el('table', {}, row(['Severity', 'Line', 'Field', 'Message'], 'th'));
  for (let i = 0; i < issues.length; i++) {
    const issue = issues[i];
    table.append(row([issue.severity, issue.line ?? '', issue.field ?? '', issue.message]));
  }
  return [heading, table];
}

export function buildReport(result, fileName, now = new Date()) {
  const [statusText, colour] = STATUS[result.summary.status](result.summary);
  const doc = document.implementation.createHTMLDocument(`ACH Quorvelle report – ${fileName}`);
  doc.documentElement.lang = 'en';
  doc.head.prepend(el('meta', { charset: 'utf-8' }));
  doc.head.append(el('style', { text: `:root { --status: ${colour}; }${STYLE}` }));
  const batchHead = [
    '#',
    'Company',
    'SEC',
    'Description',
    'Effective',
    ['Entries', 'n'],
    ['Credits', 'n'],
    ['Debits', 'n'],
  ];
  doc.body.append(
    el('h1', { text: 'ACH Quorvelle Report' }),
    el('div', { style: 'color: #667085', text: `${fileName} · generated ${now.toLocaleString()}` }),
    el('div', { class: 'status', text: statusText }),
    el('table', { class: 'kv' }, ...kvRows(result)),
    el('h2', { text: 'Batches' }),
    el('table', {}, row(batchHead, 'th'), ...batchRows(result)),
    ...issuesPart(result.issues),
    el('div', { class: 'sign' }, el('div', { text: 'Prepared by / date' }), el('div', { text: 'Approved by / date' })),
    el('div', { class: 'foot', text: FOOTER }),
  );
  return `<!doctype html>\n${doc.documentElement.outerHTML}\n`;
}
