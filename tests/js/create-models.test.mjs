// The Create ACH models without a page: the CSV conversion's mapping, presets and live check, and
// the wizard's rules, recipients, import, review counts and project snapshots.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CsvBatch, autoMapHeader, achNameFor, defaultSettings, EMPTY_CSV_MESSAGE } from '../../src/model/csv-batch.js';
import { Wizard, defaultProjectData, importColumns, WIZ_PAGE_SIZE } from '../../src/model/wizard.js';
import { defaultEffectiveDate } from '../../src/core/ach.js';
import { SAMPLE_CSV } from '../../src/core/ach-tools.js';

const EIGHT_AM_UTC = Date.UTC(2026, 0, 31, 8, 0);

test('the default date is the UTC date a day ahead, whatever the local zone', () => {
  assert.equal(defaultEffectiveDate(EIGHT_AM_UTC), '2026-02-01');
  assert.equal(defaultEffectiveDate(Date.UTC(2026, 11, 31, 23, 59)), '2027-01-01');
  assert.equal(defaultSettings(EIGHT_AM_UTC).effectiveDate, '2026-02-01');
});

test('column mapping: first header in header order holding any of the words', () => {
  const words = ['amount', 'amt', 'pay', 'total', 'sum'];
  assert.equal(autoMapHeader(['Payee', 'Routing', 'Account', 'Amount'], words, true), 0);
  assert.equal(autoMapHeader(['x', 'y'], words, true), 0);
  assert.equal(autoMapHeader(['x', 'y'], words, false), -1);

  const csv = new CsvBatch();
  assert.equal(csv.load('odd.csv', 'Memo,Amount,Bank ABA,Acct No,Payee Name,TC,Ref\nm,1.00,021000021,1,A,22,r'), '');
  assert.deepEqual(csv.map, {
    nameCol: 4,
    routingCol: 2,
    accountCol: 3,
    amountCol: 1,
    typeCol: 5,
    idCol: 6,
    addendaCol: 0,
  });
  assert.ok(csv.passes, csv.lastGenerated.errors.join('; '));
});

test('a CSV without data rows is refused and the loaded one stays', () => {
  const csv = new CsvBatch();
  assert.equal(csv.load('sample-payroll.csv', SAMPLE_CSV), '');
  const before = csv.lastGenerated;
  assert.equal(csv.load('only-header.csv', 'Name,Routing,Account,Amount\n\n'), EMPTY_CSV_MESSAGE);
  assert.equal(csv.load('blank.csv', ''), EMPTY_CSV_MESSAGE);
  assert.equal(csv.fileName, 'sample-payroll.csv');
  assert.equal(csv.rows.length, 5);
  assert.equal(csv.lastGenerated, before);
  assert.equal(csv.outputName, 'sample-payroll.ach');
});

test('output names lose only the last extension', () => {
  const cases = [
    ['payroll.csv', 'payroll.ach'],
    ['a.b.csv', 'a.b.ach'],
    ['data', 'data.ach'],
    ['.csv', '.ach'],
  ];
  for (const [from, to] of cases) assert.equal(achNameFor(from), to);
});

test('a preset sets the bank, the offset routing and balancing, nothing else', () => {
  const csv = new CsvBatch();
  csv.setSettings({ offsetAccount: '999', companyName: '  Mine', entryDesc: 'VENDOR PMT' });
  const before = { ...csv.settings };
  assert.equal(csv.applyPreset('wells_balanced'), true);
  const changed = Object.keys(before).filter((k) => before[k] !== csv.settings[k]);
  assert.deepEqual(changed.sort(), ['balancedOffset', 'destName', 'destRouting', 'offsetRouting']);
  assert.equal(csv.settings.destRouting, '121000248');
  assert.equal(csv.settings.offsetRouting, '121000248');
  assert.equal(csv.settings.companyName, '  Mine');
  assert.equal(csv.applyPreset('nope'), false);
  assert.equal(csv.applyPreset('toString'), false);
});

test('wizard step-1 rules, in order, on trimmed values', () => {
  const w = new Wizard();
  w.startFresh();
  const cases = [
    [{ companyName: '  ' }, 'Enter your Company Name.'],
    [{ companyName: 'X', companyId: '' }, 'Enter your Company Tax ID / EIN.'],
    [{ companyId: '1', destRouting: '021000022' }, 'Bank Routing # must be a valid 9-digit ABA routing number.'],
    [{ destRouting: '021-000-021', effDate: '' }, 'Select a Pay / Effective Date.'],
    [{ effDate: '2026-02-30' }, 'Select a Pay / Effective Date.'],
    [{ effDate: '2026-02-27', offsetRouting: '', offsetAccount: '' }, ''],
    [{ balanced: true }, 'Funding Account Routing # must be a valid 9-digit ABA routing number.'],
    [{ offsetRouting: ' 121000248 ' }, 'Enter your Funding Account Number for the balancing offset.'],
    [{ offsetAccount: '55' }, ''],
  ];
  for (const [values, message] of cases) {
    w.update(values);
    assert.equal(w.validateStep1(), message, JSON.stringify(values));
  }
});

test('the add form refuses bad routing, bad amounts and paid prenotes, and reads amounts like the engine', () => {
  const w = new Wizard();
  w.startFresh();
  const ok = {
    name: ' jane doe ',
    routing: '021-000-021',
    account: ' 12 ',
    amount: '$1,250.5',
    type: 'credit',
    id: 'e1',
    addenda: 'memo',
  };
  const cases = [
    [{ routing: '021000022' }, 'Invalid 9-digit ABA routing number (check digit failed).'],
    [{ amount: '1,25' }, 'Enter a valid dollar amount (e.g. 1250.00).'],
    [{ amount: '100000000' }, 'Enter a valid dollar amount (e.g. 1250.00).'],
    [{ amount: '-5' }, 'Enter a valid dollar amount (e.g. 1250.00).'],
    [{ amount: '1.00', type: 'prenote' }, 'Prenote entries must have a $0.00 amount.'],
  ];
  for (const [bad, message] of cases) assert.equal(w.addFromForm({ ...ok, ...bad }), message);
  assert.equal(w.recipients.length, 0);
  assert.equal(w.addFromForm(ok), '');
  assert.deepEqual(w.recipients, [
    {
      name: 'JANE DOE',
      routing: '021000021',
      account: '12',
      amount: '1250.50',
      type: 'credit',
      id: 'E1',
      addenda: 'MEMO',
    },
  ]);
  assert.equal(w.activeProject.recipients, w.recipients, 'the project holds the very list');
});

test('amount edits in the table', () => {
  const w = new Wizard();
  w.startFresh();
  w.appendSamples();
  assert.deepEqual(w.setAmount(0, '12.5'), { amount: '12.50' });
  assert.deepEqual(w.setAmount(0, '1,250'), { amount: '1250.00' });
  assert.deepEqual(w.setAmount(0, '-5'), { amount: '1250.00', message: 'Enter a valid non-negative dollar amount.' });
  assert.deepEqual(w.setAmount(0, '1e21'), { amount: '1250.00', message: 'Enter a valid non-negative dollar amount.' });
  assert.deepEqual(w.setAmount(3, '1'), { amount: '0.00', message: 'Prenote amount must be $0.00.' });
  assert.equal(w.setAmount(99, '1'), null);
  assert.equal(w.recipients[0].amount, '1250.00');
});

test('wizard CSV import: header words, rows skipped by line, never a $0.00 payment for a missing cell', () => {
  assert.deepEqual(importColumns(['Employee Name', 'Employee ID', 'Routing', 'Account', 'Pay']), {
    name: 0,
    routing: 2,
    account: 3,
    amount: 4,
    type: -1,
    id: 1,
    memo: -1,
  });
  assert.deepEqual(importColumns(['Payee', 'Routing', 'Account', 'Amount']).amount, 3);
  assert.deepEqual(importColumns(['Pay To', 'ABA', 'Acct']), {
    name: 0,
    routing: 1,
    account: 2,
    amount: 3,
    type: -1,
    id: -1,
    memo: -1,
  });

  const w = new Wizard();
  w.startFresh();
  const csv = [
    'Employee Name,Employee ID,Routing,Account,Amount,Type,Memo',
    'Ann,e1,021000021,111,10.00,,',
    'Bob,e2,021000021,222', // no amount cell
    'Cat,e3,021000022,333,5.00,,', // bad routing
    'Dan,e4,021000021,444,"1,25",,', // comma not in thousands place
    ',e5,021000021,555,1.00,,', // no name
    'Eve,e6,021-000-021,666,"2,500",DR,rent',
  ].join('\n');
  assert.deepEqual(w.importCsv(csv), { imported: 2, skipped: [3, 4, 5, 6] });
  assert.deepEqual(
    w.recipients.map((r) => [r.name, r.amount, r.type, r.id, r.addenda]),
    [
      ['ANN', '10.00', 'credit', 'E1', ''],
      ['EVE', '2500.00', 'DR', 'E6', 'RENT'],
    ],
  );
  assert.equal(w.importCsv('Name,Routing\n'), null);
});

test('review counts come from the file: DR and code 47 are debits, an offset is counted', () => {
  const w = new Wizard();
  w.startFresh();
  w.update({ balanced: true, offsetAccount: '999' });
  w.append([
    { name: 'A', routing: '021000021', account: '1', amount: '100.00', type: 'credit' },
    { name: 'B', routing: '021000021', account: '2', amount: '40.00', type: 'DR' },
    { name: 'C', routing: '021000021', account: '3', amount: '10.00', type: '47' },
    { name: 'D', routing: '021000021', account: '4', amount: '0.00', type: '28' },
    { name: 'E', routing: '021000021', account: '5', amount: '0.00', type: '29' },
  ]);
  w.setStep(3);
  const { result, passes, counts } = w.lastReview;
  assert.ok(passes, result.errors.join('; '));
  assert.equal(w.lastResult, result);
  const entries = result.text.split('\r\n').filter((l) => l[0] === '6');
  assert.deepEqual(
    entries.map((l) => l.slice(1, 3)),
    ['22', '27', '47', '28', '29', '27'],
  );
  assert.deepEqual(counts, { credits: 1, creditCents: 10000, debits: 4, debitCents: 10000, prenotes: 1, total: 6 });

  // A failing review still counts the rows by the generator's reading of each type; the sums are
  // the rows' own, without the offset the generator made.
  w.update({ offsetAccount: '' });
  w.setStep(3);
  assert.equal(w.lastReview.passes, false);
  assert.deepEqual(w.lastReview.counts, {
    credits: 1,
    creditCents: 10000,
    debits: 3,
    debitCents: 5000,
    prenotes: 1,
    total: 5,
  });
});

test('steps: only whole numbers 1 to 3, and step 3 needs recipients', () => {
  const w = new Wizard();
  w.startFresh();
  for (const [asked, shown] of [
    [2, 2],
    [3, 2],
    ['2', 1],
    [4, 1],
    [2.5, 1],
    [0, 1],
    [null, 1],
  ]) {
    w.setStep(asked);
    assert.equal(w.step, shown, String(asked));
    assert.equal(w.activeProject.step, shown);
  }
});

test('paging past 200 recipients, and removing on the last page moves back', () => {
  const w = new Wizard();
  w.startFresh();
  w.append(Array.from({ length: 2 * WIZ_PAGE_SIZE + 1 }, (_, i) => ({ name: `P${i}`, amount: '1.00' })));
  w.setPage(2);
  assert.deepEqual(w.pageRange(), { page: 2, first: 400, end: 401, last: 2 });
  w.remove(400);
  assert.deepEqual(w.pageRange(), { page: 1, first: 200, end: 400, last: 1 });
});

test('projects: defaults, snapshots in key order, applying normalises what a field cannot hold', () => {
  const now = new Date(Date.UTC(2026, 0, 31, 8, 0, 0, 5));
  assert.equal(defaultProjectData(1, now).projectName, 'payroll-batch');
  assert.equal(defaultProjectData(3, now).projectName, 'payroll-batch-3');
  assert.equal(defaultProjectData(3, now).id, `proj_${now.getTime()}_3`);
  assert.equal(defaultProjectData(1, now).effDate, '2026-02-01');

  const w = new Wizard();
  w.startFresh(now);
  w.apply({
    id: 'p2',
    purpose: 'other',
    preset: 'nope',
    effDate: '31/01/2026',
    companyName: null,
    balanced: 'yes',
    recipients: 'x',
  });
  w.saveDraft();
  const p = w.activeProject;
  assert.deepEqual(Object.keys(p), [
    'id',
    'step',
    'projectName',
    'purpose',
    'preset',
    'companyName',
    'companyId',
    'destRouting',
    'destName',
    'effDate',
    'balanced',
    'offsetRouting',
    'offsetAccount',
    'recipients',
    'filePath',
    'updatedAt',
  ]);
  assert.equal(p.id, 'p2');
  assert.equal(p.purpose, 'payroll');
  assert.equal(p.preset, 'standard');
  assert.equal(p.effDate, '');
  assert.equal(p.companyName, '');
  assert.equal(p.projectName, 'payroll-batch', 'an absent member leaves the field as it was');
  assert.equal(p.balanced, true);
  assert.deepEqual(p.recipients, []);
  assert.equal(w.projects[0], p, 'a project not listed goes to the front');
  assert.equal(w.projects.length, 2);
});

test('output file names', () => {
  const w = new Wizard();
  w.startFresh();
  const cases = [
    [{ projectName: 'dec/payroll' }, 'dec-payroll.ach'],
    [{ projectName: 'payroll.ACH' }, 'payroll.ACH'],
    [{ projectName: ' a:*?b ' }, 'a-b.ach'],
    [{ projectName: '', purpose: 'vendor', effDate: '2025-03-01' }, 'purchase-2025-03-01.ach'],
    [{ projectName: '  ', purpose: 'payroll', effDate: '' }, 'payroll-.ach'],
  ];
  for (const [values, name] of cases) {
    w.update(values);
    assert.equal(w.fileName(), name);
  }
});

test('the prenote file: every recipient at $0.00 under its own direction', () => {
  const w = new Wizard();
  w.startFresh();
  assert.equal(w.prenoteFile(), null);
  w.appendSamples();
  w.update({ effDate: '2026-03-02' });
  const r = w.prenoteFile();
  assert.deepEqual(r.errors, []);
  assert.equal(r.entryCount, 5);
  assert.equal(w.prenoteFileName(), 'prenote-2026-03-02.ach');
  const entries = r.text.split('\r\n').filter((l) => l[0] === '6');
  assert.deepEqual(
    entries.map((l) => l.slice(1, 3)),
    ['23', '23', '33', '23', '23'],
  );
  assert.ok(entries.every((l) => l.slice(29, 39) === '0000000000'));
  assert.equal(w.recipients[0].amount, '2450.75', 'the recipients stay as they were');
});
