// The Create ACH wizard: the step-1 rules and the stepper, the add form, the recipients table
// (amount edits, removal, pages of 200), samples, CSV import, the vault button while there is no
// vault, the review against the file it generates, and the prenote file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {
  startSuite,
  gotoPage,
  toastText,
  waitForCaption,
  loadSampleFromSidebar,
  texts,
  failEngineOnce,
  ENGINE_FAILED,
} from './helpers.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const MONDAY = new Date('2026-11-30T10:00:00Z');

async function openWizard(opts = {}) {
  const page = await suite.newPage({ now: MONDAY, ...opts });
  await page.click('#navCreate');
  return page;
}

const shownStep = (page) =>
  page.evaluate(() => ['#wizStep1', '#wizStep2', '#wizStep3'].map((c) => !document.querySelector(c).hidden));
const stepperMarks = (page) =>
  page.$$eval('#wizStepper .wiz-step', (b) =>
    b.map((x) => (x.classList.contains('active') ? 'active' : x.classList.contains('done') ? 'done' : '')),
  );
const rowNames = (page) => texts(page, '#wRows .w-name');
const importCsv = (page, name, text) =>
  page.setInputFiles('#wCsvInput', { name, mimeType: 'text/csv', buffer: Buffer.from(text) });

async function addRecipient(page, r) {
  await page.fill('#wrName', r.name ?? 'Pat Doe');
  await page.fill('#wrRouting', r.routing ?? '021000021');
  await page.fill('#wrAccount', r.account ?? '12345');
  await page.fill('#wrAmount', r.amount ?? '10.00');
  if (r.type) await page.selectOption('#wrType', r.type);
  await page.fill('#wrId', r.id ?? '');
  await page.fill('#wrAddenda', r.memo ?? '');
  await page.click('#wAddForm button[type="submit"]');
}

test('step 1: the rules in order, the stepper, and what each button checks', async () => {
  const page = await openWizard();
  assert.equal(await page.textContent('#fileName'), 'payroll-batch.ach · Guided Wizard');
  assert.deepEqual(await shownStep(page), [true, false, false]);
  assert.equal(await page.inputValue('#wEffDate'), '2026-12-01');

  const rules = [
    [{ wCompanyName: '   ' }, 'Enter your Company Name.'],
    [{ wCompanyName: 'Acme', wCompanyId: '' }, 'Enter your Company Tax ID / EIN.'],
    [{ wCompanyId: '99', wDestRouting: '021000022' }, 'Bank Routing # must be a valid 9-digit ABA routing number.'],
    [{ wDestRouting: '021-000-0' }, 'Bank Routing # must be a valid 9-digit ABA routing number.'],
    [{ wDestRouting: '021000021', wEffDate: '' }, 'Select a Pay / Effective Date.'],
  ];
  for (const [fields, message] of rules) {
    for (const [id, value] of Object.entries(fields)) await page.fill(`#${id}`, value);
    await page.click('#wNext1Btn');
    assert.equal(await page.textContent('#wStep1Err'), message);
    assert.deepEqual(await shownStep(page), [true, false, false]);
  }
  await page.fill('#wEffDate', '2026-12-02');
  await page.check('#wBalanced');
  assert.equal(await page.isHidden('#wOffsetFields'), false);
  await page.fill('#wOffsetRouting', '12345');
  await page.click('#wNext1Btn');
  assert.equal(
    await page.textContent('#wStep1Err'),
    'Funding Account Routing # must be a valid 9-digit ABA routing number.',
  );
  await page.fill('#wOffsetRouting', '121000248');

  // A failed stepper jump shows step 1 with the message; a later good jump leaves it there.
  await page.click('#wizStepper [data-wstep="2"]');
  assert.equal(await page.textContent('#wStep1Err'), 'Enter your Funding Account Number for the balancing offset.');
  assert.deepEqual(await stepperMarks(page), ['active', '', '']);
  await page.fill('#wOffsetAccount', '7001');
  await page.click('#wizStepper [data-wstep="2"]');
  assert.deepEqual(await shownStep(page), [false, true, false]);
  assert.deepEqual(await stepperMarks(page), ['done', 'active', '']);
  assert.equal(await page.textContent('#wStep1Err'), 'Enter your Funding Account Number for the balancing offset.');
  // Step 3 without recipients shows step 2, with Next disabled.
  await page.click('#wizStepper [data-wstep="3"]');
  assert.deepEqual(await shownStep(page), [false, true, false]);
  assert.equal(await page.$eval('#wNext2Btn', (b) => b.disabled), true);
  await page.click('#wBack2Btn');
  await page.click('#wNext1Btn');
  assert.equal(await page.textContent('#wStep1Err'), '');
  assert.deepEqual(await shownStep(page), [false, true, false]);

  // With the offset off, empty funding fields pass; the dashboard's step-2 tile skips the rules.
  await page.click('#wBack2Btn');
  await page.fill('#wOffsetRouting', '');
  await page.fill('#wOffsetAccount', '');
  await page.uncheck('#wBalanced');
  assert.equal(await page.isHidden('#wOffsetFields'), true);
  await page.fill('#wCompanyName', '');
  await page.click('#wizCloseBtn');
  await page.click('#wizJump2');
  assert.deepEqual(await shownStep(page), [false, true, false]);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('the add form: refusals keep the input, an add resets the form to the purpose\u2019s type', async () => {
  const page = await openWizard();
  await page.selectOption('#wPurpose', 'collect');
  assert.equal(await page.inputValue('#wrType'), 'debit');
  await page.click('#wNext1Btn');

  const refusals = [
    [{ routing: '021000022' }, 'Invalid 9-digit ABA routing number (check digit failed).'],
    [{ amount: '1,25' }, 'Enter a valid dollar amount (e.g. 1250.00).'],
    [{ amount: '100000000' }, 'Enter a valid dollar amount (e.g. 1250.00).'],
    [{ amount: '1.00', type: 'prenote' }, 'Prenote entries must have a $0.00 amount.'],
  ];
  for (const [r, message] of refusals) {
    await addRecipient(page, r);
    assert.equal(await page.textContent('#wAddErr'), message);
  }
  assert.equal(await page.inputValue('#wrAmount'), '1.00');
  assert.deepEqual(await rowNames(page), []);
  // An empty required field stops the form before the wizard sees it.
  await page.fill('#wrName', '');
  await page.click('#wAddForm button[type="submit"]');
  assert.deepEqual(await rowNames(page), []);

  await addRecipient(page, {
    name: ' jo <b>x</b> ',
    routing: '021000021',
    amount: '$1,250.5',
    type: 'savings credit',
    id: 'e7',
    memo: 'bonus',
  });
  assert.equal(await toastText(page), 'Added recipient');
  assert.equal(await page.textContent('#wAddErr'), '');
  assert.deepEqual(await rowNames(page), ['JO <B>X</B>']);
  assert.equal(await page.locator('#wRows b').count(), 0);
  const cells = await texts(page, '#wRows tr:first-child td');
  assert.deepEqual(
    [cells[0], cells[2], cells[3], cells[4], cells[6]],
    ['1', '021000021', '•2345', 'savings credit', 'E7 · BONUS'],
  );
  assert.equal(await page.inputValue('#wRows .w-amt'), '1250.50');
  assert.equal(await page.inputValue('#wrName'), '');
  assert.equal(await page.inputValue('#wrType'), 'debit');
  assert.equal(await page.textContent('#wizCountBadge'), '1');
  await page.uncheck('#maskToggle');
  assert.equal((await texts(page, '#wRows tr:first-child td'))[3], '12345');
  await page.closeAll();
});

test('samples, amount edits and removal in the table', async () => {
  const page = await openWizard();
  await page.click('#wNext1Btn');
  await page.click('#wLoadSampleBtn');
  assert.equal(await toastText(page), 'Loaded 5 sample recipients');
  await page.click('#wLoadSampleBtn');
  assert.equal((await rowNames(page)).length, 10);
  assert.equal(await page.textContent('#wizCountBadge'), '10');
  assert.equal(await page.isHidden('#wPager'), true);
  assert.equal((await texts(page, '#wRows tr:nth-child(5) td'))[6], 'INV-20931 · INV 20931 NET30');

  const amount = (i) => page.locator(`#wRows .w-amt[data-widx="${i}"]`);
  for (const [typed, shown] of [
    ['12.5', '12.50'],
    ['1,250', '1250.00'],
    ['-5', '1250.00'],
    ['1,25', '1250.00'],
  ]) {
    await amount(0).fill(typed);
    await amount(0).press('Enter');
    assert.equal(await amount(0).inputValue(), shown, typed);
  }
  await amount(0).fill('-5');
  await amount(0).press('Enter');
  assert.equal(await toastText(page), 'Enter a valid non-negative dollar amount.');
  await amount(3).fill('1');
  await amount(3).press('Enter');
  assert.equal(await toastText(page), 'Prenote amount must be $0.00.');
  assert.equal(await amount(3).inputValue(), '0.00');

  await page.click('#wRows .w-del[data-wdel="0"]');
  assert.equal((await rowNames(page)).length, 9);
  assert.equal(await page.textContent('#wizCountBadge'), '9');
  await page.closeAll();
});

test('paging past 200 recipients', async () => {
  const page = await openWizard();
  await page.click('#wNext1Btn');
  const lines = ['Name,Routing,Account,Amount'];
  for (let i = 1; i <= 401; i++) lines.push(`P${i},021000021,${i},1.00`);
  await importCsv(page, 'many.csv', lines.join('\n'));
  assert.equal(await toastText(page), 'Imported 401 valid recipient(s)');
  const pager = () => page.textContent('#wPager span');
  assert.equal(await pager(), 'Showing 1–200 of 401 recipients');
  assert.equal((await rowNames(page)).length, 200);
  assert.equal(await page.$eval('#wPrevPage', (b) => b.disabled), true);
  assert.equal(await page.textContent('#wNextPage'), 'Next 200 →');
  await page.click('#wNextPage');
  await page.click('#wNextPage');
  assert.equal(await pager(), 'Showing 401–401 of 401 recipients');
  assert.equal(await page.$eval('#wNextPage', (b) => b.disabled), true);
  assert.deepEqual(await rowNames(page), ['P401']);
  assert.equal((await texts(page, '#wRows td'))[0], '401');
  await page.click('#wRows .w-del');
  assert.equal(await pager(), 'Showing 201–400 of 400 recipients');
  await page.click('#wPrevPage');
  assert.equal((await rowNames(page))[0], 'P1');
  await page.closeAll();
});

test('CSV import: header words, skipped rows by line, markup as text', async () => {
  const page = await openWizard();
  await page.click('#wNext1Btn');
  // The step's change starts the locked stretch: its one notice comes now, 400 ms on, and not over
  // the import's message on a slow machine.
  await page.waitForFunction(() => document.querySelector('.toast')?.textContent.startsWith('Unlock or create'));
  const csv = [
    'Employee Name,Employee ID,Routing,Account,Amount,Type,Memo',
    'Ann <img src=x onerror=window.hit=1>,e1,021000021,111,10.00,,',
    'Bob,e2,021000021,222',
    'Cat,e3,021000022,333,5.00,,',
    'Dan,e4,021000021,444,"1,25",,',
    'Eve,e6,021-000-021,666,"2,500",DR,<i>rent</i>',
  ].join('\n');
  await importCsv(page, 'staff.csv', csv);
  assert.equal(await toastText(page), 'Imported 2 valid recipient(s); skipped 3 row(s) (lines 3, 4, 5)');
  assert.deepEqual(await rowNames(page), ['ANN <IMG SRC=X ONERROR=WINDOW.HIT=1>', 'EVE']);
  assert.equal(await page.locator('#wRows img, #wRows i').count(), 0);
  assert.equal((await texts(page, '#wRows tr:nth-child(2) td'))[6], 'E6 · <I>RENT</I>');
  assert.equal(await page.inputValue('#wRows .w-amt[data-widx="1"]'), '2500.00');

  await importCsv(page, 'header-only.csv', 'Name,Routing\n');
  assert.equal(await toastText(page), 'CSV has no data rows.');
  await importCsv(page, 'payee-first.csv', 'Payee,Routing,Account,Amount\nZed,021000021,9,3.00\n');
  assert.equal(await toastText(page), 'Imported 1 valid recipient(s)');
  assert.equal(await page.evaluate(() => window.hit), undefined);

  // The engine failing on a CSV (out of memory) is said, and the recipients stay as they were.
  const before = await rowNames(page);
  await failEngineOnce(page, 'parseCsv');
  await importCsv(page, 'huge.csv', 'Name,Routing,Account,Amount\nAmy,021000021,1,1.00\n');
  assert.equal(await toastText(page), `Could not import huge.csv: ${ENGINE_FAILED}`);
  assert.deepEqual(await rowNames(page), before);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('Load from Payee Vault without a vault opens the vault screen with the message', async () => {
  const page = await openWizard();
  await page.click('#wNext1Btn');
  await page.click('#wLoadVaultBtn');
  assert.equal(await toastText(page), 'Unlock your Payee Vault first, or load sample employees.');
  // The vault's section is still empty: its hidden attribute is what tells.
  assert.equal(await page.$eval('#payeeVault', (s) => s.hidden), false);
  assert.equal(await page.$eval('#createWizard', (s) => s.hidden), true);
  assert.equal(await page.$eval('[data-nav="payees"]', (b) => b.classList.contains('active')), true);
  await page.closeAll();
});

// The open file's text as the Export menu saves it (a download in a plain browser).
async function openFileText(page) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.click('#exportBtn').then(() => page.click('[data-export="ach"]')),
  ]);
  return fs.readFileSync(await download.path(), 'utf8');
}

// Entries of a file counted by their transaction codes: prenotes, then debits and credits.
function countByCode(page, text) {
  return page.evaluate(async (t) => {
    const { analyzeAch } = await import('./core/ach.js');
    const c = { credits: 0, debits: 0, prenotes: 0, creditCents: 0, debitCents: 0 };
    for (const b of analyzeAch(t).batches) {
      for (const e of b.entries) {
        if (e.tx.kind === 'prenote') c.prenotes += 1;
        else if (e.tx.direction === 'debit') {
          c.debits += 1;
          c.debitCents += e.amountCents;
        } else {
          c.credits += 1;
          c.creditCents += e.amountCents;
        }
      }
    }
    return c;
  }, text);
}

test('the review counts what the generated file holds, DR and code 47 included; failures list every error', async () => {
  const page = await openWizard();
  await page.check('#wBalanced');
  await page.fill('#wOffsetAccount', '7001');
  await page.click('#wNext1Btn');
  const csv = [
    'Name,Routing,Account,Amount,Type',
    'Ann,021000021,1,100.00,credit',
    'Bob,021000021,2,40.00,DR',
    'Cat,021000021,3,10.00,47',
    'Dan,021000021,4,0.00,28',
    'Eve,021000021,5,5.00,savings debit',
  ].join('\n');
  await importCsv(page, 'mixed.csv', csv);
  await page.click('#wNext2Btn');
  assert.deepEqual(await shownStep(page), [false, false, true]);
  assert.equal(await page.getAttribute('#wReviewStatus', 'class'), 'status pass');
  assert.equal(
    await page.textContent('#wReviewStatus'),
    '✓Ready to Create — 0 Errors6 entries · CR $100.00 · DR $100.00 · 94-character NACHA format verified.',
  );
  const cells = Object.fromEntries(
    await page.$$eval('#createWizard .summary-mini tbody td', (tds) => tds.map((td) => [td.id, td.textContent])),
  );
  assert.deepEqual(cells, {
    wrCompany: 'ACME WIDGETS INC · JPMORGAN CHASE',
    wrDate: '2026-12-01',
    wrCredits: '1 · $100.00',
    wrDebits: '4 · $100.00',
    wrPrenotes: '1',
    wrTotal: '6',
  });

  await page.click('#wInspectBtn');
  await waitForCaption(page, 'payroll-batch.ach · ');
  assert.equal(await toastText(page), 'Opened payroll-batch.ach in File Inspector');
  const counts = await countByCode(page, await openFileText(page));
  assert.deepEqual(counts, { credits: 1, debits: 4, prenotes: 1, creditCents: 10000, debitCents: 10000 });

  // A type the generator refuses: the review fails and lists it; nothing can be saved.
  await page.click('#navCreate');
  await page.click('#wNext1Btn');
  await importCsv(page, 'bad.csv', 'Name,Routing,Account,Amount,Type\nZed,021000021,9,3.00,transfer\n');
  await page.waitForFunction(() => document.querySelector('#wizCountBadge').textContent === '6');
  await page.click('#wNext2Btn');
  assert.equal(await page.getAttribute('#wReviewStatus', 'class'), 'status fail');
  assert.equal(await page.textContent('#wReviewStatus .status-text strong'), '1 Issue(s) Need Attention');
  assert.deepEqual(await texts(page, '#wStep3Err li'), ['CSV row 7: Unrecognized transaction type "transfer".']);
  assert.equal(await page.$eval('#wSaveBtn', (b) => b.disabled), true);
  assert.equal(await page.$eval('#wInspectBtn', (b) => b.disabled), true);
  assert.equal(await page.$eval('#wPrenoteBtn', (b) => b.disabled), false);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('the prenote file, saving, and the question before replacing a changed file', async () => {
  const page = await suite.newPage({ now: MONDAY });
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  await page.click('#status .btn'); // auto-fix: a change that could be undone
  await page.waitForFunction(() => !document.querySelector('#undoBtn').disabled);
  await page.click('#navCreate');
  await page.fill('#wProjectName', 'dec/payroll');
  await page.click('#wNext1Btn');
  await page.click('#wLoadSampleBtn');
  await page.click('#wNext2Btn');

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#wSaveBtn')]);
  assert.equal(download.suggestedFilename(), 'dec-payroll.ach');

  const questions = [];
  page.on('dialog', (d) => {
    questions.push(d.message());
    if (questions.length <= 2) d.dismiss();
    else d.accept();
  });
  await page.click('#wInspectBtn');
  await page.click('#wPrenoteBtn');
  assert.equal(questions.length, 2);
  assert.equal(await page.isHidden('#createWizard'), false);
  assert.equal(await page.$eval('#undoBtn', (b) => b.disabled), false);

  await page.click('#wPrenoteBtn');
  await waitForCaption(page, 'prenote-2026-12-01.ach · ');
  assert.equal(await toastText(page), 'Generated $0.00 Prenote test file (5 accounts)');
  assert.equal(await page.textContent('#issueCount'), '0');
  const entries = (await openFileText(page)).split('\r\n').filter((l) => l[0] === '6');
  assert.deepEqual(
    entries.map((l) => [l.slice(1, 3), l.slice(29, 39)]),
    [
      ['23', '0000000000'],
      ['23', '0000000000'],
      ['33', '0000000000'],
      ['23', '0000000000'],
      ['23', '0000000000'],
    ],
  );
  await page.click('#navCreate');
  await page.click('#wNext1Btn');
  assert.equal((await rowNames(page)).length, 5, 'the recipients stay');
  await page.closeAll();
});

test('a save the host refuses says so and keeps everything', async () => {
  const page = await suite.newPage({ now: MONDAY, query: null });
  await page.addInitScript(() => {
    window.hostBridge = {
      dialog: { save: (o) => Promise.resolve(`/data/${o.defaultPath}`), open: () => Promise.resolve(null) },
      invoke: () => Promise.reject('Permission denied (os error 13)'),
    };
  });
  await gotoPage(page, suite.url);
  await page.click('#navCreate');
  await page.click('#wNext1Btn');
  await page.click('#wLoadSampleBtn');
  await page.click('#wNext2Btn');
  await page.click('#wSaveBtn');
  assert.equal(await toastText(page), 'Save failed: Permission denied (os error 13)');
  assert.equal(await page.$eval('#wSaveBtn', (b) => b.disabled), false);
  assert.equal(await page.textContent('#wizCountBadge'), '5');
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
