// Exports in a plain browser (no host bridge): every kind downloads under its default name;
// the ACH file comes back byte for byte; masking and the debits left out of pain.001; the menu.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, loadSampleFromSidebar, toastText } from './helpers.mjs';
import { sample, buildAch } from './fixtures.mjs';
import { load, exportVia } from './export-steps.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

test('every export downloads under its default name, with no message', async () => {
  const page = await suite.newPage();
  // Clean sample, no debits: no note to give either.
  const text = buildAch({ batches: [{ entries: [{}, {}] }] });
  await load(page, 'payroll.ach', text);
  const names = [];
  for (const kind of ['ach', 'pain001', 'report', 'entries', 'issues']) names.push((await exportVia(page, kind)).name);
  assert.deepEqual(names, [
    'payroll.ach',
    'payroll-pain001.xml',
    'payroll-quorvelle-report.html',
    'payroll-entries.csv',
    'payroll-issues.csv',
  ]);
  assert.equal(await page.locator('.toast').count(), 0);

  for (const [name, ach, entries] of [
    ['archive.tar.gz', 'archive.tar.ach', 'archive.tar-entries.csv'],
    ['payroll', 'payroll.ach', 'payroll-entries.csv'],
    ['.ach', 'ach-file.ach', 'ach-file-entries.csv'],
    ['file.', 'file..ach', 'file.-entries.csv'],
    ['Pay Roll (2).TXT', 'Pay Roll (2).ach', 'Pay Roll (2)-entries.csv'],
  ]) {
    await load(page, name, text);
    assert.equal((await exportVia(page, 'ach')).name, ach, name);
    assert.equal((await exportVia(page, 'entries')).name, entries, name);
  }
  // The sidebar's quick button is the entries export.
  const [quick] = await Promise.all([page.waitForEvent('download'), page.click('#quickCsvBtn')]);
  assert.equal(quick.suggestedFilename(), 'Pay Roll (2)-entries.csv');
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('the saved ACH file is the loaded text byte for byte, whatever masking says', async () => {
  const page = await suite.newPage();
  // Mixed line endings, a short record, a non-ASCII name and no final line break.
  const lines = sample('broken-payroll.ach')
    .split(/\r\n|\n|\r/)
    .filter((l) => l !== '');
  lines[2] = lines[2].replace('JOHN A SMITH', 'JOSÉ Ä SMITH');
  const text = lines.map((l, i) => l + (i === lines.length - 1 ? '' : ['\r\n', '\n', '\r'][i % 3])).join('');
  await load(page, 'mixed.ach', Buffer.from(text, 'utf8'));
  const saved = await exportVia(page, 'ach');
  assert.ok(saved.bytes.equals(Buffer.from(text, 'utf8')));
  assert.match(saved.text, /000123456789/);
  await page.closeAll();
});

test('masking follows the toggle in the entries CSV and the pain.001 XML; debits are left out and counted', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const row10 = (csv) =>
    csv
      .split('\r\n')
      .find((r) => r.split(',')[4] === '10')
      .split(',');

  const csv = await exportVia(page, 'entries');
  assert.equal(row10(csv.text)[9], '••••••0011');
  assert.doesNotMatch(csv.text, /7788990011/);
  const xml = await exportVia(page, 'pain001');
  assert.match(xml.text, /<Id><Othr><Id>\*\*\*\*\*\*0011<\/Id><\/Othr><\/Id>/);
  assert.match(xml.text, /<Id><Othr><Id>\*\*\*\*\*\*\*\*6789<\/Id><\/Othr><\/Id>/);
  assert.doesNotMatch(xml.text, /7788990011/);
  // The one debit (the offset, account 999888777) is not in the document, and the page says so.
  assert.match(xml.text, /<NbOfTxs>6<\/NbOfTxs>/);
  assert.doesNotMatch(xml.text, /8777</);
  assert.equal(await toastText(page), '1 debit entry left out: pain.001 carries credits only');

  await page.uncheck('#maskToggle');
  assert.equal(row10((await exportVia(page, 'entries')).text)[9], '7788990011');
  assert.match((await exportVia(page, 'pain001')).text, /<Id><Othr><Id>7788990011<\/Id><\/Othr><\/Id>/);

  // Two debits are counted in the plural.
  await load(
    page,
    'debits.ach',
    buildAch({ batches: [{ serviceClass: '200', entries: [{ code: '27' }, { code: '37' }, { code: '22' }] }] }),
  );
  const two = await exportVia(page, 'pain001');
  assert.match(two.text, /<NbOfTxs>1<\/NbOfTxs>/);
  assert.equal(await toastText(page), '2 debit entries left out: pain.001 carries credits only');
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

// What the report shows, read from the downloaded page itself.
test('the Export menu opens and closes as a menu does', async () => {
  const page = await suite.newPage();
  const listShown = () => page.isVisible('#exportMenu .menu-list');
  assert.equal(await page.isDisabled('#exportBtn'), true);
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  await page.click('#exportBtn');
  assert.equal(await listShown(), true);
  assert.deepEqual(
    await page.$$eval('#exportMenu [data-export]', (items) => items.map((i) => `${i.dataset.export}:${i.textContent}`)),
    [
      'ach:Save .ach file…',
      'pain001:ISO 20022 (pain.001 XML)',
      'report:Audit report (HTML)',
      'print:Print / Save as PDF',
      'entries:Entries (CSV)',
      'issues:Issues (CSV)',
    ],
  );
  await page.click('#exportBtn');
  assert.equal(await listShown(), false);
  await page.click('#exportBtn');
  await page.click('#cards');
  assert.equal(await listShown(), false);
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.click('#exportBtn').then(() => page.click('[data-export="issues"]')),
  ]);
  assert.equal(download.suggestedFilename(), 'valid-payroll-issues.csv');
  assert.equal(await listShown(), false);
  await page.closeAll();
});
