// The checker through the WebAssembly facades: the shapes the page reads, the samples' stated
// results, UTF-16 positions and robustness against any text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  analyzeAch,
  analyzeAchBytes,
  sourceText,
  splitRecords,
  abaCheckDigit,
  isValidRouting,
  parseYYMMDD,
  formatMoney,
  maskAccount,
} from '../../src/core/ach.js';
import {
  RECORD_LENGTH,
  BLOCKING_FACTOR,
  FILE_HEADER,
  ENTRY_DETAIL_CTX,
  RECORD_NAMES,
  LAYOUTS,
  layoutForLine,
  extract,
  fieldDef,
} from '../../src/core/layouts.js';
import {
  TRANSACTION_CODES,
  SERVICE_CLASS_CODES,
  SEC_CODES,
  RETURN_REASON_CODES,
  SINGLE_ADDENDA_SEC,
  DEBIT_ONLY_SEC,
} from '../../src/core/codes.js';

const sample = (name) => readFileSync(new URL(`../../src/samples/${name}`, import.meta.url), 'utf8');
const BEFORE = new Date(2026, 11, 1, 23, 59); // local calendar date 2026-12-01
const AFTER = new Date(2026, 11, 2, 0, 1);

test('layouts and code tables come through whole', () => {
  assert.equal(RECORD_LENGTH, 94);
  assert.equal(BLOCKING_FACTOR, 10);
  assert.equal(LAYOUTS.length, 9);
  assert.equal(
    LAYOUTS.reduce((n, l) => n + l.length, 0),
    83,
  );
  for (const l of LAYOUTS) {
    let col = 1;
    for (const f of l) {
      assert.equal(f.start, col);
      col = f.end + 1;
    }
    assert.equal(col, 95);
  }
  assert.deepEqual(Object.keys(FILE_HEADER[0]), ['key', 'label', 'start', 'end', 'type']);
  assert.equal(fieldDef(ENTRY_DETAIL_CTX, 'receiverName').label, 'Receiving Company Name');
  assert.equal(fieldDef(FILE_HEADER, 'nope'), null);
  assert.equal(RECORD_NAMES['6'], 'Entry Detail');
  assert.equal(RECORD_NAMES['2'], undefined);

  assert.equal(Object.keys(TRANSACTION_CODES).length, 30);
  assert.deepEqual(Object.keys(TRANSACTION_CODES).slice(0, 3), ['21', '22', '23']);
  assert.equal(TRANSACTION_CODES['21'].label, 'Checking credit \u2013 return / NOC');
  assert.equal(TRANSACTION_CODES['46'].account, 'General Ledger');
  assert.equal(TRANSACTION_CODES['constructor'], undefined);
  assert.equal(TRANSACTION_CODES[' 22'], undefined);
  assert.deepEqual(Object.keys(SERVICE_CLASS_CODES), ['200', '220', '225', '280']);
  assert.equal(Object.keys(SEC_CODES).length, 23);
  assert.equal(SEC_CODES.ppd, undefined);
  const reasons = Object.keys(RETURN_REASON_CODES);
  assert.equal(reasons.length, 83);
  assert.equal(reasons[0], 'R01');
  assert.equal(reasons[82], 'C13');
  assert.equal(RETURN_REASON_CODES.R41, 'Invalid transaction code (ENR)');
  assert.ok(reasons.filter((c) => c.startsWith('C')).every((c) => RETURN_REASON_CODES[c].startsWith('NOC: ')));
  assert.equal(SINGLE_ADDENDA_SEC.size, 9);
  assert.ok(DEBIT_ONLY_SEC.has('TEL') && !DEBIT_ONLY_SEC.has('PPD'));
});

test('layoutForLine and extract', () => {
  const cases = [
    ['6' + ' '.repeat(93), 'CTX', ENTRY_DETAIL_CTX],
    ['6' + ' '.repeat(93), 'ctx', LAYOUTS[2]],
    ['705xx', '', LAYOUTS[4]],
    ['799', '', LAYOUTS[5]],
    ['7 5', '', LAYOUTS[6]],
    ['9'.repeat(94), '', null],
    ['9'.repeat(100), '', null],
    ['9', '', null],
    ['999999' + ' '.repeat(88), '', LAYOUTS[8]],
    ['', '', null],
    [' 1', '', null],
  ];
  for (const [line, sec, want] of cases) assert.equal(layoutForLine(line, sec), want, JSON.stringify(line));
  const x = extract('1012345678', FILE_HEADER);
  assert.equal(x.immediateDestination, '2345678');
  assert.equal(x.referenceCode, '');
});

test('value helpers', () => {
  assert.equal(abaCheckDigit('02100002'), 1);
  assert.equal(isValidRouting('021000021'), true);
  for (const bad of ['021000022', '02100002', ' 021000021', null]) assert.equal(isValidRouting(bad), false);
  assert.equal(parseYYMMDD('240229').toISOString(), '2024-02-29T00:00:00.000Z');
  assert.equal(parseYYMMDD('000101').toISOString(), '2000-01-01T00:00:00.000Z');
  for (const bad of ['230229', '241301', '240001', '240100', '240431', '24010', '24 101'])
    assert.equal(parseYYMMDD(bad), null, bad);
  assert.equal(formatMoney(5), '$0.05');
  assert.equal(formatMoney(123456789012), '$1,234,567,890.12');
  assert.equal(formatMoney(-250), '-$2.50');
  assert.equal(formatMoney(-0.4), '-$0.00');
  assert.equal(formatMoney(NaN), '\u2014');
  assert.equal(formatMoney(undefined), '\u2014');
  assert.equal(maskAccount('123456'), '\u2022\u20223456');
  assert.equal(maskAccount('  1234 '), '1234');
  assert.equal(maskAccount(''), '');
  assert.equal(maskAccount('12345678901234567'), '\u2022'.repeat(8) + '4567');
});

test('the valid sample passes, and warns twice with a later today', () => {
  const a = analyzeAch(sample('valid-payroll.ach'), { today: BEFORE });
  assert.equal(a.lineEnding, 'CRLF');
  assert.equal(a.lineCount, 20);
  assert.equal(a.lines.length, 20);
  assert.equal(a.lines[19], '9'.repeat(94));
  assert.equal(a.paddingLines, 6);
  assert.equal(a.issues.length, 0);
  assert.deepEqual(a.summary, {
    status: 'pass',
    errors: 0,
    warnings: 0,
    infos: 0,
    batchCount: 2,
    entryCount: 7,
    addendaCount: 1,
    creditCount: 6,
    debitCount: 1,
    prenotes: 1,
    totalCreditCents: 2093540,
    totalDebitCents: 1250000,
    netCents: 843540,
  });
  assert.deepEqual(a.computed, {
    batchCount: 2,
    blockCount: 2,
    entryAddendaCount: 8,
    entryHash: 69208138,
    totalDebit: 1250000,
    totalCredit: 2093540,
  });
  const [b1, b2] = a.batches;
  assert.equal(b1.line, 2);
  assert.equal('line' in b1.header, false);
  assert.equal(b1.header.secCode, 'PPD');
  assert.equal(b1.header.raw.companyName, 'ACME WIDGETS INC');
  assert.deepEqual(b1.computed, {
    entryAddendaCount: 5,
    entryHash: 64507177,
    totalDebit: 0,
    totalCredit: 843540,
    entryCount: 5,
  });
  assert.deepEqual(b2.computed, {
    entryAddendaCount: 3,
    entryHash: 4700961,
    totalDebit: 1250000,
    totalCredit: 1250000,
    entryCount: 2,
  });
  assert.equal(b1.effectiveDate.toISOString(), '2026-12-01T00:00:00.000Z');
  assert.equal(b1.control.line, 8);
  assert.equal(b1.entries.length, 5);
  const vendor = b2.entries[0];
  assert.equal(vendor.line, 10);
  assert.equal(vendor.routing, '026009593');
  assert.equal(vendor.amountCents, 1250000);
  assert.equal(vendor.tx.label, 'Checking credit');
  assert.equal(vendor.addenda.length, 1);
  assert.equal(vendor.addenda[0].paymentRelatedInfo, 'INV 20931 NET30 PO 4471');
  assert.equal(vendor.addenda[0].line, 11);
  assert.equal(a.fileHeader.immediateDestination, '021000021');
  assert.equal(a.fileHeader.raw.immediateDestination, ' 021000021');
  assert.equal(a.fileControl.line, 14);

  const later = analyzeAch(sample('valid-payroll.ach'), { today: AFTER });
  assert.equal(later.summary.status, 'warn');
  assert.deepEqual(
    later.issues.map((i) => [i.code, i.line]),
    [
      ['EFFECTIVE_BEFORE_TODAY', 2],
      ['EFFECTIVE_BEFORE_TODAY', 9],
    ],
  );
  assert.deepEqual(later.issues[0], {
    severity: 'warning',
    code: 'EFFECTIVE_BEFORE_TODAY',
    message: 'Effective Entry Date 2026-12-01 is in the past.',
    line: 2,
    start: 70,
    end: 75,
    field: 'Effective Entry Date',
  });
  // Without today the comparison is skipped.
  assert.equal(analyzeAch(sample('valid-payroll.ach')).issues.length, 0);
});

test('the broken sample fails with its issues in order', () => {
  const a = analyzeAch(sample('broken-payroll.ach'), { today: BEFORE });
  assert.equal(a.summary.status, 'fail');
  assert.deepEqual(
    a.issues.map((i) => [i.code, i.line, i.start, i.end]),
    [
      ['LINE_LENGTH', 1, undefined, undefined],
      ['ROUTING_CHECK_DIGIT', 4, 4, 12],
      ['PRENOTE_AMOUNT', 7, 30, 39],
      ['BC_CREDIT', 8, 33, 44],
      ['FC_CREDIT', 14, 44, 55],
      ['LOWERCASE', 6, 55, 76],
    ],
  );
  assert.deepEqual(Object.keys(a.issues[0]), ['severity', 'code', 'message', 'line']);
  assert.equal(a.issues[3].message, 'Total Credit is $8,435.40 but the records add up to $8,437.40.');
  assert.equal(a.summary.totalCreditCents, 2093740);
  assert.equal(a.summary.netCents, 843740);
  const later = analyzeAch(sample('broken-payroll.ach'), { today: AFTER });
  assert.deepEqual(
    later.issues.filter((i) => i.severity === 'warning').map((i) => [i.code, i.line]),
    [
      ['EFFECTIVE_BEFORE_TODAY', 2],
      ['LOWERCASE', 6],
      ['EFFECTIVE_BEFORE_TODAY', 9],
    ],
  );
});

test('absent and not-a-number members', () => {
  const lines = sample('valid-payroll.ach').split('\r\n');
  lines[2] = lines[2].slice(0, 29) + '00002450.7' + lines[2].slice(39); // amount with a point
  lines[1] = lines[1].slice(0, 69) + '261332' + lines[1].slice(75); // invalid effective date
  lines.splice(7, 1); // no Batch Control for the first batch
  const a = analyzeAch(lines.join('\r\n'), { today: BEFORE });
  const b = a.batches[0];
  assert.ok(Number.isNaN(b.entries[0].amountCents));
  assert.equal('effectiveDate' in b, false);
  assert.equal('computed' in b, false);
  assert.equal(b.control, null);
  const none = analyzeAch('');
  assert.equal('computed' in none, false);
  assert.equal(none.fileHeader, null);
  assert.deepEqual(
    none.issues.map((i) => i.code),
    ['EMPTY'],
  );
  assert.deepEqual(Object.keys(none.issues[0]), ['severity', 'code', 'message']);
});

test('UTF-16 positions and lone surrogates cross unchanged', () => {
  const line = '1' + 'A'.repeat(20) + '\u{1F600}' + 'B'.repeat(71) + '\uD800'; // 95 units
  const a = analyzeAch(line + '\n' + 'x\uDC00' + 'y'.repeat(40));
  assert.equal(a.lines[0], line);
  assert.equal(a.lines[0].length, 95);
  assert.equal(a.lines[1], 'x\uDC00' + 'y'.repeat(40));
  const bad = a.issues.filter((i) => i.code === 'BAD_CHAR');
  assert.equal(bad[0].message, 'Invalid character (code 55357) at position 22. Only printable ASCII is allowed.');
  assert.equal(bad[1].message, 'Invalid character (code 56320) at position 2. Only printable ASCII is allowed.');
  const split = splitRecords('\uFEFFab\r\ncd\n\n\n');
  assert.deepEqual(split.lines, ['ab', 'cd']);
  assert.equal(split.lineEnding, 'CRLF');
  assert.deepEqual(
    split.issues.map((i) => [i.code, i.line]),
    [['BOM', 1]],
  );
  // Messages that quote a field carry the field's own units back, surrogates included.
  const fh = '1\uD83D\uDE00' + ' '.repeat(91);
  const b = analyzeAch(fh);
  const pc = b.issues.find((i) => i.code === 'PRIORITY_CODE');
  assert.equal(pc.message, 'Priority Code is "\uD83D\uDE00"; it is normally "01".');
});

test('the lists of an analysis behave as arrays', () => {
  const a = analyzeAch(sample('broken-payroll.ach'), { today: BEFORE });
  for (const list of [a.lines, a.issues, a.batches, a.batches[0].entries]) {
    assert.ok(Array.isArray(list));
    const copy = [...list];
    assert.ok(copy.length > 0 && copy.length === list.length);
    assert.deepEqual(
      list.map((x) => x),
      copy,
    );
    assert.deepEqual(
      Object.keys(list),
      copy.map((_, i) => String(i)),
    );
    assert.equal(Object.getOwnPropertyDescriptor(list, 'length').value, copy.length);
    assert.equal(JSON.stringify(list), JSON.stringify(copy));
    assert.deepEqual(list.slice(-1), [copy.at(-1)]);
    assert.equal(list[copy.length], undefined);
    assert.ok(list.includes(list[copy.length - 1]));
  }
  assert.deepEqual([...a.lines], sample('broken-payroll.ach').split('\r\n').slice(0, a.lines.length));
});

test('long texts reach the engine unit for unit, ASCII or not', () => {
  // Past a few hundred units an ASCII text crosses as bytes and is widened by the engine; any
  // other unit, wherever it sits, sends the whole text across unit by unit.
  const fh = sample('valid-payroll.ach').split('\r\n')[0];
  for (const tail of ['', '\u00e9', '\uD800', '\u{1F600}', '\uFFFD']) {
    const last = '1' + 'Z'.repeat(400) + tail;
    const a = analyzeAch(`${fh}\n${last}`);
    assert.equal(a.fileHeader.immediateOriginName, fh.slice(63, 86).trim());
    const bad = a.issues.find((i) => i.code === 'BAD_CHAR');
    if (tail === '') assert.equal(bad, undefined);
    else
      assert.equal(
        bad.message,
        `Invalid character (code ${tail.charCodeAt(0)}) at position 402. Only printable ASCII is allowed.`,
      );
    const length = a.issues.find((i) => i.code === 'LINE_LENGTH' && i.line === 2);
    assert.match(length.message, new RegExp(`\\b${last.length}\\b`));
  }
});

test("a file's bytes give the analysis of its text as File.text() reads it", () => {
  // ASCII bytes go to the engine as they are; a byte-order mark, other UTF-8 and invalid bytes
  // are decoded first, the mark dropped and invalid bytes replaced.
  const broken = sample('broken-payroll.ach');
  const enc = new TextEncoder();
  const cases = [
    [enc.encode(broken), broken],
    [new Uint8Array([0xef, 0xbb, 0xbf, ...enc.encode(broken)]), broken],
    [enc.encode(broken.replace('ACME', '\u00c9CME')), broken.replace('ACME', '\u00c9CME')],
    [
      new Uint8Array([...enc.encode(broken.slice(0, 100)), 0xff, ...enc.encode(broken.slice(100))]),
      broken.slice(0, 100) + '\ufffd' + broken.slice(100),
    ],
    [new Uint8Array(0), ''],
  ];
  for (const [bytes, text] of cases) {
    const fromBytes = analyzeAchBytes(bytes);
    const fromText = analyzeAch(text);
    // Lines first: until the whole text is asked for, a line is decoded from its own bytes.
    assert.deepEqual([...fromBytes.lines], [...fromText.lines]);
    assert.equal(sourceText(fromBytes), text);
    assert.deepEqual(fromBytes.summary, fromText.summary);
    assert.deepEqual([...fromBytes.issues], [...fromText.issues]);
  }
});

test('analyzeAch never throws, whatever the input', () => {
  const inputs = [
    '',
    '\n\n\n',
    '\r',
    '\0'.repeat(300),
    '\uD800'.repeat(200),
    'x'.repeat(1 << 20),
    '9'.repeat(94) + '\n' + '1',
    '5\n6\n7\n8\n9\n',
    '6\n705\n799\n',
    null,
    undefined,
    42,
  ];
  for (const input of inputs) {
    const a = analyzeAch(input, { today: new Date(NaN) });
    assert.ok(['pass', 'warn', 'fail'].includes(a.summary.status));
    for (const i of a.issues) assert.equal(typeof i.message, 'string');
  }
  const big = analyzeAch('x'.repeat(1 << 20));
  assert.equal(big.lineEnding, 'none');
  assert.equal(big.lineCount, Math.ceil((1 << 20) / 94));
});

test('CSV exports through the facade', async () => {
  const { entriesToCsv, issuesToCsv } = await import('../../src/core/ach.js');
  const broken = analyzeAch(sample('broken-payroll.ach'), { today: BEFORE });
  const issues = issuesToCsv(broken);
  assert.ok(issues.startsWith('Severity,Line,Field,Positions,Code,Message\r\nerror,1,,,LINE_LENGTH,'));
  assert.ok(
    issues.includes(
      'error,8,Total Credit Entry Dollar Amount,33-44,BC_CREDIT,"Total Credit is $8,435.40 but the records add up to $8,437.40."\r\n',
    ),
  );
  const valid = analyzeAch(sample('valid-payroll.ach'));
  const masked = entriesToCsv(valid, { maskAccounts: true }).split('\r\n');
  assert.equal(masked.length, 9); // eight rows and the empty tail after the last CR LF
  assert.equal(
    masked[6],
    '0000002,ACME WIDGETS INC,CCD,2026-12-01,10,22,Checking credit,credit,026009593,\u2022\u2022\u2022\u2022\u2022\u20220011,12500.00,NORTHWIND SUPPLY CO,INV-20931,021000020000006,INV 20931 NET30 PO 4471',
  );
  assert.ok(entriesToCsv(valid).includes(',7788990011,'));
  // A lone surrogate in a name survives the round trip out of the engine.
  const lines = sample('valid-payroll.ach').split('\r\n');
  lines[2] = lines[2].slice(0, 54) + '\uD800' + lines[2].slice(55);
  assert.ok(entriesToCsv(analyzeAch(lines.join('\r\n'))).includes('\uD800OHN A SMITH'));
});

test('lists stay usable after their analysis object is dropped', async () => {
  const v8 = await import('node:v8');
  const vm = await import('node:vm');
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const keep = (() => {
    const a = analyzeAch(sample('valid-payroll.ach'));
    return { lines: a.lines, issues: a.issues };
  })();
  for (let i = 0; i < 5; i++) {
    gc();
    await new Promise((r) => setTimeout(r, 20));
  }
  assert.equal(keep.lines[19], '9'.repeat(94));
  assert.equal(keep.lines[0].slice(0, 3), '101');
});
