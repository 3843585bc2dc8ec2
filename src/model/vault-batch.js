// Files built from the vault's selected payees under the CSV → ACH screen's settings: the payment
// batch, the $0.00 prenote batch, and the run bar's counts. The engine generates both files and
// decides every rule (amounts, routing numbers, transaction codes); this only lays out the rows.
import { csvToAch, buildPrenoteBatch, parseValidDollarInput, resolveTxCode } from '../core/ach-tools.js';
import { analyzeAch } from '../core/ach.js';
import { TRANSACTION_CODES } from '../core/codes.js';

// A payee as the generator's row: name, routing, account, amount, type, id, addenda.
const PAYEE_MAP = { nameCol: 0, routingCol: 1, accountCol: 2, amountCol: 3, typeCol: 4, idCol: 5, addendaCol: 6 };
const text = (value) => (value === undefined || value === null ? '' : String(value));

function payeeRow(p, amount = p.amount, addenda = p.addenda) {
  return [
    text(p.name),
    text(p.routing),
    text(p.account),
    text(amount),
    text(p.type),
    text(p.receiverId),
    text(addenda),
  ];
}

// The batch of the payees (null for none), as the settings stand, untrimmed.
export function buildPayeeBatch(payees, settings, now) {
  if (payees.length === 0) return null;
  return csvToAch(
    payees.map((p) => payeeRow(p)),
    PAYEE_MAP,
    settings,
    now,
  );
}

// Every payee as a $0.00 prenote without addenda; the entry description and the offset settings
// play no part (null for no payees).
export function buildPayeePrenote(payees, settings, now) {
  if (payees.length === 0) return null;
  const rows = payees.map((p) => payeeRow(p, '0.00', ''));
  return buildPrenoteBatch(
    rows,
    { ...settings, entryDesc: '', balancedOffset: false, offsetRouting: '', offsetAccount: '' },
    now,
  );
}

export const isReady = (batch) => Boolean(batch && batch.errors.length === 0 && batch.text);

function tally(counts, tx, cents) {
  if (tx?.kind === 'prenote') counts.prenotes += 1;
  else if (tx?.direction === 'debit') {
    counts.debits += 1;
    counts.debitCents += cents;
  } else {
    counts.credits += 1;
    counts.creditCents += cents;
  }
}

// The two-decimal text of a valid amount in cents; anything the engine refuses counts 0.
function cents(amount) {
  const dollars = parseValidDollarInput(text(amount));
  return dollars === null ? 0 : Number(dollars.replace('.', ''));
}

// The run bar: { batch, ready, debits, debitCents, credits, creditCents, prenotes, total }. A
// ready batch is counted from the entries it wrote (a balancing offset included); otherwise
// each payee by the code its type would get (a refused type as the credit the generator
// defaults to) and its amount as the engine reads it.
export function runSummary(payees, settings, now) {
  const counts = { debits: 0, debitCents: 0, credits: 0, creditCents: 0, prenotes: 0 };
  const batch = buildPayeeBatch(payees, settings, now);
  const ready = isReady(batch);
  if (ready) {
    for (const b of analyzeAch(batch.text).batches) for (const e of b.entries) tally(counts, e.tx, e.amountCents);
  } else {
    for (const p of payees) {
      const tx = TRANSACTION_CODES[resolveTxCode(text(p.type)) ?? '22'];
      tally(counts, tx, tx?.kind === 'prenote' ? 0 : cents(p.amount));
    }
  }
  return { batch, ready, ...counts, total: batch ? batch.entryCount : 0 };
}
