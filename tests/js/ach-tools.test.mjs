// The file tools through the WebAssembly facade: the shapes the page reads, the samples' stated
// results, the page's clock, and the same answers as the native engine for the main paths.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  toAsciiSafe,
  autoFixAch,
  parseCsv,
  csvToAch,
  buildPrenoteBatch,
  BANK_PRESETS,
  SAMPLE_CSV,
  parseValidDollarInput,
  resolveTxCode,
} from '../../src/core/ach-tools.js';
import { analyzeAch } from '../../src/core/ach.js';

const sample = (name) => readFileSync(new URL(`../../src/samples/${name}`, import.meta.url), 'utf8');
const NOW = new Date(2026, 10, 27, 9, 15); // local 2026-11-27 09:15
const PAYEE_MAP = { nameCol: 0, routingCol: 1, accountCol: 2, amountCol: 3, typeCol: 4, idCol: 5, addendaCol: 6 };
const CONFIG = {
  destRouting: '021000021',
  destName: 'JPMorgan Chase',
  originId: '1234567890',
  originName: 'Acme Widgets Inc',
  companyName: 'Acme Widgets Inc',
  companyId: '1234567890',
  secCode: 'PPD',
  entryDesc: 'Payroll',
  effectiveDate: '2026-12-01',
  balancedOffset: false,
  offsetRouting: '',
  offsetAccount: '',
};

test('toAsciiSafe folds any value to printable ASCII', () => {
  assert.equal(toAsciiSafe(null), '');
  assert.equal(toAsciiSafe(undefined), '');
  assert.equal(toAsciiSafe(12.5), '12.5');
  assert.equal(toAsciiSafe('Jos\u00e9 Stra\u00dfe \ufb01 \u1e9e'), 'Jose Strasse fi SS');
  // One space per UTF-16 unit: tab, CR, LF, U+FFFD, a lone surrogate, and two for an emoji.
  assert.equal(toAsciiSafe('a\tb\r\n\ufffd\ud800\u{1F600}'), 'a b' + ' '.repeat(6));
});

test('autoFixAch: the broken sample gets its four fixes, and a repaired text stays', () => {
  const broken = sample('broken-payroll.ach');
  const r = autoFixAch(broken);
  assert.deepEqual(Object.keys(r), ['text', 'fixes', 'changed']);
  assert.deepEqual(r.fixes, [
    'Padded/trimmed 1 record(s) to 94 characters',
    'Uppercased alphanumeric text in 1 record(s)',
    'Recalculated 1 Batch Control record(s)',
    'Recalculated File Control totals and block count',
  ]);
  assert.equal(r.changed, true);
  const again = autoFixAch(r.text);
  assert.deepEqual(again, { text: r.text, fixes: [], changed: false });
  const valid = sample('valid-payroll.ach');
  assert.deepEqual(autoFixAch(valid), { text: valid, fixes: [], changed: false });
  assert.deepEqual(autoFixAch('\ufeff'), { text: '\ufeff', fixes: [], changed: false });
  const lf = autoFixAch(valid.replaceAll('\r\n', '\n'));
  assert.equal(lf.text, valid);
  assert.deepEqual(lf.fixes, ['Normalized line endings to CRLF']);
});

test('parseCsv and the sample list', () => {
  assert.equal(SAMPLE_CSV.split('\n').length, 6);
  assert.ok(!SAMPLE_CSV.endsWith('\n'));
  const t = parseCsv(SAMPLE_CSV);
  assert.deepEqual(Object.keys(t), ['headers', 'rows']);
  assert.deepEqual(t.headers, ['Name', 'Routing', 'Account', 'Amount', 'Type', 'ID', 'Addenda']);
  assert.equal(t.rows.length, 5);
  assert.ok(t.rows.every((r) => r.length === 7));
  assert.deepEqual(t.rows[4].slice(1), [
    '026009593',
    '7788990011',
    '1250.00',
    'credit',
    'INV-20931',
    'INV 20931 NET30',
  ]);
  assert.deepEqual(parseCsv('\ufeff a ,"b, ""c""\n d "\r\n\r\n,\n1,2'), {
    headers: ['a', 'b, "c"\n d'],
    rows: [['1', '2']],
  });
  assert.deepEqual(parseCsv(''), { headers: [], rows: [] });
  assert.deepEqual(parseCsv(null), { headers: [], rows: [] });
});

test('BANK_PRESETS in the screens\u2019 order', () => {
  assert.deepEqual(Object.keys(BANK_PRESETS), ['standard', 'chase_balanced', 'wells_balanced', 'bofa']);
  assert.deepEqual(BANK_PRESETS.wells_balanced, {
    label: 'Wells Fargo (Balanced Offset)',
    destRouting: '121000248',
    destName: 'WELLS FARGO BANK',
    balancedOffset: true,
  });
});

test('csvToAch: the sample list makes a ten-record file that passes and needs no repair', () => {
  const r = csvToAch(parseCsv(SAMPLE_CSV).rows, PAYEE_MAP, CONFIG, NOW);
  assert.deepEqual(Object.keys(r), [
    'text',
    'errors',
    'entryCount',
    'totalCreditCents',
    'totalDebitCents',
    'summaryLabel',
  ]);
  assert.deepEqual(r.errors, []);
  assert.equal(r.entryCount, 5);
  assert.equal(r.totalCreditCents, 880895);
  assert.equal(r.summaryLabel, '5 entries \u00b7 CR $8,808.95 \u00b7 DR $0.00');
  const lines = r.text.split('\r\n');
  assert.equal(lines.pop(), '');
  assert.equal(lines.length, 10);
  assert.equal(lines[0].slice(23, 33), '2611270915');
  const a = analyzeAch(r.text, { today: NOW });
  assert.equal(a.summary.status, 'pass');
  assert.equal(a.issues.length, 0);
  assert.deepEqual(autoFixAch(r.text), { text: r.text, fixes: [], changed: false });
});

test('csvToAch: failures come back as messages with no text and no label', () => {
  const r = csvToAch([['', 'x', '', '12,50', 'wire']], PAYEE_MAP, { ...CONFIG, effectiveDate: '2026-02-30' }, NOW);
  assert.equal(r.text, '');
  assert.equal('summaryLabel' in r, false);
  assert.deepEqual(r.errors, [
    'Effective date must be YYMMDD or YYYY-MM-DD.',
    'CSV row 2: Receiver Name is blank.',
    'CSV row 2: Invalid routing number "x".',
    'CSV row 2: Account number is blank.',
    'CSV row 2: Invalid amount "12,50".',
    'CSV row 2: Unrecognized transaction type "wire".',
  ]);
  assert.equal(r.entryCount, 1);
  assert.deepEqual(
    csvToAch(null, null, null, NOW).errors[0],
    'Destination bank routing number must be a valid 9-digit ABA routing number.',
  );
});

test('csvToAch writes the page\u2019s local date and time when not given one', () => {
  const before = new Date();
  const r = csvToAch(
    [['A', '021000021', '1', '1.00']],
    { ...PAYEE_MAP, typeCol: -1, idCol: -1, addendaCol: -1 },
    CONFIG,
  );
  const after = new Date();
  const stamp = (d) =>
    [d.getFullYear() % 100, d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes()]
      .map((n) => String(n).padStart(2, '0'))
      .join('');
  assert.ok([stamp(before), stamp(after)].includes(r.text.slice(23, 33)));
});

test('parseValidDollarInput: the engine\u2019s amount grammar, two decimals, never exponent form', () => {
  const cases = [
    ['1250', '1250.00'],
    ['$1,250.5', '1250.50'],
    ['007', '7.00'],
    ['\u00a012.5\t', '12.50'],
    ['99,999,999.99', '99999999.99'],
    [12.5, '12.50'],
    ['1,25', null],
    ['1.', null],
    ['.5', null],
    ['1.234', null],
    ['-5', null],
    ['-0', null],
    ['100000000', null],
    ['1000000000000000000000', null],
    ['1e21', null],
    ['\uff11', null],
    ['', null],
    [null, null],
    [undefined, null],
  ];
  for (const [raw, want] of cases) assert.equal(parseValidDollarInput(raw), want, String(raw));
});

test('resolveTxCode: the code the generator writes for a type text', () => {
  const cases = [
    ['', '22'],
    [null, '22'],
    ['credit', '22'],
    ['DR', '27'],
    [' Cr ', '22'],
    ['47', '47'],
    ['29', '29'],
    ['savings debit prenote', '38'],
    ['transfer', null],
    ['dr.', null],
  ];
  for (const [type, want] of cases) assert.equal(resolveTxCode(type), want, String(type));
  // What the generator does with the same texts.
  const rows = cases
    .filter(([, c]) => c && !['29', '38'].includes(c))
    .map(([type], i) => ['PAYEE', '021000021', String(i + 1), '1.00', type ?? '', '', '']);
  const lines = csvToAch(rows, PAYEE_MAP, CONFIG, NOW)
    .text.split('\r\n')
    .filter((l) => l[0] === '6');
  assert.deepEqual(
    lines.map((l) => l.slice(1, 3)),
    ['22', '22', '22', '27', '22', '47'],
  );
});

test('buildPrenoteBatch: $0.00 prenotes of the same account and direction', () => {
  const rows = ['credit', 'savings credit', 'debit', 'savings debit', '32', '37'].map((type) => [
    'A',
    '021000021',
    '1',
    '99.00',
    type,
    'X',
  ]);
  const r = buildPrenoteBatch(rows, { ...CONFIG, balancedOffset: true, offsetAccount: '1' }, NOW);
  assert.deepEqual(r.errors, []);
  const lines = r.text.split('\r\n');
  assert.deepEqual(
    lines.slice(2, 8).map((l) => l.slice(1, 3)),
    ['23', '33', '28', '38', '33', '38'],
  );
  assert.equal(lines[1].slice(53, 63), 'PRENOTE   ');
  assert.equal(r.totalCreditCents + r.totalDebitCents, 0);
});
