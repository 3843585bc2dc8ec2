// Code tables: transaction, service class, SEC and return / change reason codes.
// Tables have no prototype, so only their own keys are found.
import { engine } from './engine-module.js';

const t = engine.codeTables();
const table = (entries) => Object.freeze(Object.assign(Object.create(null), Object.fromEntries(entries)));

export const TRANSACTION_CODES = table(
  t.transactionCodes.map(({ code, label, account, direction, kind }) => [
    code,
    Object.freeze({ label, account, direction, kind }),
  ]),
);
export const SERVICE_CLASS_CODES = table(t.serviceClassCodes);
export const SEC_CODES = table(t.secCodes);
export const RETURN_REASON_CODES = table(t.returnReasonCodes);
export const SINGLE_ADDENDA_SEC = Object.freeze(new Set(t.singleAddendaSec));
export const DEBIT_ONLY_SEC = Object.freeze(new Set(t.debitOnlySec));
