// The batches and entries list: masking, search and its pause, and the row cap.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, chooseFile, loadSampleFromSidebar, waitForCaption, texts } from './helpers.mjs';
import { buildAch, entries } from './fixtures.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const shownLines = (page) => page.$$eval('tr.entry-row', (rows) => rows.map((r) => Number(r.dataset.line)));
const accountCells = (page) => texts(page, 'tr.entry-row td:nth-child(4)');

// Types into the search box and waits until the list has been redrawn for that text.
async function search(page, query) {
  await page.fill('#entrySearch', query);
  await page.evaluate(async (q) => {
    const { inspector } = await (await import('./main.js')).page;
    while (inspector.search.query !== q || inspector.search.pending) await new Promise((done) => setTimeout(done, 10));
  }, query);
}

test('masking: account numbers follow the toggle, also in a hidden entries table', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const masked = await accountCells(page);
  assert.deepEqual(masked.slice(0, 2), ['••••••••6789', '••••••3210']);
  for (const cell of masked) assert.match(cell, /^•{1,8}.{4}$/);

  await page.uncheck('#maskToggle');
  assert.deepEqual((await accountCells(page)).slice(0, 2), ['000123456789', '9876543210']);

  // The broken sample opens on the issues tab; the toggle still redraws the entries behind it.
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  await page.check('#maskToggle');
  assert.equal(await page.isHidden('#tab-entries'), true);
  assert.deepEqual((await accountCells(page)).slice(0, 2), ['••••••••6789', '••••••3210']);
  await page.uncheck('#maskToggle');
  await page.click('[data-tab="entries"]');
  assert.deepEqual((await accountCells(page)).slice(0, 2), ['000123456789', '9876543210']);
  await page.closeAll();
});

test('search: amounts, names across neighbouring fields, addenda text and full account numbers', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const all = await shownLines(page);
  const cases = [
    ['12500.00', [10, 12]],
    ['12,500', []],
    ['$12500', []],
    ['2450.75', [3]],
    ['acme widgets operating', [12]],
    ['  ACME Widgets OPERATING ', [12]],
    ['operating offset', [12]],
    ['net30 po 4471', [10]],
    ['6789', [3]],
    ['021000020000005', [7]],
    ['acme widgets inc', all],
    ['', all],
    ['no such payee', []],
  ];
  for (const [query, lines] of cases) {
    await search(page, query);
    assert.deepEqual(await shownLines(page), lines, `query ${JSON.stringify(query)}`);
    if (lines.length === 0) assert.equal(await page.textContent('#batches'), 'No entries match your search.');
  }

  // A match in one batch hides the other; the shown head keeps the whole batch's totals.
  await search(page, 'INV-20931');
  assert.deepEqual(await texts(page, '.batch-title strong'), ['Batch 0000002 · ACME WIDGETS INC']);
  assert.deepEqual(await texts(page, '.batch-totals'), ['CR $12,500.00 · DR $12,500.00 · 2 entries']);

  // A fresh load empties the search.
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  assert.equal(await page.inputValue('#entrySearch'), '');
  assert.deepEqual(await shownLines(page), all);
  await page.closeAll();
});

test('search waits 120 ms after the last keystroke', async () => {
  const page = await suite.newPage({ clock: 'install' });
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const all = await shownLines(page);
  // From here on the page's time moves only when the test moves it.
  await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);

  await page.type('#entrySearch', 'net');
  await page.clock.runFor(119);
  assert.deepEqual(await shownLines(page), all);
  await page.clock.runFor(1);
  assert.deepEqual(await shownLines(page), [10]);

  // Each keystroke restarts the wait.
  await page.fill('#entrySearch', 'operat');
  await page.clock.runFor(100);
  await page.type('#entrySearch', 'ing');
  await page.clock.runFor(100);
  assert.deepEqual(await shownLines(page), [10]);
  await page.clock.runFor(20);
  assert.deepEqual(await shownLines(page), [12]);
  await page.closeAll();
});

test('the entries list draws at most 250 rows, then says so', async () => {
  const cases = [
    ['one batch of 249', [249], [249], false],
    ['one batch of 250', [250], [250], true],
    ['one batch of 300', [300], [250], true],
    ['batches of 200 and 51', [200, 51], [200, 50], true],
    ['batches of 250 and 3', [250, 3], [250], true],
  ];
  const page = await suite.newPage();
  for (const [label, sizes, drawn, note] of cases) {
    let from = 0;
    const batches = sizes.map((n) => {
      const batch = { entries: entries(n, from) };
      from += n;
      return batch;
    });
    const name = `${label.replaceAll(' ', '-')}.ach`;
    await chooseFile(page, name, buildAch({ batches }));
    await waitForCaption(page, `${name} · `);
    assert.equal(await page.getAttribute('#status', 'class'), 'status pass', label);
    const perBatch = await page.$$eval('#batches .batch', (list) =>
      list.map((b) => b.querySelectorAll('tr.entry-row').length),
    );
    assert.deepEqual(perBatch, drawn, label);
    const notes = await texts(page, '.cap-note');
    assert.deepEqual(
      notes,
      note ? ['Showing the first 250 entries. Use search to narrow down, or export to CSV for the full list.'] : [],
      label,
    );
  }
  // Search reaches past the cap.
  await search(page, 'payee 253');
  assert.equal((await texts(page, 'tr.entry-row td:nth-child(6)')).join(), 'PAYEE 253');
  await page.closeAll();
});

test('cards and rows of unusual files: several dates, no File Header, a malformed debit amount', async () => {
  const page = await suite.newPage();
  const threeDates = buildAch({
    batches: ['261201', '261202', '261201', '261203'].map((effective) => ({ effective, entries: entries(1) })),
  });
  await chooseFile(page, 'dates.ach', threeDates);
  await waitForCaption(page, 'dates.ach · ');
  assert.deepEqual(await texts(page, '#cards .card:nth-child(4) > *'), [
    'Effective date',
    '2026-12-01, 2026-12-02',
    '+1 more',
  ]);

  const noHeader = threeDates.split('\r\n').slice(1).join('\r\n');
  await chooseFile(page, 'no-header.ach', noHeader);
  await waitForCaption(page, 'no-header.ach · ');
  assert.deepEqual(await texts(page, '#cards .card:nth-child(5) > *'), ['Destination bank', '—', '']);
  assert.deepEqual(await texts(page, '#cards .card:nth-child(6) > *'), ['Originator', '—', '']);
  // The issue without a line ("No File Header ... found.") does nothing when clicked.
  const fileIssue = page.locator('.issue:not(.has-line)').first();
  assert.equal(await fileIssue.locator('.issue-where').textContent(), 'File');
  await fileIssue.click();
  assert.equal(await page.getAttribute('[data-tab="issues"]', 'aria-selected'), 'true');

  const badDebit = buildAch({ batches: [{ serviceClass: '200', entries: [{ code: '27', cents: 500 }] }] }).replace(
    /^(627.{26})0000000500/m,
    '$100000ABCDE',
  );
  await chooseFile(page, 'bad-debit.ach', badDebit);
  await waitForCaption(page, 'bad-debit.ach · ');
  await page.click('[data-tab="entries"]');
  assert.equal(await page.textContent('tr.entry-row td:nth-child(5)'), '−—');
  await page.closeAll();
});
