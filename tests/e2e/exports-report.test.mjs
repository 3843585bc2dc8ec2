// The audit report, downloaded and read back as a page: both samples and an odd file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, loadSampleFromSidebar } from './helpers.mjs';
import { buildAch } from './fixtures.mjs';
import { load, exportVia } from './export-steps.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// What the report shows, read from the downloaded page itself.
async function readReport(page, html) {
  const view = await page.context().newPage();
  await view.setContent(html);
  const report = await view.evaluate(() => {
    const rows = (selector) =>
      [...document.querySelectorAll(selector)].map((tr) => [...tr.cells].map((c) => c.textContent));
    const status = document.querySelector('.status');
    const tables = document.querySelectorAll('table');
    return {
      title: document.title,
      h1: document.querySelector('h1').textContent,
      generated: document.querySelector('h1').nextElementSibling.textContent,
      status: status.textContent,
      statusColour: getComputedStyle(status).color,
      statusBorder: getComputedStyle(status).borderTopColor,
      kv: rows('table.kv tr'),
      headings: [...document.querySelectorAll('h2')].map((h) => h.textContent),
      batches: [...tables[1].rows].map((tr) => [...tr.cells].map((c) => c.textContent)),
      issues: tables[2] ? [...tables[2].rows].map((tr) => [...tr.cells].map((c) => c.textContent)) : null,
      noIssues: document.querySelector('h2:last-of-type + p')?.textContent ?? null,
      sign: [...document.querySelectorAll('.sign > *')].map((b) => b.textContent),
      foot: document.querySelector('.foot').textContent,
      scripts: document.querySelectorAll('script, link, img, iframe, object, embed').length,
      text: document.documentElement.outerHTML,
    };
  });
  await view.close();
  return report;
}

const ENTRY_SECRETS = [
  '000123456789',
  '9876543210',
  '55500011',
  '44400022',
  '33300077',
  '7788990011',
  '999888777',
  '111000614',
  '026009593',
  'JOHN A SMITH',
  'NORTHWIND',
  '$2,450.75',
  'INV 20931',
];
const BATCH_HEADER = ['#', 'Company', 'SEC', 'Description', 'Effective', 'Entries', 'Credits', 'Debits'];

test('the audit report of both samples', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const valid = await exportVia(page, 'report');
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  const broken = await exportVia(page, 'report');

  const v = await readReport(page, valid.text);
  assert.equal(v.title, 'ACH Quorvelle report – valid-payroll.ach');
  assert.equal(v.h1, 'ACH Quorvelle Report');
  assert.equal(v.generated, 'valid-payroll.ach · generated 11/27/2026, 10:00:00 AM');
  assert.equal(v.status, 'PASSED');
  assert.equal(v.statusColour, 'rgb(6, 118, 71)');
  assert.equal(v.statusBorder, 'rgb(6, 118, 71)');
  assert.deepEqual(v.kv, [
    ['Destination', 'JPMORGAN CHASE (021000021)'],
    ['Origin', 'ACME WIDGETS INC (1234567890)'],
    ['File creation', '2026-11-27 0915 · modifier A'],
    ['Batches / entries / addenda', '2 / 7 / 1'],
    ['Total credits', '$20,935.40 (6)'],
    ['Total debits', '$12,500.00 (1)'],
    ['Entry hash (computed)', '0069208138'],
  ]);
  assert.deepEqual(v.headings, ['Batches', 'Issues (0)']);
  assert.deepEqual(v.batches, [
    BATCH_HEADER,
    ['0000001', 'ACME WIDGETS INC', 'PPD', 'PAYROLL', '2026-12-01', '5', '$8,435.40', '$0.00'],
    ['0000002', 'ACME WIDGETS INC', 'CCD', 'VENDOR PMT', '2026-12-01', '2', '$12,500.00', '$12,500.00'],
  ]);
  assert.equal(v.issues, null);
  assert.equal(v.noIssues, 'No issues found.');
  assert.deepEqual(v.sign, ['Prepared by / date', 'Approved by / date']);
  assert.match(v.foot, /^Generated offline by ACH Quorvelle\. .* or your bank's specific requirements\.$/);

  const b = await readReport(page, broken.text);
  assert.equal(b.title, 'ACH Quorvelle report – broken-payroll.ach');
  assert.equal(b.status, 'FAILED: 5 errors');
  assert.equal(b.statusColour, 'rgb(217, 45, 32)');
  assert.deepEqual(b.kv[5], ['Total debits', '$12,500.00 (1)']);
  assert.deepEqual(b.headings, ['Batches', 'Issues (6)']);
  assert.deepEqual(b.issues[0], ['Severity', 'Line', 'Field', 'Message']);
  assert.deepEqual(
    b.issues.slice(1).map((r) => r.slice(0, 3)),
    [
      ['error', '1', ''],
      ['error', '4', 'Routing Number'],
      ['error', '7', 'Amount'],
      ['error', '8', 'Total Credit Entry Dollar Amount'],
      ['error', '14', 'Total Credit Entry Dollar Amount'],
      ['warning', '6', 'Receiver Name'],
    ],
  );
  assert.match(b.issues[4][3], /^Total Credit is \$8,435\.40 but the records add up to \$8,437\.40\.$/);

  for (const r of [v, b]) {
    assert.equal(r.scripts, 0);
    for (const secret of [...ENTRY_SECRETS, 'ROUTING_CHECK_DIGIT', 'LINE_LENGTH', 'col ']) {
      assert.ok(!r.text.includes(secret), `report holds ${secret}`);
    }
  }
  await page.closeAll();
});

test('the report of an odd file: warnings, no File Header or File Control, a batch left open, markup in names', async () => {
  const page = await suite.newPage();
  const records = buildAch({
    batches: [{ companyName: 'R&D <B> "CO"', entries: [{ name: 'lower case name' }] }, { entries: [{}] }],
  }).split('\r\n');
  await load(page, 'warn<1>.ach', buildAch({ batches: [{ entries: [{ name: 'lower case' }] }] }));
  const warn = await readReport(page, (await exportVia(page, 'report')).text);
  assert.equal(warn.status, 'PASSED WITH 1 WARNING');
  assert.equal(warn.statusColour, 'rgb(181, 71, 8)');
  assert.equal(warn.title, 'ACH Quorvelle report – warn<1>.ach');

  // Without the File Header, the second batch's Batch Control and the File Control.
  const headerless = records.filter((r, i) => i !== 0 && i !== 6 && !r.startsWith('9')).join('\r\n');
  await load(page, 'odd.ach', headerless);
  const odd = await readReport(page, (await exportVia(page, 'report')).text);
  assert.match(odd.status, /^FAILED: \d+ errors$/);
  assert.deepEqual(odd.kv.slice(0, 3), [
    ['Destination', ' ()'],
    ['Origin', ' ()'],
    ['File creation', '—  · modifier '],
  ]);
  assert.deepEqual(odd.kv[6], ['Entry hash (computed)', '—']);
  assert.deepEqual(odd.batches[1].slice(1, 2), ['R&D <B> "CO"']);
  assert.deepEqual(odd.batches[2].slice(5), ['1', '—', '—']);
  assert.ok(!odd.text.includes('<B>'), 'a company name became markup');
  await page.closeAll();
});
