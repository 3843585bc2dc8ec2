// The standalone HTML audit report of the loaded file: one self-contained page, no scripts and
// no outside resources. It never holds entries (no accounts, routing numbers, names, amounts),
// nor issue codes or columns.
import { formatMoney } from '../core/ach.js';
import { esc, fmtDate } from './shell.js';
import { state } from './state.js';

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
  fail: (s) => [`FAILED: ${s.errors.toLocaleString()} error${s.errors === 1 ? '' : 's'}`, '#d92d20'],
  warn: (s) => [`PASSED WITH ${s.warnings.toLocaleString()} WARNING${s.warnings === 1 ? '' : 'S'}`, '#b54708'],
  pass: () => ['PASSED', '#067647'],
};

const row = (cells, tag = 'td') => `<tr>${cells.map(([html, cls]) => `<${tag}${cls ? ` class="${cls}"` : ''}>${html}</${tag}>`).join('')}</tr>`;
const cellsOf = (...values) => values.map((v) => [v]);

function kvRows(result) {
  const h = result.fileHeader ?? {};
  const s = result.summary;
  const field = (key) => h[key] ?? '';
  const hash = result.computed ? String(result.computed.entryHash).padStart(10, '0') : '—';
  return [
    ['Destination', esc(`${field('immediateDestinationName')} (${field('immediateDestination')})`)],
    ['Origin', esc(`${field('immediateOriginName')} (${field('immediateOrigin')})`)],
    [
      'File creation',
      esc(`${fmtDate(field('fileCreationDate'))} ${field('fileCreationTime')} · modifier ${field('fileIdModifier')}`),
    ],
    ['Batches / entries / addenda', `${s.batchCount} / ${s.entryCount} / ${s.addendaCount}`],
    ['Total credits', `${formatMoney(s.totalCreditCents)} (${s.creditCount})`],
    ['Total debits', `${formatMoney(s.totalDebitCents)} (${s.debitCount})`],
    ['Entry hash (computed)', hash],
  ]
    .map(([label, value]) => row(cellsOf(label, value)))
    .join('');
}

function batchRows(result) {
  const rows = [];
  for (const batch of result.batches) {
    const h = batch.header;
    const totals = batch.computed;
    rows.push(
      row([
        [esc(h.batchNumber)],
        [esc(h.companyName)],
        [esc(h.secCode)],
        [esc(h.companyEntryDescription)],
        [esc(fmtDate(h.effectiveEntryDate))],
        [String(batch.entries.length), 'n'],
        [totals ? formatMoney(totals.totalCredit) : '—', 'n'],
        [totals ? formatMoney(totals.totalDebit) : '—', 'n'],
      ]),
    );
  }
  return rows.join('');
}

function issuesPart(issues) {
  const heading = `<h2>Issues (${issues.length})</h2>`;
  if (issues.length === 0) return `${heading}<p>No issues found.</p>`;
  const rows = [];
  for (let i = 0; i < issues.length; i++) {
    const issue = issues[i];
    rows.push(row(cellsOf(esc(issue.severity), issue.line ?? '', esc(issue.field ?? ''), esc(issue.message))));
  }
  return `${heading}<table>${row(cellsOf('Severity', 'Line', 'Field', 'Message'), 'th')}${rows.join('')}</table>`;
}

export function buildReport(result = state.result, fileName = state.fileName, now = new Date()) {
  const [statusText, colour] = STATUS[result.summary.status](result.summary);
  const batchHead = row(
    [['#'], ['Company'], ['SEC'], ['Description'], ['Effective'], ['Entries', 'n'], ['Credits', 'n'], ['Debits', 'n']],
    'th',
  );
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>ACH Quorvelle report – ${esc(fileName)}</title>
<style>:root { --status: ${colour}; }${STYLE}</style>
</head>
<body>
<h1>ACH Quorvelle Report</h1>
<div style="color: #667085">${esc(fileName)} · generated ${esc(now.toLocaleString())}</div>
<div class="status">${esc(statusText)}</div>
<table class="kv">${kvRows(result)}</table>
<h2>Batches</h2>
<table>${batchHead}${batchRows(result)}</table>
${issuesPart(result.issues)}
<div class="sign"><div>Prepared by / date</div><div>Approved by / date</div></div>
<div class="foot">${esc(FOOTER)}</div>
</body>
</html>
`;
}
