// The payee vault as a whole, in the page: create and its refusals, unlock and the stored texts it
// refuses, lock, reset's two clicks, backups, the change of passphrase and its failure, and a
// version-1 vault. After each flow every storage key is read: nothing is in the clear.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startSuite, toastText, texts } from './helpers.mjs';
import {
  PASS,
  DEMO_SECRETS,
  openVault,
  settle,
  createVault,
  unlockVault,
  storageTexts,
  assertNothingInClear,
  errorText,
  dropToasts,
  pageTexts,
  secretsIn,
} from './vault-steps.mjs';

const VAULT_KEY = 'ach_quorvelle_vault_v1';
const PROJECTS_KEY = 'ach_quorvelle_projects_v1';
const NEXT = 'another good passphrase';
const TOO_BIG = 'File is larger than 200 MB, which is too big for an ACH file.';
const REPLACE_TEXT = "Replace the stored vault with this backup? The stored vault's payees and profiles will be lost.";

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// The passphrase is in no field and nowhere in the page's text.
async function assertPassphraseGone(page, pass) {
  const found = await page.evaluate((p) => {
    const inFields = [...document.querySelectorAll('input')].some((i) => i.value.includes(p));
    return inFields || document.documentElement.outerHTML.includes(p) || document.body.innerText.includes(p);
  }, pass);
  assert.equal(found, false, 'the passphrase is still on the page');
}

test('create: each refusal stores nothing; a demo vault is sealed with its payees selected', async () => {
  const page = await suite.newPage();
  await openVault(page);
  assert.equal(await page.textContent('#vaultLockTitle'), 'Create Encrypted Payee Vault');
  assert.equal(await page.textContent('#vaultUnlockBtn'), 'Create & Unlock');
  assert.equal(await page.isVisible('#vaultResetBtn'), false);
  for (const [pass, message] of [
    ['', 'Choose a passphrase of at least 12 characters.'],
    ['elevenchars', 'Choose a passphrase of at least 12 characters.'],
    ['x'.repeat(1025), 'Passphrase is invalid or too long.'],
  ]) {
    await page.fill('#vaultPassInput', pass);
    await page.click('#vaultUnlockBtn');
    await page.waitForSelector('#vaultLockErr .err');
    assert.equal(await errorText(page, '#vaultLockErr'), message);
    assert.equal(await page.inputValue('#vaultPassInput'), pass, 'the field keeps its text');
    assert.deepEqual(await storageTexts(page), {});
    await page.evaluate(() => document.querySelector('#vaultLockErr').replaceChildren());
  }
  assert.equal(await page.textContent('#statusVault'), 'Vault: Not created');

  await createVault(page);
  assert.equal(await page.textContent('#statusVault'), 'Vault: Unlocked (4 payees)');
  assert.equal(await page.locator('#vaultRows .v-sel:checked').count(), 4);
  assert.deepEqual(await page.$$eval('#vaultOrigSelect option', (o) => o.map((x) => x.textContent)), [
    'ACME Payroll (Chase Unbalanced)',
    'ACME Vendors (Wells Fargo Balanced)',
  ]);
  const stored = await assertNothingInClear(page, [...DEMO_SECRETS, PASS]);
  assert.equal(JSON.parse(stored[VAULT_KEY]).v, 2);
  assert.ok(stored[PROJECTS_KEY], 'the project store was sealed under the new vault');
  await assertPassphraseGone(page, PASS);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('unlock: a wrong passphrase and each malformed stored text are refused with their message; the button waits for the unlock', async () => {
  const page = await suite.newPage();
  await createVault(page, { demo: false });
  const good = (await storageTexts(page))[VAULT_KEY];
  const env = JSON.parse(good);
  await page.click('#vaultLockBtn');
  await page.waitForSelector('#vaultLockCard:not([hidden])');
  assert.equal(await page.textContent('#vaultUnlockBtn'), 'Unlock Vault');
  assert.equal(await page.textContent('#statusVault'), 'Vault: Locked');

  // The button is disabled while the key derivation runs.
  await page.fill('#vaultPassInput', 'not the passphrase at all');
  // Read in the same task as the click: the derivation may end before another round trip.
  assert.equal(
    await page.evaluate(() => {
      const button = document.querySelector('#vaultUnlockBtn');
      button.click();
      return button.disabled;
    }),
    true,
  );
  await page.waitForSelector('#vaultLockErr .err');
  assert.equal(await errorText(page, '#vaultLockErr'), 'Incorrect passphrase or corrupted encrypted data.');
  assert.equal(await page.isDisabled('#vaultUnlockBtn'), false);
  assert.equal(await page.inputValue('#vaultPassInput'), 'not the passphrase at all');

  const cases = [
    ['{"v":2', 'Invalid encrypted file format.'],
    ['null', 'Invalid encrypted file format.'],
    [JSON.stringify({ ...env, alg: 'AES' }), 'Invalid encrypted file format.'],
    [JSON.stringify({ ...env, iter: '600000' }), 'Unsupported or unsafe encryption parameters.'],
    [JSON.stringify({ ...env, iter: 2000000 }), 'Unsupported or unsafe encryption parameters.'],
    [JSON.stringify({ ...env, v: 1 }), 'Unsupported legacy vault parameters.'],
    [
      JSON.stringify({ ...env, iter: 300000 }),
      'Encrypted file is for a different purpose or uses unsupported parameters.',
    ],
    [JSON.stringify({ ...env, salt: `${env.salt}\n` }), 'Invalid salt encoding.'],
    [JSON.stringify({ ...env, iv: 'AAAAAAAAAAAAAAAAAAAAAA==' }), 'Invalid IV length.'],
    [JSON.stringify({ ...env, ct: 'AAAAAAAAAAAAAAAAAAAA' }), 'Encrypted data is truncated.'],
    [JSON.stringify({ ...env, ct: `A${env.ct.slice(1)}` }), 'Incorrect passphrase or corrupted encrypted data.'],
  ];
  for (const [text, message] of cases) {
    await page.evaluate(([k, t]) => localStorage.setItem(k, t), [VAULT_KEY, text]);
    await page.evaluate(() => document.querySelector('#vaultLockErr').replaceChildren());
    await page.fill('#vaultPassInput', PASS);
    await page.click('#vaultUnlockBtn');
    await page.waitForSelector('#vaultLockErr .err');
    assert.equal(await errorText(page, '#vaultLockErr'), message, text);
    assert.equal((await storageTexts(page))[VAULT_KEY], text, 'the stored text stays');
  }
  await page.evaluate(([k, t]) => localStorage.setItem(k, t), [VAULT_KEY, good]);
  await page.fill('#vaultPassInput', '');
  await page.click('#vaultUnlockBtn');
  await page.waitForFunction(() => document.querySelector('#vaultLockErr').textContent.includes('at least 12'));
  assert.equal(await errorText(page, '#vaultLockErr'), 'Passphrase must be at least 12 characters.');
  await unlockVault(page);
  assert.equal(await page.textContent('#vaultRows'), 'No payees in this group yet. Add one above.');
  await assertNothingInClear(page, [PASS, 'ACME Payroll']);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('lock clears the passphrase fields, the dialogs, the payees and the bank settings a profile filled', async () => {
  const page = await suite.newPage();
  await createVault(page);
  // The second profile fills the CSV screen's settings.
  await page.selectOption('#vaultOrigSelect', 'orig_wf');
  await page.click('#vaultChangePassBtn');
  await page.fill('#vaultNewPass', NEXT);
  await page.evaluate(() => document.querySelector('#vaultAbaUpdateBtn').click());
  assert.equal(await page.isVisible('#abaModal'), true);
  const held = await page.evaluate(async () => {
    const { vault } = await (await import('./main.js')).page;
    window.heldPayees = vault.payees;
    return vault.payees.length;
  });
  assert.equal(held, 4);
  await page.evaluate(async () => {
    const { vault } = await (await import('./main.js')).page;
    await vault.lock();
  });
  await page.waitForSelector('#vaultLockCard:not([hidden])');
  assert.equal(await page.isVisible('#abaModal'), false);
  assert.equal(await page.isVisible('#vaultPassModal'), false);
  assert.equal(await page.inputValue('#vaultNewPass'), '');
  const after = await page.evaluate(async () => {
    const { vault, csv } = await (await import('./main.js')).page;
    return {
      unlocked: vault.unlocked,
      passphrase: vault.passphrase,
      payees: vault.payees.length,
      selected: vault.selected.size,
      held: window.heldPayees.length,
      settings: [csv.settings.destRouting, csv.settings.originId, csv.settings.offsetAccount],
    };
  });
  assert.deepEqual(after, { unlocked: false, passphrase: '', payees: 0, selected: 0, held: 4, settings: ['', '', ''] });
  // The CSV screen's fields are empty and its check was re-run on them.
  await page.click('#csvGenBtn');
  assert.equal(await page.inputValue('#cfgDestRouting'), '');
  assert.equal(await page.inputValue('#cfgOffsetAccount'), '');
  assert.equal(await page.textContent('#statusVault'), 'Vault: Locked');

  // After a new unlock the run bar reports the missing destination routing.
  await openVault(page);
  await unlockVault(page);
  assert.equal(
    await page.textContent('#vaultRunSummary'),
    'Destination bank routing number must be a valid 9-digit ABA routing number.',
  );
  assert.equal(await page.isDisabled('#vaultGenBtn'), true);
  await assertNothingInClear(page, [...DEMO_SECRETS, PASS]);
  await assertPassphraseGone(page, PASS);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

// What the unlocked demo vault puts on the page that a page without it never holds: the payees'
// names, routing and account numbers (in full, masking off), amounts and IDs, the profiles' labels
// and the offset account the Wells Fargo profile fills in; and what was typed into the add form,
// the profile dialog and the routing update before the lock.
const SHOWN_WHILE_UNLOCKED = [
  ...['JOHN A SMITH', 'MARIA GARCIA', 'DAVID CHEN', 'NORTHWIND SUPPLY CO'],
  ...['111000614', '321070780', '026009593'],
  ...['000123456789', '9876543210', '55500011', '7788990011'],
  ...['2450.75', '1983.20', '3125.00'],
  ...['EMP0001', 'EMP0002', 'EMP0003', 'INV-20931'],
  ...['ACME Payroll (Chase Unbalanced)', 'ACME Vendors (Wells Fargo Balanced)', '000999888777'],
  ...['TYPED PAYEE', '091000019', '4242424242', 'TYPEDID77', 'ZEPHYR TREASURY', '026013673'],
];
const SUMMARY_CELLS = '#vsDebits, #vsCredits, #vsPrenotes, #vsTotal, #vsDate, #vaultRunSummary';

test('lock leaves none of the vault in the page: not in the hidden table, the run bar, the profile select or a typed field', async () => {
  const page = await suite.newPage();
  await openVault(page);
  assert.deepEqual(secretsIn(await pageTexts(page), SHOWN_WHILE_UNLOCKED), [], 'a fresh page holds none of them');
  const lockedSummary = await texts(page, SUMMARY_CELLS);

  await createVault(page);
  await page.evaluate(() => document.querySelector('#maskToggle').click());
  assert.equal(await page.isChecked('#maskToggle'), false);
  await page.selectOption('#vaultOrigSelect', 'orig_wf');
  for (const [field, value] of [
    ['#pName', 'TYPED PAYEE'],
    ['#pRouting', '091000019'],
    ['#pAccount', '4242424242'],
    ['#pId', 'TYPEDID77'],
  ])
    await page.fill(field, value);
  await page.click('#vaultSaveOrigBtn');
  await page.fill('#profName', 'ZEPHYR TREASURY');
  await page.keyboard.press('Escape');
  await page.click('#vaultAbaUpdateBtn');
  await page.fill('#abaOld', '026009593');
  await page.fill('#abaNew', '026013673');
  await page.keyboard.press('Escape');
  assert.deepEqual(
    secretsIn(await pageTexts(page), SHOWN_WHILE_UNLOCKED),
    SHOWN_WHILE_UNLOCKED,
    'the unlocked page shows every one of them',
  );
  assert.notDeepEqual(await texts(page, SUMMARY_CELLS), lockedSummary);

  // A message naming a profile is on screen as the vault is locked: it goes with the lock.
  await page.selectOption('#vaultOrigSelect', 'orig_chase');
  await page.waitForSelector('.toast');
  await page.click('#vaultLockBtn');
  await page.waitForSelector('#vaultLockCard:not([hidden])');
  await settle(page);
  assert.equal(await page.locator('.toast').count(), 0);
  assert.deepEqual(secretsIn(await pageTexts(page), SHOWN_WHILE_UNLOCKED), []);
  assert.equal(await page.locator('#vaultOrigSelect option').count(), 0);
  assert.deepEqual(await texts(page, SUMMARY_CELLS), lockedSummary);
  for (const button of ['#vaultPrenoteBtn', '#vaultGenBtn', '#vaultSaveAchBtn'])
    assert.equal(await page.isDisabled(button), true, button);

  // Unlocking again draws it all afresh.
  await unlockVault(page);
  assert.equal(await page.locator('#vaultRows .v-sel').count(), 4);
  assert.deepEqual(await page.$$eval('#vaultOrigSelect option', (o) => o.map((x) => x.value)), [
    'orig_chase',
    'orig_wf',
  ]);
  assert.match(await page.textContent('#vaultRunSummary'), /^Ready to create ACH file|must be/);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('reset asks twice within 3.5 s, and deletes only the stored vault', async () => {
  const page = await suite.newPage({ clock: 'install' });
  await createVault(page, { demo: false });
  const projects = (await storageTexts(page))[PROJECTS_KEY];
  await page.click('#vaultLockBtn');
  await page.waitForSelector('#vaultResetBtn:visible');

  await page.click('#vaultResetBtn');
  assert.equal(await page.textContent('#vaultResetBtn'), 'Click again to permanently delete vault');
  await page.clock.runFor(3600);
  assert.equal(await page.textContent('#vaultResetBtn'), 'Reset / Delete local vault');
  assert.ok((await storageTexts(page))[VAULT_KEY], 'a click after the window only armed the button');

  await page.click('#vaultResetBtn');
  await page.clock.runFor(3000);
  await page.click('#vaultResetBtn');
  await page.waitForFunction(() => document.querySelector('#statusVault').textContent === 'Vault: Not created');
  assert.equal(await toastText(page), 'Local vault deleted');
  assert.equal(await page.textContent('#vaultLockTitle'), 'Create Encrypted Payee Vault');
  assert.deepEqual(await storageTexts(page), { [PROJECTS_KEY]: projects });
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('a backup exported is the stored text, and imported into a fresh page is stored byte for byte', async () => {
  const page = await suite.newPage();
  await createVault(page);
  const stored = (await storageTexts(page))[VAULT_KEY];
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#vaultBackupBtn')]);
  assert.equal(download.suggestedFilename(), 'payees-backup.achvault');
  const bytes = await new Promise((resolve, reject) => {
    download.createReadStream().then((stream) => {
      const parts = [];
      stream.on('data', (c) => parts.push(c));
      stream.on('end', () => resolve(Buffer.concat(parts)));
      stream.on('error', reject);
    }, reject);
  });
  assert.equal(bytes.toString('utf8'), stored);
  await page.closeAll();

  const fresh = await suite.newPage();
  await openVault(fresh);
  const choose = (buffer) =>
    fresh.setInputFiles('#vaultImportInput', {
      name: 'payees-backup.achvault',
      mimeType: 'application/octet-stream',
      buffer,
    });
  await choose(bytes);
  assert.equal(
    await toastText(fresh),
    'Vault backup was not imported: Enter the backup passphrase in the vault passphrase field first.',
  );
  const projectFile = await fresh.evaluate(async (p) => {
    const { encryptVault } = await import('./core/vault.js');
    return encryptVault({ format: 'ach-quorvelle-project', project: {} }, p, { purpose: 'projects' });
  }, PASS);
  await fresh.fill('#vaultPassInput', PASS);
  await fresh.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
  await choose(Buffer.from(projectFile));
  assert.equal(
    await toastText(fresh),
    'Vault backup was not imported: Encrypted file is for a different purpose or uses unsupported parameters.',
  );
  assert.deepEqual(await storageTexts(fresh), {});

  await fresh.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
  await choose(bytes);
  await fresh.waitForSelector('#vaultBody:not([hidden])');
  await settle(fresh);
  assert.equal((await storageTexts(fresh))[VAULT_KEY], stored);
  assert.equal(await fresh.textContent('#statusVault'), 'Vault: Unlocked (4 payees)');
  await assertNothingInClear(fresh, [...DEMO_SECRETS, PASS]);
  await assertPassphraseGone(fresh, PASS);
  assert.deepEqual(fresh.errors, []);
  await fresh.closeAll();
});

test('a backup chosen while a vault is stored asks first: keeping it changes nothing, replacing stores the backup', async () => {
  const page = await suite.newPage();
  await createVault(page);
  const backup = await page.evaluate(async (pass) => {
    const { encryptVault } = await import('./core/vault.js');
    const payee = {
      id: 'b1',
      group: 'Payroll',
      name: 'BACKUP PAYEE',
      routing: '021000021',
      account: '51',
      amount: '3',
    };
    return encryptVault({ payees: [payee], originators: [] }, pass, { purpose: 'vault' });
  }, PASS);
  await page.click('#vaultLockBtn');
  await page.waitForSelector('#vaultLockCard:not([hidden])');
  const before = await storageTexts(page);
  await page.fill('#vaultPassInput', PASS);
  const choose = () =>
    page.setInputFiles('#vaultImportInput', {
      name: 'other.achvault',
      mimeType: 'application/octet-stream',
      buffer: Buffer.from(backup),
    });

  for (const [how, keep] of [
    ['the keep button', () => page.click('#confirmKeepBtn')],
    ['Escape', () => page.keyboard.press('Escape')],
  ]) {
    await dropToasts(page);
    await choose();
    await page.waitForSelector('#confirmModal[open]');
    const asked = await Promise.all(
      ['#confirmText', '#confirmGoBtn', '#confirmKeepBtn'].map((s) => page.textContent(s)),
    );
    assert.deepEqual(asked, [REPLACE_TEXT, 'Replace stored vault', 'Keep stored vault']);
    await keep();
    assert.equal(await toastText(page), 'Backup not imported; the stored vault was kept.', how);
    await settle(page);
    assert.deepEqual(await storageTexts(page), before, how);
    assert.equal(await page.isVisible('#vaultLockCard'), true, how);
    assert.equal(await page.textContent('#statusVault'), 'Vault: Locked', how);
    assert.equal(await page.inputValue('#vaultPassInput'), PASS, how);
  }

  await dropToasts(page);
  await choose();
  await page.click('#confirmGoBtn');
  assert.equal(await toastText(page), 'Encrypted vault backup imported and unlocked.');
  await page.waitForSelector('#vaultBody:not([hidden])');
  await settle(page);
  assert.equal((await storageTexts(page))[VAULT_KEY], backup);
  assert.equal(await page.textContent('#statusVault'), 'Vault: Unlocked (1 payees)');
  assert.deepEqual(await texts(page, '#vaultRows td:nth-child(2)'), ['BACKUP PAYEE']);
  assert.equal(await page.inputValue('#vaultPassInput'), '');
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test("a CSV or a backup over 200 MiB is refused by the page's reader with its message, and nothing changes", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vault-huge-'));
  // A sparse file: a start the import would take, then zeros to one byte over the limit.
  const huge = (name, start) => {
    const file = path.join(dir, name);
    fs.writeFileSync(file, start);
    fs.truncateSync(file, 209715201);
    return file;
  };
  const page = await suite.newPage();
  try {
    await createVault(page);
    const before = await storageTexts(page);
    const names = () => texts(page, '#vaultRows td:nth-child(2)');
    const shown = await names();

    await dropToasts(page);
    await page.setInputFiles(
      '#vaultImportCsvInput',
      huge('payees.csv', 'Name,Routing,Account,Amount\nBIG ONE,021000021,1,1\n'),
    );
    assert.equal(await toastText(page), TOO_BIG);
    await settle(page);
    assert.deepEqual(await names(), shown);
    assert.deepEqual(await storageTexts(page), before);

    // The stored vault's own text, padded: read whole it would be offered as a backup.
    await page.click('#vaultLockBtn');
    await page.waitForSelector('#vaultLockCard:not([hidden])');
    await page.fill('#vaultPassInput', PASS);
    await dropToasts(page);
    await page.setInputFiles('#vaultImportInput', huge('payees.achvault', before[VAULT_KEY]));
    assert.equal(await toastText(page), TOO_BIG);
    await settle(page);
    assert.equal(await page.isVisible('#confirmModal'), false);
    assert.deepEqual(await storageTexts(page), before);
    assert.equal(await page.textContent('#statusVault'), 'Vault: Locked');
    assert.equal(await page.inputValue('#vaultPassInput'), PASS);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.closeAll();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('change of passphrase: refusals, a failed second write that leaves both stored texts as they were, then success', async () => {
  const page = await suite.newPage();
  await createVault(page);
  await page.click('#vaultChangePassBtn');
  for (const [next, confirm, message] of [
    ['short one', 'short one', 'New passphrase must be between 12 and 1024 characters.'],
    [NEXT, `${NEXT}!`, 'Passphrases do not match.'],
  ]) {
    await page.fill('#vaultNewPass', next);
    await page.fill('#vaultConfirmPass', confirm);
    await page.click('#vaultPassSaveBtn');
    assert.equal(await errorText(page, '#vaultPassErr'), message);
  }

  const before = await storageTexts(page);
  assert.ok(before[VAULT_KEY] && before[PROJECTS_KEY]);
  // Storage refuses the second write from now on: the vault's, after the project store's.
  await page.evaluate(() => {
    const real = Storage.prototype.setItem;
    let writes = 0;
    Storage.prototype.setItem = function setItem(key, value) {
      writes += 1;
      if (writes === 2) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return real.call(this, key, value);
    };
    window.restoreStorage = () => {
      Storage.prototype.setItem = real;
    };
  });
  await page.fill('#vaultNewPass', NEXT);
  await page.fill('#vaultConfirmPass', NEXT);
  await page.click('#vaultPassSaveBtn');
  await page.waitForFunction(() => document.querySelector('#vaultPassErr').textContent.startsWith('Could not change'));
  assert.equal(await errorText(page, '#vaultPassErr'), 'Could not change passphrase: The quota has been exceeded.');
  await page.evaluate(() => window.restoreStorage());
  await settle(page);
  const afterFailure = await storageTexts(page);
  assert.equal(afterFailure[VAULT_KEY], before[VAULT_KEY]);
  assert.equal(afterFailure[PROJECTS_KEY], before[PROJECTS_KEY]);
  assert.equal(await page.isVisible('#vaultPassModal'), true);
  assert.equal(await page.isEnabled('#vaultPassSaveBtn'), true);

  // The old passphrase still opens the vault.
  await page.click('#vaultLockBtn');
  await unlockVault(page, PASS);

  await page.click('#vaultChangePassBtn');
  await page.fill('#vaultNewPass', NEXT);
  await page.fill('#vaultConfirmPass', NEXT);
  await page.click('#vaultPassSaveBtn');
  assert.equal(await toastText(page), 'Vault passphrase changed; vault and saved projects re-encrypted.');
  assert.equal(await page.isVisible('#vaultPassModal'), false);
  await settle(page);
  const opened = await page.evaluate(
    async ([pass, next]) => {
      const { decryptVault } = await import('./core/vault.js');
      const vault = localStorage.getItem('ach_quorvelle_vault_v1');
      const projects = localStorage.getItem('ach_quorvelle_projects_v1');
      const old = await decryptVault(vault, pass).then(
        () => 'opened',
        (e) => e.message,
      );
      const v = await decryptVault(vault, next);
      const p = await decryptVault(projects, next, { purpose: 'projects' });
      return { old, payees: v.payees.length, projects: p.projects.length };
    },
    [PASS, NEXT],
  );
  assert.deepEqual(opened, { old: 'Incorrect passphrase or corrupted encrypted data.', payees: 4, projects: 1 });
  await page.click('#vaultLockBtn');
  await unlockVault(page, NEXT);
  await assertNothingInClear(page, [...DEMO_SECRETS, PASS, NEXT]);
  await assertPassphraseGone(page, NEXT);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('a version-1 vault with a short passphrase unlocks, stays version 1 when changed, and asks for a longer passphrase for projects', async () => {
  const page = await suite.newPage();
  const SHORT = 'pw8chars';
  const v1 = await page.evaluate(async (pass) => {
    const { encryptVault } = await import('./core/vault.js');
    const payee = {
      id: 'x1',
      group: 'Payroll',
      name: 'OLD PAYEE',
      routing: '021000021',
      account: '4444',
      amount: '1.00',
      type: 'credit',
    };
    return encryptVault({ payees: [payee], originators: [] }, pass, { allowLegacyPassphrase: true });
  }, SHORT);
  assert.equal(JSON.parse(v1).v, 1);
  await page.evaluate(([k, t]) => localStorage.setItem(k, t), [VAULT_KEY, v1]);
  await openVault(page);
  await unlockVault(page, SHORT);
  assert.equal(
    await toastText(page),
    'Change the vault passphrase to at least 12 characters to enable encrypted project auto-save.',
  );
  assert.equal(await page.textContent('#statusVault'), 'Vault: Unlocked (1 payees)');
  await page.fill('.vault-amt', '2.50');
  await page.press('.vault-amt', 'Enter');
  await settle(page);
  assert.equal(JSON.parse((await storageTexts(page))[VAULT_KEY]).v, 1);

  await page.click('#vaultChangePassBtn');
  await page.fill('#vaultNewPass', NEXT);
  await page.fill('#vaultConfirmPass', NEXT);
  await page.click('#vaultPassSaveBtn');
  await page.waitForSelector('#vaultPassModal', { state: 'hidden' });
  await settle(page);
  const stored = await assertNothingInClear(page, ['OLD PAYEE', '4444', SHORT, NEXT]);
  assert.equal(JSON.parse(stored[VAULT_KEY]).v, 2);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
