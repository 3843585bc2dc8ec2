// Editing, merge, reversal and pain.001 through the WebAssembly facade: the result shapes the
// page reads, refusals that hand back the very input, and texts that survive the crossing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { analyzeAch } from '../../src/core/ach.js';
import {
  updateAchEntry,
  addAchEntry,
  deleteAchEntry,
  updateAchRawLine,
  mergeAchFiles,
  reverseAchFile,
  REVERSAL_TX_MAP,
  pain001ToAch,
  achToPain001,
  pain001Export,
} from '../../src/core/ach-tools.js';

const sample = (name) => readFileSync(new URL(`../../src/samples/${name}`, import.meta.url), 'utf8');
const VALID = sample('valid-payroll.ach');
const TODAY = new Date(2026, 10, 30, 12, 0);
const lineOf = (text, n) => text.split('\r\n')[n - 1];

// Control records and padding agree with the records: the checker finds no total or structure
// issue, and the text has the writers' shape.
function assertWellFormed(text) {
  assert.ok(text.endsWith('\r\n'));
  const lines = text.slice(0, -2).split('\r\n');
  assert.equal(lines.length % 10, 0);
  assert.ok(lines.every((l) => l.length === 94));
  const bad = [...analyzeAch(text, { today: TODAY }).issues].filter((i) =>
    /^(BC_|FC_|NOT_BLOCKED|EXTRA_PADDING|MISSING_BATCH_CONTROL|LINE_LENGTH)/.test(i.code),
  );
  assert.deepEqual(bad, []);
}

test('entry edits return { text } on success and { text: input, error } on a refusal', () => {
  const up = updateAchEntry(VALID, 3, { amountCents: 100, receiverName: 'Zoë Müller' });
  assert.deepEqual(Object.keys(up), ['text']);
  assert.equal(lineOf(up.text, 3).slice(29, 39), '0000000100');
  assert.equal(lineOf(up.text, 3).slice(54, 76).trimEnd(), 'ZOE MULLER');
  assertWellFormed(up.text);

  const input = '\uFEFF' + VALID.replaceAll('\r\n', '\n');
  const refusals = [
    [() => updateAchEntry(input, 2, { amountCents: 1 }), 'Target line is not an Entry Detail record.'],
    [() => updateAchEntry(input, 3.5, { amountCents: 1 }), 'Target line is not an Entry Detail record.'],
    [() => updateAchEntry(input, 3, { amountCents: '12' }), 'Amount must be zero or positive.'],
    [() => updateAchEntry(input, 3, { amountCents: Infinity }), 'Amount must be zero or positive.'],
    [
      () => updateAchEntry(input, 3, { amountCents: 1e10 }),
      'Amount is too large for the 10-digit amount field (at most $99,999,999.99).',
    ],
    [() => updateAchEntry(input, 3, { routing: '111000615' }), 'Routing number "111000615" fails the ABA check digit.'],
    [
      () =>
        addAchEntry(input, {
          transactionCode: '22',
          routing: '021000021',
          account: '1',
          amountCents: 1,
          receiverName: ' ',
        }),
      'Receiver name cannot be blank.',
    ],
    [
      () =>
        addAchEntry(
          input,
          { transactionCode: '22', routing: '021000021', account: '1', amountCents: 1, receiverName: 'X' },
          3,
        ),
      'Could not find a valid batch (5/8 records) to add the entry to.',
    ],
    [() => updateAchRawLine(input, 21, []), 'Line 21 does not exist.'],
  ];
  for (const [run, message] of refusals) {
    const r = run();
    assert.deepEqual(r, { text: input, error: message });
  }
});

test('add, raw patch and delete keep the controls right', () => {
  const added = addAchEntry(VALID, {
    transactionCode: '32',
    routing: '021000021',
    account: '42',
    amountCents: 2500,
    receiverName: 'New Payee',
  });
  assert.deepEqual(Object.keys(added), ['text']);
  assert.equal(
    lineOf(added.text, 8),
    '632021000021' +
      '42'.padEnd(17) +
      '0000002500' +
      ' '.repeat(15) +
      'NEW PAYEE'.padEnd(22) +
      '  0' +
      '02100002' +
      '0000008',
  );
  assertWellFormed(added.text);

  const broken = sample('broken-payroll.ach');
  const fixed = updateAchRawLine(broken, 4, [{ start: 12, end: 12, value: '4', padChar: '0', align: 'right' }]);
  assert.equal(lineOf(fixed.text, 4).slice(3, 12), '111000614');
  assertWellFormed(fixed.text);

  const del = deleteAchEntry(VALID, 10);
  assert.deepEqual(Object.keys(del), ['text']);
  assert.equal(del.text.split('\r\n').filter((l) => l.startsWith('7')).length, 0);
  assertWellFormed(del.text);
  assert.deepEqual(deleteAchEntry(VALID, 2), { text: VALID });
});

test('merge numbers the batches; reversal flips the mapped codes', () => {
  const m = mergeAchFiles([VALID, VALID]);
  assert.deepEqual(Object.keys(m), ['text', 'batchCount', 'errors']);
  assert.equal(m.batchCount, 4);
  assert.deepEqual(m.errors, []);
  const a = analyzeAch(m.text, { today: TODAY });
  assert.deepEqual(
    [...a.batches].map((b) => b.header.batchNumber),
    ['0000001', '0000002', '0000003', '0000004'],
  );
  assertWellFormed(m.text);
  assert.deepEqual(mergeAchFiles([VALID]), {
    text: '',
    batchCount: 0,
    errors: ['Select at least 2 ACH files to merge.'],
  });
  assert.deepEqual(mergeAchFiles('not a list').errors, ['Select at least 2 ACH files to merge.']);

  const r = reverseAchFile(VALID);
  assert.deepEqual(Object.keys(r), ['text', 'flippedCount']);
  assert.equal(r.flippedCount, 7);
  assert.equal(lineOf(r.text, 2).slice(1, 4), '225');
  assert.equal(lineOf(r.text, 2).slice(53, 63), 'REVERSAL  ');
  assertWellFormed(r.text);
  assert.equal(REVERSAL_TX_MAP['22'], '27');
  assert.equal(REVERSAL_TX_MAP['55'], '52');
  assert.equal(REVERSAL_TX_MAP['21'], undefined);
  assert.ok(Object.isFrozen(REVERSAL_TX_MAP));
});

test('pain.001 import and export: shapes, messages and a round trip of the credits', () => {
  const bad = pain001ToAch(undefined);
  assert.deepEqual(bad, {
    text: '',
    errors: ['Not a valid ISO 20022 pain.001 XML document (missing CstmrCdtTrfInitn).'],
    warnings: [],
    meta: { batches: 0, entries: 0 },
  });

  const xml = achToPain001(
    analyzeAch(VALID, { today: TODAY }),
    { maskAccounts: false, fileName: 'payroll.ach' },
    new Date(Date.UTC(2026, 10, 30, 8, 7, 6)),
  );
  assert.equal(typeof xml, 'string');
  assert.match(
    xml,
    /<MsgId>payroll<\/MsgId>\n {12}<CreDtTm>2026-11-30T08:07:06Z<\/CreDtTm>\n {12}<NbOfTxs>6<\/NbOfTxs>\n {12}<CtrlSum>20935.40<\/CtrlSum>/,
  );
  assert.ok(!xml.includes('OFFSET'), 'the offset debit is not a credit transfer');
  // The same document with its counts: six credits written, the one debit left out.
  const counted = pain001Export(
    analyzeAch(VALID, { today: TODAY }),
    { fileName: 'payroll.ach' },
    new Date(Date.UTC(2026, 10, 30, 8, 7, 6)),
  );
  assert.deepEqual([counted.text === xml, counted.transfers, counted.debitsLeftOut], [true, 6, 1]);

  const back = pain001ToAch(xml, new Date(2026, 10, 30, 9, 0));
  assert.deepEqual(Object.keys(back), ['text', 'errors', 'warnings', 'meta']);
  assert.deepEqual(back.errors, []);
  assert.deepEqual(back.meta, { batches: 2, entries: 6 });
  // Every transfer comes back as a live credit of its account type (a prenote as a $0.00 credit).
  const credits = (text) =>
    [...analyzeAch(text, { today: TODAY }).batches].flatMap((b) =>
      [...b.entries]
        .filter((e) => e.tx && e.tx.direction === 'credit')
        .map((e) => [
          e.tx.account,
          e.routing,
          e.dfiAccountNumber,
          e.amountCents,
          e.receiverName,
          e.identificationNumber,
        ]),
    );
  assert.deepEqual(credits(back.text), credits(VALID));
  assert.equal(analyzeAch(back.text, { today: TODAY }).summary.errors, 0);
});

test('a text the engine hands back unchanged keeps every unit, however it crosses', () => {
  // Out of the engine a text travels as UTF-8 bytes unless it holds an unpaired surrogate; a
  // leading U+FEFF is text, not a byte order mark to drop.
  const cases = [
    '',
    'Z'.repeat(500),
    '\uFEFF' + 'Z\u00e9'.repeat(300),
    '\uFEFF\u{1F600}' + VALID,
    'Z'.repeat(300) + '\uDC00',
    '\uD800' + 'Z'.repeat(300),
  ];
  for (const text of cases) {
    assert.equal(deleteAchEntry(text, 1).text, text, JSON.stringify(text.slice(0, 4)));
  }
});

test('texts with lone surrogates and long texts cross unharmed', () => {
  const name = 'A\uD800B\u00c9\u{1F600}';
  const xml = achToPain001(analyzeAch(VALID.replace('JOHN A SMITH', name.padEnd(12)), { today: TODAY }), {});
  assert.ok(xml.includes('<Nm>A B\u00c9\u{1F600}</Nm>'), 'an unpaired surrogate never reaches the XML');
  // An edit changes its own record only: other records keep every unit, non-ASCII ones included.
  const accented = VALID.replace('MARIA GARCIA', 'MAR\u00cdA GARC\uD801A');
  const up = updateAchEntry(accented, 3, { amountCents: 1 });
  assert.equal(lineOf(up.text, 4), lineOf(accented, 4));
  const many = Array.from({ length: 4 }, () => VALID);
  const m = mergeAchFiles(many);
  assert.equal(m.batchCount, 8);
  assert.equal(m.text.length % 96, 0);
});
