// A loaded file turned into a wizard project, on the two samples and on small changes to them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { analyzeAch } from '../../src/core/ach.js';
import { projectFromAnalysis } from '../../src/model/file-to-project.js';

const sample = (name) => readFileSync(new URL(`../../src/samples/${name}`, import.meta.url), 'utf8');
const BASE = {
  id: 'proj_1_3',
  step: 1,
  projectName: 'payroll-batch-3',
  purpose: 'payroll',
  preset: 'standard',
  companyName: 'ACME WIDGETS INC',
  companyId: '1234567890',
  destRouting: '021000021',
  destName: 'JPMORGAN CHASE',
  effDate: '2030-01-01',
  balanced: false,
  offsetRouting: '021000021',
  offsetAccount: '',
  recipients: [],
  filePath: null,
  updatedAt: '2030-01-01T00:00:00.000Z',
};
const NOW = new Date('2027-03-04T23:30:00Z');

// The valid sample's lines with some replaced: { index: line } or (lines) => lines.
function variant(edit) {
  const lines = sample('valid-payroll.ach').split('\r\n');
  return (typeof edit === 'function' ? edit(lines) : Object.assign(lines, edit)).join('\r\n');
}
const put = (line, col, text) => line.slice(0, col - 1) + text + line.slice(col - 1 + text.length);
const convert = (text, name = 'x.ach') => projectFromAnalysis(analyzeAch(text), name, BASE, NOW);

test('the valid sample becomes a collection project of all eight entries', () => {
  const p = convert(sample('valid-payroll.ach'), 'valid-payroll.ach');
  assert.equal(p.id, BASE.id);
  assert.deepEqual(
    [
      p.step,
      p.projectName,
      p.purpose,
      p.companyName,
      p.companyId,
      p.destRouting,
      p.destName,
      p.effDate,
      p.preset,
      p.balanced,
      p.filePath,
    ],
    [
      2,
      'valid-payroll',
      'collect',
      'ACME WIDGETS INC',
      '1234567890',
      '021000021',
      'JPMORGAN CHASE',
      '2026-12-01',
      'standard',
      false,
      null,
    ],
  );
  assert.equal(p.updatedAt, NOW.toISOString());
  assert.deepEqual(p.recipients[0], {
    name: 'JOHN A SMITH',
    routing: '021000021',
    account: '000123456789',
    amount: '2450.75',
    type: '22',
    id: 'EMP0001',
    addenda: '',
  });
  assert.deepEqual(
    p.recipients.map((r) => r.type),
    ['22', '22', '32', '22', '23', '22', '27'],
  );
  assert.deepEqual(
    p.recipients.slice(5).map((r) => [r.name, r.amount, r.addenda]),
    [
      ['NORTHWIND SUPPLY CO', '12500.00', 'INV 20931 NET30 PO 4471'],
      ['ACME WIDGETS OPERATING', '12500.00', ''],
    ],
  );
});

test('the broken sample keeps its values as written', () => {
  const p = convert(sample('broken-payroll.ach'), 'broken-payroll.ach');
  assert.equal(p.projectName, 'broken-payroll');
  assert.deepEqual(p.recipients.map((r) => [r.name, r.routing, r.amount]).slice(1, 5), [
    ['MARIA GARCIA', '111000615', '1983.20'],
    ['DAVID CHEN', '321070780', '3126.00'],
    ['Sarah Johnson', '071000013', '876.45'],
    ['ROBERT WILLIAMS', '121000358', '1.00'],
  ]);
});

test('purpose from the codes, the SEC code and the description', () => {
  // Only the first batch (PPD PAYROLL) is kept unless said otherwise; the 27 offset sits in the second.
  const firstBatch = (lines) => [...lines.slice(0, 8), ...lines.slice(13)];
  const description = (text) => (lines) => {
    const out = firstBatch(lines);
    out[1] = put(out[1], 54, text.padEnd(10));
    return out;
  };
  const cases = [
    ['payroll', firstBatch],
    [
      'vendor',
      (lines) => {
        const out = firstBatch(lines);
        out[1] = put(out[1], 51, 'CCD');
        return out;
      },
    ],
    ['vendor', description('BILLPAY')],
    ['vendor', description('PURCHASE')],
    ['collect', description('COLLECTION')],
    ['collect', (lines) => lines], // a 27 entry anywhere
    [
      'collect',
      (lines) => {
        const out = firstBatch(lines);
        out[2] = put(out[2], 2, '37');
        return out;
      },
    ],
  ];
  for (const [purpose, edit] of cases) assert.equal(convert(variant(edit)).purpose, purpose, `${purpose} ${edit}`);
});

test('dates, amounts, memos, names and fallbacks', () => {
  // A blank effective date is today's UTC date.
  assert.equal(
    convert(
      variant((l) => {
        l[1] = put(l[1], 70, '      ');
        return l;
      }),
    ).effDate,
    '2027-03-04',
  );
  // An amount that is not ten digits is 0.00.
  assert.equal(
    convert(
      variant((l) => {
        l[2] = put(l[2], 30, '00002X5075');
        return l;
      }),
    ).recipients[0].amount,
    '0.00',
  );
  // Two payment-related addenda are joined by one space.
  const twoAddenda = variant((l) => {
    l.splice(11, 0, put(put(l[10], 4, 'SECOND NOTE'.padEnd(80)), 84, '0002'));
    return l;
  });
  assert.equal(convert(twoAddenda).recipients[5].addenda, 'INV 20931 NET30 PO 4471 SECOND NOTE');
  // The bank routing is the destination's digits; blank company and bank fields fall back in order.
  const fallback = (origin) =>
    convert(
      variant((l) => {
        l[0] = put(put(put(l[0], 4, '12-1000248'), 14, origin), 41, ' '.repeat(23));
        l[1] = put(put(l[1], 5, ' '.repeat(16)), 41, ' '.repeat(10));
        return l;
      }),
    );
  const fromOrigin = fallback('9876543210');
  assert.deepEqual(
    [fromOrigin.companyName, fromOrigin.companyId, fromOrigin.destRouting, fromOrigin.destName],
    ['ACME WIDGETS INC', '9876543210', '121000248', 'JPMORGAN CHASE'],
  );
  const none = convert(
    variant((l) => {
      l[0] = put(put(l[0], 4, 'ABCDEFGHIJ'), 14, ' '.repeat(10));
      l[1] = put(l[1], 41, ' '.repeat(10));
      return l;
    }),
  );
  assert.deepEqual([none.companyId, none.destRouting], ['1234567890', '021000021']);

  const names = [
    ['payroll-jan.ach', 'payroll-jan'],
    ['a.b.ach', 'a.b'],
    ['plain', 'plain'],
    ['dots.', 'dots.'],
    ['', 'payroll-batch-3'],
  ];
  for (const [file, name] of names) assert.equal(convert(sample('valid-payroll.ach'), file).projectName, name, file);
});
