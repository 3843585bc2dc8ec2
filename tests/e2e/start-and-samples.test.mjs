// Start state, the two samples, and the page address parameters.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  SRC,
  startSuite,
  gotoPage,
  loadSampleFromSidebar,
  waitForCaption,
  texts,
  toastText,
  activeTab,
} from './helpers.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const hiddenState = (page, ids) =>
  page.evaluate((list) => Object.fromEntries(list.map((id) => [id, document.getElementById(id).hidden])), ids);

test('start state: the Dashboard, the caption and the controls that wait for a file', async () => {
  const page = await suite.newPage();
  assert.equal(await page.title(), 'ACH Quorvelle');
  assert.equal(await page.textContent('#fileName'), 'Dashboard · Ready');
  assert.deepEqual(
    await hiddenState(page, ['empty', 'createWizard', 'payeeVault', 'csvGen', 'results', 'dragOverlay']),
    {
      empty: false,
      createWizard: true,
      payeeVault: true,
      csvGen: true,
      results: true,
      dragOverlay: true,
    },
  );
  assert.deepEqual(await page.$$eval('.nav-item.active', (n) => n.map((e) => e.id)), ['navHome']);
  const disabled = await page.$$eval('button', (all) =>
    all
      .filter((b) => b.disabled)
      .map((b) => b.id)
      .sort(),
  );
  assert.deepEqual(disabled, [
    'csvGenerateBtn',
    'csvSaveBtn',
    'editAsProjectBtn',
    'exportBtn',
    'navInspector',
    'quickCsvBtn',
    'reverseBtn',
    'undoBtn',
    'vaultGenBtn',
    'vaultPrenoteBtn',
    'vaultSaveAchBtn',
    'wNext2Btn',
  ]);
  assert.equal(await page.isChecked('#maskToggle'), true);
  assert.equal(await page.textContent('#statusVault'), 'Vault: Not created');
  assert.match(await page.textContent('.statusbar'), /● 100% Offline · Zero Network Access/);

  // The inspector's entry does nothing before a file is loaded; the home entries keep the Dashboard.
  await page.click('#navInspector', { force: true });
  await page.click('#homeBtn');
  assert.equal(await page.textContent('#fileName'), 'Dashboard · Ready');
  assert.equal(await page.isHidden('#results'), true);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('clean sample: caption, pass banner, cards, batch heads and entries', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  assert.match(await page.textContent('#fileName'), /^valid-payroll\.ach · 20 records · checked in \d+ ms$/);
  assert.equal(await page.getAttribute('#status', 'class'), 'status pass');
  assert.equal(
    await page.textContent('#status .status-text'),
    'No problems foundRecord structure, routing numbers, control totals and entry hash all check out.',
  );
  assert.equal(await page.locator('#autoFixBtn').count(), 0);

  const cards = await page.$$eval('#cards .card', (all) =>
    all.map((c) => [...c.children].map((part) => part.textContent)),
  );
  assert.deepEqual(cards, [
    ['Total credits', '$20,935.40', '6 entries'],
    ['Total debits', '$12,500.00', '1 entry'],
    ['Entries', '7', '2 batches · 1 addenda'],
    ['Effective date', '2026-12-01', '1 prenote'],
    ['Destination bank', 'JPMORGAN CHASE', 'Routing 021000021'],
    ['Originator', 'ACME WIDGETS INC', 'ID 1234567890'],
  ]);

  // No errors or warnings: the entries tab opens; the issues panel reports none.
  assert.equal(await activeTab(page), 'entries');
  assert.equal(await page.textContent('#issueCount'), '0');
  assert.equal(await page.textContent('#issuesList'), '✓ No issues found.');

  assert.deepEqual(await texts(page, '.batch-title strong'), [
    'Batch 0000001 · ACME WIDGETS INC',
    'Batch 0000002 · ACME WIDGETS INC',
  ]);
  assert.deepEqual(await page.$$eval('.batch-title .pill.sec', (p) => p.map((e) => [e.textContent, e.title])), [
    ['PPD', 'Prearranged payment and deposit'],
    ['CCD', 'Corporate credit or debit'],
  ]);
  assert.deepEqual(await texts(page, '.batch-meta'), [
    'PAYROLL · Credits only · Effective 2026-12-01',
    'VENDOR PMT · Mixed debits and credits · Effective 2026-12-01',
  ]);
  assert.deepEqual(await texts(page, '.batch-totals'), [
    'CR $8,435.40 · DR $0.00 · 5 entries',
    'CR $12,500.00 · DR $12,500.00 · 2 entries',
  ]);
  assert.equal(await page.locator('.batch-head .pill.err').count(), 0);

  const rows = await page.$$eval('#batches tbody tr', (trs) =>
    trs.map((tr) => [...tr.cells].map((c) => c.textContent)),
  );
  assert.equal(rows.length, 8, 'seven entries and one addenda row');
  assert.deepEqual(rows[0].slice(0, 5), ['3', 'Checking credit', '021000021', '••••••••6789', '$2,450.75']);
  assert.deepEqual(rows[4].slice(0, 5), ['7', 'Checking credit prenote', '121000358', '••••0077', '$0.00']);
  assert.deepEqual(rows[6], ['↳ Addenda 05: INV 20931 NET30 PO 4471']);
  assert.deepEqual(rows[7].slice(0, 5), ['12', 'Checking debit', '021000021', '••••••••8777', '−$12,500.00']);
  assert.deepEqual(rows[7].slice(5, 8), ['ACME WIDGETS OPERATING', 'OFFSET', '021000020000007']);
  assert.equal(await page.getAttribute('tr[data-line="12"] td:nth-child(5)', 'class'), 'mono num debit');
  assert.equal(await page.locator('tr.row-err, tr.row-warn').count(), 0);
  for (const id of ['navInspector', 'reverseBtn', 'quickCsvBtn', 'editAsProjectBtn', 'exportBtn']) {
    assert.equal(await page.isEnabled(`#${id}`), true, id);
  }
  assert.equal(await page.isDisabled('#undoBtn'), true);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('clean sample checked after its effective date warns on both batch headers', async () => {
  const page = await suite.newPage({ now: new Date('2026-12-14T10:00:00') });
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  assert.equal(await page.getAttribute('#status', 'class'), 'status warn');
  assert.equal(await page.textContent('#status strong'), 'No errors · 2 warnings to review');
  assert.equal(await activeTab(page), 'issues');
  assert.deepEqual(await texts(page, '.issue .issue-code'), ['EFFECTIVE_BEFORE_TODAY', 'EFFECTIVE_BEFORE_TODAY']);
  await page.closeAll();
});

test('broken sample: fail banner, issues in order with their places, pill count and tinted rows', async () => {
  const page = await suite.newPage();
  await page.click('#dropZone [data-sample="broken-payroll.ach"]');
  await waitForCaption(page, 'broken-payroll.ach · 20 records · ');
  assert.equal(await page.getAttribute('#status', 'class'), 'status fail');
  assert.equal(
    await page.textContent('#status .status-text'),
    'Do not send: 5 errors must be fixedThe bank is likely to reject this file. Also 1 warning to review.',
  );
  assert.equal(await activeTab(page), 'issues');
  assert.equal(await page.textContent('#issueCount'), '6');
  assert.deepEqual(await texts(page, '.issue-group-title'), ['✕Errors (5)', '⚠Warnings (1)']);
  const issues = await page.$$eval('.issue', (rows) =>
    rows.map((r) => [
      r.className,
      r.querySelector('.issue-where').textContent,
      r.querySelector('.issue-code').textContent,
    ]),
  );
  assert.deepEqual(issues, [
    ['issue error has-line', 'Line 1', 'LINE_LENGTH'],
    ['issue error has-line', 'Line 4col 4–12', 'ROUTING_CHECK_DIGIT'],
    ['issue error has-line', 'Line 7col 30–39', 'PRENOTE_AMOUNT'],
    ['issue error has-line', 'Line 8col 33–44', 'BC_CREDIT'],
    ['issue error has-line', 'Line 14col 44–55', 'FC_CREDIT'],
    ['issue warning has-line', 'Line 6col 55–76', 'LOWERCASE'],
  ]);
  assert.equal(await page.textContent('.issue.warning .issue-field'), 'Receiver Name');
  assert.equal(await page.locator('#autoFixBtn').count(), 1);

  await page.click('[data-tab="entries"]');
  const tints = await page.$$eval('tr.entry-row', (rows) => rows.map((r) => `${r.dataset.line}:${r.className}`));
  assert.deepEqual(tints, [
    '3:entry-row',
    '4:entry-row row-err',
    '5:entry-row',
    '6:entry-row row-warn',
    '7:entry-row row-err',
    '10:entry-row',
    '12:entry-row',
  ]);
  assert.equal(
    await page.getAttribute('tr[data-line="6"]', 'title'),
    await page.textContent('.issue.warning .issue-msg > span'),
  );
  // The first batch's control line carries an error: its head says so.
  assert.deepEqual(await texts(page, '.batch-head .pill.err'), ['1 batch-level error']);

  // A click on an issue with a line opens the raw tab.
  await page.click('[data-tab="issues"]');
  await page.click('.issue.error >> nth=1');
  assert.equal(await activeTab(page), 'raw');
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('address parameters: samples by name only, then a known tab and a line of the file', async () => {
  const cases = [
    ['?sample=broken-payroll.ach&tab=raw&line=3', 'broken-payroll.ach', 'raw'],
    ['?sample=broken-payroll.ach&tab=entries&line=3', 'broken-payroll.ach', 'raw'],
    ['?sample=valid-payroll.ach&tab=issues', 'valid-payroll.ach', 'issues'],
    ['?sample=valid-payroll.ach&tab=nonsense', 'valid-payroll.ach', 'entries'],
    ['?sample=valid-payroll.ach&line=20', 'valid-payroll.ach', 'raw'],
    ['?sample=valid-payroll.ach&line=21', 'valid-payroll.ach', 'entries'],
    ['?sample=valid-payroll.ach&line=0', 'valid-payroll.ach', 'entries'],
    ['?sample=valid-payroll.ach&line=2.5', 'valid-payroll.ach', 'entries'],
    ['?sample=valid-payroll.ach&line=-3', 'valid-payroll.ach', 'entries'],
    ['?sample=index.html&tab=raw', null, null],
    ['?sample=..%2Findex.html', null, null],
    ['?sample=valid-payroll.ach.bak', null, null],
  ];
  const page = await suite.newPage({ query: null });
  for (const [query, loaded, tab] of cases) {
    await gotoPage(page, suite.url + query);
    if (loaded) {
      await waitForCaption(page, `${loaded} · `);
      assert.equal(await activeTab(page), tab, query);
    } else {
      // Give a wrongly accepted load the time to show.
      await page.waitForTimeout(150);
      assert.equal(await page.textContent('#fileName'), 'Dashboard · Ready', query);
      assert.equal(await page.isHidden('#results'), true, query);
    }
  }
  await page.closeAll();
});

test('a sample that cannot be fetched shows a message and applies no tab or line', async () => {
  for (const fail of ['abort', 404]) {
    const page = await suite.newPage({ query: null });
    await page.route('**/samples/valid-payroll.ach', (route) =>
      fail === 'abort' ? route.abort() : route.fulfill({ status: 404, body: 'Not found' }),
    );
    await gotoPage(page, `${suite.url}?sample=valid-payroll.ach&tab=raw&line=3`);
    assert.equal(await toastText(page), 'Could not load the sample file valid-payroll.ach.');
    assert.equal(await page.textContent('#fileName'), 'Dashboard · Ready');
    assert.equal(await page.isHidden('#results'), true);
    assert.equal(await page.isDisabled('#navInspector'), true);
    await page.closeAll();
  }
});

test('shortcuts take the key only when they act', async () => {
  const page = await suite.newPage();
  const press = (key, extra = {}) =>
    page.evaluate(
      ([k, e]) => {
        const event = new KeyboardEvent('keydown', { key: k, ctrlKey: true, bubbles: true, cancelable: true, ...e });
        document.body.dispatchEvent(event);
        return event.defaultPrevented;
      },
      [key, extra],
    );
  // Nothing loaded, nothing to undo, the wizard not shown: only Ctrl+O is taken.
  assert.deepEqual(
    [await press('o'), await press('O', { shiftKey: true }), await press('s'), await press('p'), await press('z')],
    [true, true, false, false, false],
  );
  assert.equal(await press('o', { ctrlKey: false, metaKey: true }), true);
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  assert.equal(await press('p'), true);
  assert.equal(await press('P', { ctrlKey: false, metaKey: true }), true);
  await page.closeAll();
});

test('one message at a time, each shown for 2.6 seconds', async () => {
  const page = await suite.newPage({ clock: 'install' });
  await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
  await page.evaluate(async () => {
    const { toast } = await import('./ui/toast.js');
    toast('first <b>message</b>');
  });
  await page.clock.runFor(2000);
  await page.evaluate(async () => (await import('./ui/toast.js')).toast('second'));
  assert.deepEqual(await texts(page, '.toast'), ['second']);
  await page.clock.runFor(2599);
  assert.deepEqual(await texts(page, '.toast'), ['second']);
  await page.clock.runFor(1);
  assert.deepEqual(await texts(page, '.toast'), []);
  await page.evaluate(async () => (await import('./ui/toast.js')).toast('<b>plain</b>'));
  assert.deepEqual(await texts(page, '.toast'), ['<b>plain</b>']);
  assert.equal(await page.locator('.toast b').count(), 0);
  await page.closeAll();
});

test('an engine that cannot load leaves a message instead of a dead page', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'achq-broken-'));
  try {
    fs.cpSync(SRC, root, { recursive: true });
    fs.writeFileSync(path.join(root, 'core', 'engine.wasm'), 'not a module');
    const broken = await startSuite({ root });
    try {
      await assert.rejects(broken.newPage(), /^Error: ACH Quorvelle could not start: .*CompileError/);
    } finally {
      await broken.close();
    }
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});
