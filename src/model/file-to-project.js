// A loaded ACH file turned into a wizard project: purpose, company, bank and effective date from
// the file's headers, one recipient per entry. The analysis is only read.

const COLLECTION_CODES = new Set([27, 28, 37, 38]);
const FALLBACK_ROUTING = '021000021';
const FALLBACK_COMPANY = 'ACME WIDGETS INC';
const FALLBACK_COMPANY_ID = '1234567890';
const FALLBACK_BANK = 'JPMORGAN CHASE';
const ROUTING_DIGITS = 9;

const text = (value) => (typeof value === 'string' ? value.trim() : '');

// Collections when any entry debits (by code) or the description says so; vendor payments for
// CCD batches and purchase or bill descriptions; payroll otherwise.
function purposeOf(batches, header) {
  const description = text(header?.companyEntryDescription).toUpperCase();
  for (const batch of batches) {
    for (const entry of batch.entries) {
      if (COLLECTION_CODES.has(Number(text(entry.raw?.transactionCode)))) return 'collect';
    }
  }
  if (description.includes('COLLECT')) return 'collect';
  if (text(header?.secCode).toUpperCase() === 'CCD' || description.includes('PURCH') || description.includes('BILL')) {
    return 'vendor';
  }
  return 'payroll';
}

// YYMMDD as 20YY-MM-DD (no calendar check); anything else is today's UTC date.
function effectiveDateOf(header, now) {
  const yymmdd = text(header?.effectiveEntryDate);
  const m = /^([0-9]{2})([0-9]{2})([0-9]{2})$/.exec(yymmdd);
  if (m) return `20${m[1]}-${m[2]}-${m[3]}`;
  return now.toISOString().split('T')[0];
}

// The memo: the texts of the entry's payment-related addenda, in order, joined by one space.
function memoOf(entry) {
  const texts = [];
  for (const addenda of entry.addenda) {
    const info = text(addenda.paymentRelatedInfo);
    if (info) texts.push(info);
  }
  return texts.join(' ').trim();
}

function recipientOf(entry) {
  const cents = entry.amountCents;
  return {
    name: text(entry.receiverName),
    routing: entry.routing ?? '',
    account: text(entry.dfiAccountNumber),
    amount: Number.isFinite(cents) ? (cents / 100).toFixed(2) : '0.00',
    type: text(entry.raw?.transactionCode) || '22',
    id: text(entry.identificationNumber),
    addenda: memoOf(entry),
  };
}

// The name less its last extension ("a.b.ach" gives "a.b"; a name ending in "." keeps it).
function baseName(fileName) {
  return fileName.replace(/\.[^.]+$/, '');
}

// `base` is the new project to fill (a default project with its own id); answers it with the
// file's values in place.
export function projectFromAnalysis(analysis, fileName, base, now = new Date()) {
  const fileHeader = analysis.fileHeader ?? {};
  const batches = analysis.batches;
  const header = batches.length > 0 ? batches[0].header : {};
  const routing = text(fileHeader.immediateDestination)
    .replace(/[^0-9]/g, '')
    .slice(0, ROUTING_DIGITS);
  const recipients = [];
  for (const batch of batches) for (const entry of batch.entries) recipients.push(recipientOf(entry));
  return {
    ...base,
    step: 2,
    projectName: fileName ? baseName(fileName) : base.projectName,
    purpose: purposeOf(batches, header),
    companyName: text(header.companyName) || FALLBACK_COMPANY,
    companyId: text(header.companyIdentification) || text(fileHeader.immediateOrigin) || FALLBACK_COMPANY_ID,
    destRouting: routing || FALLBACK_ROUTING,
    destName: text(fileHeader.immediateDestinationName) || FALLBACK_BANK,
    effDate: effectiveDateOf(header, now),
    recipients,
    updatedAt: now.toISOString(),
  };
}
