// The unlocked vault in the page: payees added, edited, deleted, grouped and selected; CSV import;
// the bulk routing update; profiles filling the CSV → ACH screen; the run bar's totals; and the
// payment and prenote batches opened in the File Inspector. After each flow every storage key is
// read: nothing is in the clear.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, toastText, texts, waitForCaption, failEngineOnce, ENGINE_FAILED } from './helpers.mjs';
import { PASS, DEMO_SECRETS, settle, createVault, assertNothingInClear, errorText } from './vault-steps.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const dropToasts = (page) => page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));

async function nextToast(page, action) {
  await dropToasts(page);
  await action();
  return toastText(page);
}

const names = (page) => texts(page, '#vaultRows td:nth-child(2)');
const selectedIds = (page) => page.$$eval('#vaultRows .v-sel:checked', (boxes) => boxes.map((b) => b.dataset.id));
const runCells = (page) => texts(page, '#vsDebits, #vsCredits, #vsPrenotes, #vsTotal, #vsDate');

async function addPayee(page, fields) {
  const {
    name = 'X',
    routing = '021000021',
    account = '1',
    amount = '1',
    type = 'credit',
    group = 'Payroll',
    id = '',
  } = fields;
  await page.fill('#pName', name);
  await page.fill('#pRouting', routing);
  await page.fill('#pAccount', account);
  await page.fill('#pAmount', amount);
  await page.selectOption('#pType', type);
  await page.selectOption('#pGroup', group);
  await page.fill('#pId', id);
  return nextToast(page, () => page.click('#addPayeeForm button[type="submit"]'));
}

// The CSV screen's effective date, set as a user would type it there.
const setEffectiveDate = (page, date) =>
  page.evaluate(async (d) => {
    const { csv } = await (await import('./main.js')).page;
    csv.setSettings({ effectiveDate: d });
  }, date);

test('payees: the add form and its refusals, amount cells, deletion, groups and selection', async () => {
  const page = await suite.newPage();
  await createVault(page);
  for (const [fields, message] of [
    [{ routing: '021000022' }, 'Invalid 9-digit ABA routing number (check digit failed).'],
    [{ amount: '1250.505' }, 'Enter a valid non-negative dollar amount (e.g. 1250.00).'],
    [{ amount: '-5' }, 'Enter a valid non-negative dollar amount (e.g. 1250.00).'],
    [{ amount: '1', type: 'prenote' }, 'Prenote entries must have a $0.00 amount.'],
  ]) {
    assert.equal(await addPayee(page, fields), message);
    assert.equal(await page.inputValue('#pName'), 'X', 'the form keeps its values');
  }
  assert.equal((await names(page)).length, 4);

  assert.equal(
    await addPayee(page, { name: ' jane doe ', account: 'acct-77', amount: '$1,250', group: 'Vendors', id: 'inv-9' }),
    'Saved JANE DOE to encrypted vault',
  );
  assert.equal(await page.inputValue('#pName'), '');
  assert.equal(
    await addPayee(page, { name: 'pre note', account: '55', amount: '0', type: 'prenote' }),
    'Saved PRE NOTE to encrypted vault',
  );
  assert.deepEqual(await names(page), [
    'JOHN A SMITH',
    'MARIA GARCIA',
    'DAVID CHEN',
    'NORTHWIND SUPPLY CO',
    'JANE DOE',
    'PRE NOTE',
  ]);
  assert.equal((await selectedIds(page)).length, 6);
  assert.equal(await page.textContent('#statusVault'), 'Vault: Unlocked (6 payees)');

  // Amount cells: a prenote stays at zero, a bad amount is put back, a good one is stored.
  const amounts = page.locator('.vault-amt');
  await amounts.nth(5).fill('5');
  assert.equal(await nextToast(page, () => amounts.nth(5).press('Enter')), 'Prenote amount must be $0.00.');
  assert.equal(await amounts.nth(5).inputValue(), '0.00');
  await amounts.nth(0).fill('abc');
  assert.equal(await nextToast(page, () => amounts.nth(0).press('Enter')), 'Enter a valid non-negative dollar amount.');
  assert.equal(await amounts.nth(0).inputValue(), '2450.75');
  await amounts.nth(0).fill('$1,000.5');
  await amounts.nth(0).press('Enter');
  await page.waitForFunction(() => document.querySelector('.vault-amt').value === '1000.50');

  // Groups and selection: the filter limits the table, selections of other groups stay.
  await page.selectOption('#vaultGroupFilter', 'Vendors');
  assert.deepEqual(await names(page), ['NORTHWIND SUPPLY CO', 'JANE DOE']);
  await page.click('#vaultClearSelBtn');
  await page.selectOption('#vaultGroupFilter', 'all');
  assert.equal((await selectedIds(page)).length, 4);
  await page.click('#vaultRows .v-sel[data-id="p1"]');
  assert.deepEqual(await selectedIds(page), ['p2', 'p3', await page.$$eval('.v-sel', (b) => b[5].dataset.id)]);

  await page.click('#vaultRows .v-del[data-id="p2"]');
  await page.waitForFunction(() => !document.querySelector('.v-del[data-id="p2"]'));
  await settle(page);
  await page.selectOption('#vaultGroupFilter', 'Vendors');
  await page.click('#vaultRows .v-del[data-id="p4"]');
  await page.click('#vaultRows .v-del');
  await page.waitForFunction(
    () => document.querySelector('#vaultRows').textContent === 'No payees in this group yet. Add one above.',
  );
  await settle(page);

  const stored = await page.evaluate(async (pass) => {
    const { decryptVault } = await import('./core/vault.js');
    return (await decryptVault(localStorage.getItem('ach_quorvelle_vault_v1'), pass)).payees.map((p) => [
      p.name,
      p.amount,
    ]);
  }, PASS);
  assert.deepEqual(stored, [
    ['JOHN A SMITH', '1000.50'],
    ['DAVID CHEN', '3125.00'],
    ['PRE NOTE', '0.00'],
  ]);

  // The wizard's "Load from Payee Vault" takes the selected payees, in vault order.
  await page.evaluate(async () => {
    const { vault, router } = await (await import('./main.js')).page;
    vault.setSelected('p1', false);
    router.open('createWizard', { step: 2 });
  });
  assert.equal(await nextToast(page, () => page.click('#wLoadVaultBtn')), 'Loaded 2 recipient(s) from Payee Vault');
  const loaded = await page.evaluate(async () =>
    (await (await import('./main.js')).page).wizard.recipients.map((r) => r.name),
  );
  assert.deepEqual(loaded, ['DAVID CHEN', 'PRE NOTE']);
  await assertNothingInClear(page, [...DEMO_SECRETS, PASS, 'JANE DOE', 'acct-77', 'PRE NOTE']);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('CSV import adds the rows the engine reads and names the lines it skipped; the routing update moves every matching payee', async () => {
  const page = await suite.newPage();
  await createVault(page, { demo: false });
  const choose = (name, text) =>
    page.setInputFiles('#vaultImportCsvInput', { name, mimeType: 'text/csv', buffer: Buffer.from(text) });
  assert.equal(
    await nextToast(page, () => choose('empty.csv', 'Name,Routing,Account,Amount\n')),
    'CSV has no rows to import.',
  );
  const csv = [
    'Payee Name,Amount,ABA,Acct,Dept,Emp ID',
    'ann lee,"$1,000.00",021000021,111,Sales,e1',
    'bob,5,021000022,222,,e2',
    'cy,12.345,021000021,444,,e4',
    'dee,7,121000248,555,,e5',
  ].join('\n');
  assert.equal(
    await nextToast(page, () => choose('team.csv', csv)),
    'Imported 2 valid payee(s) from team.csv; skipped 2 row(s) (lines 3, 4)',
  );
  assert.deepEqual(await names(page), ['ANN LEE', 'DEE']);
  // The engine failing on a CSV (out of memory) is said; the payees stay as they were.
  await failEngineOnce(page, 'parseCsv');
  assert.equal(await nextToast(page, () => choose('huge.csv', csv)), ENGINE_FAILED);
  assert.deepEqual(await names(page), ['ANN LEE', 'DEE']);
  assert.deepEqual(await texts(page, '#vaultRows td:nth-child(3)'), ['Sales', 'Payroll']);
  assert.deepEqual(await page.$$eval('.vault-amt', (i) => i.map((x) => x.value)), ['1000.00', '7.00']);
  assert.equal((await selectedIds(page)).length, 2);
  // A group other than Payroll and Vendors shows only under all groups.
  await page.selectOption('#vaultGroupFilter', 'Payroll');
  assert.deepEqual(await names(page), ['DEE']);
  await page.selectOption('#vaultGroupFilter', 'all');

  await page.click('#vaultAbaUpdateBtn');
  for (const [old, next, message] of [
    ['0210000', '121000248', 'Enter a valid 9-digit old routing number.'],
    ['021000021', '121000249', 'New routing number fails the ABA check digit.'],
    ['026009593', '121000248', 'No payees found with routing 026009593.'],
  ]) {
    await page.fill('#abaOld', old);
    await page.fill('#abaNew', next);
    await page.click('#abaForm button[type="submit"]');
    assert.equal(await errorText(page, '#abaErr'), message);
  }
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#abaModal'), false);
  await page.click('#vaultAbaUpdateBtn');
  assert.equal(await page.inputValue('#abaOld'), '');
  await page.fill('#abaOld', '021000021');
  await page.fill('#abaNew', '026009593');
  assert.equal(
    await nextToast(page, () => page.click('#abaForm button[type="submit"]')),
    'Updated routing number on 1 payee(s)',
  );
  assert.equal(await page.isVisible('#abaModal'), false);
  assert.deepEqual(await texts(page, '#vaultRows td:nth-child(4)'), ['026009593', '121000248']);
  await settle(page);

  // A store that fails is reported with its message and nothing says the payee was saved.
  await page.evaluate(() => {
    const real = Storage.prototype.setItem;
    Storage.prototype.setItem = function setItem() {
      Storage.prototype.setItem = real;
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  });
  assert.equal(
    await addPayee(page, { name: 'eve', account: '666' }),
    'Could not save the vault: The quota has been exceeded.',
  );
  assert.equal(await page.inputValue('#pName'), 'eve', 'the form is not reset as after a save');
  assert.match(await errorText(page, '#vaultSaveErr'), /^The vault could not be stored: The quota has been exceeded\./);
  await page.fill('.vault-amt >> nth=0', '1001');
  await page.press('.vault-amt >> nth=0', 'Enter');
  await page.waitForFunction(() => document.querySelector('#vaultSaveErr').textContent === '');
  await settle(page);
  const storedNames = await page.evaluate(async (pass) => {
    const { decryptVault } = await import('./core/vault.js');
    return (await decryptVault(localStorage.getItem('ach_quorvelle_vault_v1'), pass)).payees.map((p) => p.name);
  }, PASS);
  assert.deepEqual(storedNames, ['ANN LEE', 'DEE', 'EVE'], 'the next store holds the change that failed');
  await assertNothingInClear(page, [PASS, 'ANN LEE', 'EVE', '555']);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('profiles fill the CSV → ACH settings; a new profile saves the settings as they stand', async () => {
  const page = await suite.newPage();
  await createVault(page);
  assert.equal(await page.inputValue('#vaultOrigSelect'), 'orig_chase');
  assert.equal(
    await nextToast(page, () => page.selectOption('#vaultOrigSelect', 'orig_wf')),
    'Switched origination account: ACME Vendors (Wells Fargo Balanced)',
  );
  await page.click('#csvGenBtn');
  const fields = ['#cfgDestRouting', '#cfgDestName', '#cfgSec', '#cfgDesc', '#cfgOffsetRouting', '#cfgOffsetAccount'];
  const values = [];
  for (const f of fields) values.push(await page.inputValue(f));
  assert.deepEqual(values, ['121000248', 'WELLS FARGO BANK', 'CCD', 'PURCHASE', '121000248', '000999888777']);
  assert.equal(await page.isChecked('#cfgBalanced'), true);
  assert.equal(await page.isVisible('#offsetFields'), true);

  await page.fill('#cfgDestName', 'MY BANK');
  await page.fill('#cfgCompanyName', 'MY CO');
  await page.click('#payeesBtn');
  await page.click('#vaultSaveOrigBtn');
  assert.equal(await page.inputValue('#profName'), 'MY CO (MY BANK)');
  await page.fill('#profName', '   ');
  await page.click('#profileForm button[type="submit"]');
  assert.equal(await errorText(page, '#profErr'), 'Enter a profile name.');
  await page.fill('#profName', 'My bank profile');
  assert.equal(
    await nextToast(page, () => page.click('#profileForm button[type="submit"]')),
    'Saved bank profile "My bank profile"',
  );
  assert.equal(await page.isVisible('#profileModal'), false);
  assert.deepEqual(await texts(page, '#vaultOrigSelect option'), [
    'ACME Payroll (Chase Unbalanced)',
    'ACME Vendors (Wells Fargo Balanced)',
    'My bank profile',
  ]);

  // Back to the first profile and again to the new one: its own settings come back.
  await page.selectOption('#vaultOrigSelect', 'orig_chase');
  assert.equal(await page.inputValue('#cfgDestName'), 'JPMORGAN CHASE');
  assert.equal(await page.isChecked('#cfgBalanced'), false);
  await page.selectOption('#vaultOrigSelect', { label: 'My bank profile' });
  assert.equal(await page.inputValue('#cfgDestName'), 'MY BANK');
  assert.equal(await page.inputValue('#cfgCompanyName'), 'MY CO');
  await settle(page);
  await assertNothingInClear(page, [...DEMO_SECRETS, PASS, 'My bank profile', 'MY BANK']);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('run bar totals follow the selection and the profile; batch and prenote open in the File Inspector with no finding', async () => {
  const page = await suite.newPage();
  await createVault(page);
  await setEffectiveDate(page, '2026-12-01');
  await page.selectOption('#vaultOrigSelect', 'orig_wf');
  await page.selectOption('#vaultOrigSelect', 'orig_chase');
  assert.deepEqual(await runCells(page), ['0 · $0.00', '4 · $8,808.95', '0', '4', '2026-12-01']);
  assert.match(await page.textContent('#vaultRunSummary'), /^Ready to create ACH file: /);
  assert.equal(await page.isEnabled('#vaultGenBtn'), true);

  await page.selectOption('#vaultOrigSelect', 'orig_wf');
  assert.deepEqual(await runCells(page), ['1 · $8,808.95', '4 · $8,808.95', '0', '5', '2026-12-01']);

  await page.click('#vaultClearSelBtn');
  assert.deepEqual(await runCells(page), ['0 · $0.00', '0 · $0.00', '0', '0', '2026-12-01']);
  assert.equal(await page.textContent('#vaultRunSummary'), '0 payees selected');
  for (const b of ['#vaultPrenoteBtn', '#vaultGenBtn', '#vaultSaveAchBtn'])
    assert.equal(await page.isDisabled(b), true, b);
  await page.click('#vaultSelectAllBtn');

  // The balanced batch: four credits and the offset debit, no finding.
  assert.equal(await nextToast(page, () => page.click('#vaultGenBtn')), 'Generated payee-batch.ach (5 entries)');
  await waitForCaption(page, 'payee-batch.ach · ');
  const checked = () =>
    page.evaluate(async () => {
      const { file } = await (await import('./main.js')).page;
      const entries = file.analysis.batches.flatMap((b) => b.entries);
      return {
        name: file.name,
        issues: file.analysis.issues.length,
        entries: entries.length,
        desc: file.analysis.batches[0].header.companyEntryDescription,
      };
    });
  assert.deepEqual(await checked(), { name: 'payee-batch.ach', issues: 0, entries: 5, desc: 'PURCHASE' });

  await page.click('#payeesBtn');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#vaultSaveAchBtn')]);
  assert.equal(download.suggestedFilename(), 'payee-batch.ach');

  // The prenote batch: every payee at $0.00, no offset even with the balanced profile.
  assert.equal(
    await nextToast(page, () => page.click('#vaultPrenoteBtn')),
    'Generated $0.00 Prenote test file (4 accounts)',
  );
  await waitForCaption(page, 'prenote-test.ach · ');
  assert.deepEqual(await checked(), { name: 'prenote-test.ach', issues: 0, entries: 4, desc: 'PRENOTE' });

  // A payee whose amount the engine refuses stops the batch, not the prenote.
  await page.click('#payeesBtn');
  await page.evaluate(async () => {
    const { vault } = await (await import('./main.js')).page;
    vault.payees[0].amount = '12.345';
    vault.setSelected('p1', true);
  });
  assert.match(await page.textContent('#vaultRunSummary'), /CSV row 2/);
  assert.equal(await page.isDisabled('#vaultGenBtn'), true);
  assert.equal(await page.isEnabled('#vaultPrenoteBtn'), true);
  await settle(page);
  await assertNothingInClear(page, [...DEMO_SECRETS, PASS]);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
