// The payee vault's model against a stand-in local storage, with the real envelope and the real
// project store: create, unlock, lock, reset, backups, the change of passphrase and its failures,
// the write queue, and the payee, profile and run bar operations. Every seal and open costs a
// real key derivation, so each test seals only what it checks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sealV1 } from './envelopes.mjs';
import { encryptVault, decryptVault } from '../../src/core/vault.js';
import { ProjectStore, PROJECTS_KEY } from '../../src/model/projects.js';
import { VaultState, VAULT_STORAGE_KEY, MESSAGES, csvColumns, profileSettings } from '../../src/model/vault-state.js';
import { runSummary, buildPayeePrenote } from '../../src/model/vault-batch.js';
import { analyzeAch } from '../../src/core/ach.js';

const PASS = 'correct horse battery';
const NEXT = 'a brand new passphrase';
const SHORT = 'shortpw8';

// Local storage that records writes and can be told to refuse the nth write from now.
function fakeStorage(initial = {}) {
  const data = new Map(Object.entries(initial));
  return {
    data,
    writes: [],
    failAt: 0,
    failMessage: 'The quota has been exceeded.',
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem(k, v) {
      if (this.failAt > 0 && --this.failAt === 0) throw new Error(this.failMessage);
      this.writes.push(k);
      data.set(k, String(v));
    },
    removeItem: (k) => data.delete(k),
  };
}

class FakeWizard extends EventTarget {
  projects = [];
  activeProjectId = '';
  apply(p) {
    this.activeProjectId = p.id;
  }
}

let serial = 0;
const defaultProject = (idx = 1) => ({ id: `proj_${++serial}`, projectName: `draft ${idx}`, recipients: [] });

function setup(initial) {
  const storage = fakeStorage(initial);
  const vault = new VaultState({ storage });
  const wizard = new FakeWizard();
  wizard.projects = [defaultProject(1)];
  wizard.activeProjectId = wizard.projects[0].id;
  const projects = new ProjectStore({ wizard, vault, storage, defaultProject, delayMs: 10 });
  vault.attachProjects(projects);
  const changes = [];
  vault.addEventListener('change', (e) => changes.push(e.detail.what));
  return { storage, vault, wizard, projects, changes };
}

const failure = async (promise) => {
  try {
    await promise;
  } catch (err) {
    return err.message;
  }
  return 'no failure';
};

// Nothing a user typed or a payee holds may be readable in any stored text.
function assertSealed(storage, secrets) {
  for (const [key, value] of storage.data) {
    const parsed = JSON.parse(value);
    assert.ok(parsed.ct && parsed.salt && parsed.iv, `${key} holds an envelope`);
    for (const secret of secrets) assert.ok(!value.includes(secret), `${key} holds ${secret} in the clear`);
  }
}

test('create refuses short and over-long passphrases, then stores a sealed demo vault', async () => {
  const { storage, vault, wizard } = setup();
  assert.equal(await failure(vault.unlockOrCreate('elevenchars', { demo: true })), MESSAGES.createShort);
  assert.equal(await failure(vault.unlockOrCreate('', { demo: true })), MESSAGES.createShort);
  assert.equal(
    await failure(vault.unlockOrCreate('x'.repeat(1025), { demo: true })),
    'Passphrase is invalid or too long.',
  );
  assert.equal(storage.data.size, 0);
  assert.equal(vault.unlocked, false);

  assert.equal(await vault.unlockOrCreate(PASS, { demo: true }), true);
  assert.equal(vault.unlocked, true);
  assert.deepEqual(
    vault.payees.map((p) => [p.id, p.group, p.type]),
    [
      ['p1', 'Payroll', 'credit'],
      ['p2', 'Payroll', 'credit'],
      ['p3', 'Payroll', 'savings credit'],
      ['p4', 'Vendors', 'credit'],
    ],
  );
  assert.deepEqual([...vault.selected], ['p1', 'p2', 'p3', 'p4']);
  assert.deepEqual(
    vault.originators.map((o) => o.id),
    ['orig_chase', 'orig_wf'],
  );
  const envelope = JSON.parse(storage.data.get(VAULT_STORAGE_KEY));
  assert.deepEqual([envelope.v, envelope.purpose, envelope.iter], [2, 'vault', 600000]);
  const opened = await decryptVault(storage.data.get(VAULT_STORAGE_KEY), PASS);
  assert.deepEqual(Object.keys(opened), ['payees', 'originators', 'updatedAt']);
  assert.equal(opened.payees[3].addenda, 'INV 20931 NET30');
  // The project store was opened: the project in memory sealed under the vault passphrase.
  assert.equal(wizard.projects.length, 1);
  await decryptVault(storage.data.get(PROJECTS_KEY), PASS, { purpose: 'projects' });
  assertSealed(storage, [PASS, 'JOHN A SMITH', '000123456789', 'ACME Payroll', '000999888777']);
});

test('unlock: wrong passphrase and malformed stored texts are refused with their messages; empty profiles become the demo ones', async () => {
  const good = await encryptVault({ payees: [{ id: 'x1', name: 'ANN' }], originators: [] }, PASS);
  const env = JSON.parse(good);
  const cases = [
    ['{not json', 'Invalid encrypted file format.'],
    ['[]', 'Invalid encrypted file format.'],
    [JSON.stringify({ ...env, v: '2' }), 'Invalid encrypted file format.'],
    [JSON.stringify({ ...env, iter: 50000 }), 'Unsupported or unsafe encryption parameters.'],
    [JSON.stringify({ ...env, v: 1 }), 'Unsupported legacy vault parameters.'],
    [
      JSON.stringify({ ...env, purpose: 'projects' }),
      'Encrypted file is for a different purpose or uses unsupported parameters.',
    ],
    [JSON.stringify({ ...env, salt: env.salt.slice(0, -4) }), 'Invalid salt length.'],
    [JSON.stringify({ ...env, iv: undefined }), 'Invalid IV encoding.'],
    [JSON.stringify({ ...env, ct: 'AAAA' }), 'Encrypted data is truncated.'],
  ];
  for (const [text, message] of cases) {
    const { vault, storage } = setup({ [VAULT_STORAGE_KEY]: text });
    assert.equal(await failure(vault.unlockOrCreate(PASS)), message, text);
    assert.equal(vault.unlocked, false);
    assert.equal(storage.data.get(VAULT_STORAGE_KEY), text, 'the stored text stays as it was');
  }

  const { vault, storage } = setup({ [VAULT_STORAGE_KEY]: good });
  assert.equal(await failure(vault.unlockOrCreate('')), 'Passphrase must be at least 12 characters.');
  assert.equal(
    await failure(vault.unlockOrCreate('wrong passphrase!')),
    'Incorrect passphrase or corrupted encrypted data.',
  );
  assert.equal(vault.unlocked, false);
  assert.equal(await vault.unlockOrCreate(PASS), true);
  assert.deepEqual(vault.payees, [
    {
      id: 'x1',
      group: '',
      name: 'ANN',
      routing: '',
      account: '',
      amount: '',
      type: '',
      receiverId: '',
      addenda: '',
    },
  ]);
  assert.deepEqual(
    vault.originators.map((o) => o.id),
    ['orig_chase', 'orig_wf'],
  );
  assert.equal(storage.data.get(VAULT_STORAGE_KEY), good, 'the demo profiles are stored only at the next change');
});

test('writes run one at a time in order; each seals what the vault holds when it starts; lock waits and replaces the lists', async () => {
  const { storage, vault, wizard } = setup();
  await vault.unlockOrCreate(PASS, { demo: true });
  await vault.idle();
  const adds = [
    vault.addPayee({ name: 'first', routing: '021000021', account: '1', amount: '1' }),
    vault.addPayee({ name: 'second', routing: '021000021', account: '2', amount: '2' }),
  ];
  const held = vault.payees;
  const lock = vault.lock();
  // Changes made after the lock was asked for but before it ran are in the last seal.
  assert.equal(vault.unlocked, true);
  await Promise.all(adds);
  await lock;
  assert.equal(vault.unlocked, false);
  assert.equal(vault.passphrase, '');
  assert.deepEqual(
    [vault.payees.length, vault.originators.length, vault.selected.size, vault.activeOrigId],
    [0, 0, 0, ''],
  );
  assert.equal(held.length, 6, 'the lists were replaced, not emptied in place');
  assert.equal(wizard.projects.length, 1, 'one fresh project after the lock');
  const opened = await decryptVault(storage.data.get(VAULT_STORAGE_KEY), PASS);
  assert.deepEqual(
    opened.payees.slice(-2).map((p) => p.name),
    ['FIRST', 'SECOND'],
  );

  // A save asked for after the lock writes nothing.
  const before = storage.data.get(VAULT_STORAGE_KEY);
  assert.equal(await vault.save(), false);
  assert.equal(storage.data.get(VAULT_STORAGE_KEY), before);
});

test('a failed write is reported with its message and the change stays in memory until a later write stores it', async () => {
  const { storage, vault, changes } = setup();
  await vault.unlockOrCreate(PASS);
  await vault.idle();
  const before = storage.data.get(VAULT_STORAGE_KEY);
  storage.failAt = 1;
  assert.equal(
    await failure(vault.addPayee({ name: 'x', routing: '021000021', account: '9', amount: '5' })),
    storage.failMessage,
  );
  assert.equal(vault.saveError, storage.failMessage);
  assert.ok(changes.includes('save-failed'));
  assert.equal(storage.data.get(VAULT_STORAGE_KEY), before);
  assert.equal(vault.payees.length, 1);

  assert.equal(await vault.save(), true);
  assert.equal(vault.saveError, '');
  assert.equal((await decryptVault(storage.data.get(VAULT_STORAGE_KEY), PASS)).payees[0].name, 'X');
});

test('a change of passphrase re-seals the project store first and the vault second; a failed vault write puts both back byte for byte', async () => {
  const { storage, vault, wizard, projects } = setup();
  await vault.unlockOrCreate(PASS, { demo: true });
  await vault.idle();
  await projects.persist();
  const vaultBefore = storage.data.get(VAULT_STORAGE_KEY);
  const projectsBefore = storage.data.get(PROJECTS_KEY);
  assert.ok(projectsBefore);

  assert.equal(VaultState.newPassphraseRefusal('eleven char', 'eleven char'), MESSAGES.newPassphraseLength);
  assert.equal(VaultState.newPassphraseRefusal('x'.repeat(1025), 'x'.repeat(1025)), MESSAGES.newPassphraseLength);
  assert.equal(VaultState.newPassphraseRefusal(NEXT, `${NEXT} `), MESSAGES.passphraseMismatch);
  assert.equal(VaultState.newPassphraseRefusal(NEXT, NEXT), '');

  storage.writes.length = 0;
  storage.failAt = 2; // the second write: the vault's
  assert.equal(await failure(vault.changePassphrase(NEXT)), storage.failMessage);
  assert.equal(storage.data.get(VAULT_STORAGE_KEY), vaultBefore);
  assert.equal(storage.data.get(PROJECTS_KEY), projectsBefore);
  assert.equal(vault.passphrase, PASS);
  await decryptVault(storage.data.get(VAULT_STORAGE_KEY), PASS);

  storage.writes.length = 0;
  wizard.projects[0].projectName = 'renamed in memory';
  assert.equal(await vault.changePassphrase(NEXT), true);
  assert.deepEqual(storage.writes.slice(0, 2), [PROJECTS_KEY, VAULT_STORAGE_KEY]);
  assert.equal(vault.passphrase, NEXT);
  assert.equal(
    await failure(decryptVault(storage.data.get(VAULT_STORAGE_KEY), PASS)),
    'Incorrect passphrase or corrupted encrypted data.',
  );
  assert.equal((await decryptVault(storage.data.get(VAULT_STORAGE_KEY), NEXT)).payees.length, 4);
  // The projects in memory are saved under the new passphrase after the change.
  await new Promise((r) => setTimeout(r, 30));
  await vault.idle();
  await projects.persist();
  const list = await decryptVault(storage.data.get(PROJECTS_KEY), NEXT, { purpose: 'projects' });
  assert.equal(list.projects[0].projectName, 'renamed in memory');
  assertSealed(storage, [PASS, NEXT, 'MARIA GARCIA', '9876543210']);
});

test('with no project store stored, a change seals the default project into one, and removes it again when the vault write fails', async () => {
  const { storage, vault, wizard } = setup();
  await vault.unlockOrCreate(PASS);
  await vault.idle();
  storage.data.delete(PROJECTS_KEY);
  wizard.projects = [defaultProject(1)];
  const vaultBefore = storage.data.get(VAULT_STORAGE_KEY);
  storage.failAt = 2;
  assert.equal(await failure(vault.changePassphrase(NEXT)), storage.failMessage);
  assert.equal(storage.data.has(PROJECTS_KEY), false);
  assert.equal(storage.data.get(VAULT_STORAGE_KEY), vaultBefore);
  assert.equal(vault.passphrase, PASS);
});

test('a project store sealed under another passphrase makes the change fail and leaves everything as it was', async () => {
  const foreign = await encryptVault({ projects: [] }, 'someone else entirely', { purpose: 'projects' });
  const { storage, vault } = setup({ [PROJECTS_KEY]: foreign });
  await vault.unlockOrCreate(PASS);
  await vault.idle();
  const vaultBefore = storage.data.get(VAULT_STORAGE_KEY);
  assert.equal(await failure(vault.changePassphrase(NEXT)), 'Incorrect passphrase or corrupted encrypted data.');
  assert.equal(storage.data.get(PROJECTS_KEY), foreign);
  assert.equal(storage.data.get(VAULT_STORAGE_KEY), vaultBefore);
  assert.equal(vault.passphrase, PASS);
});

test('a project store sealed as version 1 is re-sealed under the new passphrase at a change', async () => {
  const v1 = await sealV1({ activeId: 'p1', projects: [{ id: 'p1', projectName: 'kept', recipients: [] }] }, PASS);
  const { storage, vault } = setup({ [PROJECTS_KEY]: v1 });
  await vault.unlockOrCreate(PASS);
  await vault.idle();
  storage.data.set(PROJECTS_KEY, v1);
  assert.equal(await vault.changePassphrase(NEXT), true);
  const list = await decryptVault(storage.data.get(PROJECTS_KEY), NEXT, { purpose: 'projects' });
  assert.equal(list.projects[0].projectName, 'kept');
});

test('a version-1 vault under a short passphrase unlocks, stays version 1 at every save, and becomes version 2 at a change', async () => {
  const v1 = await sealV1({ payees: [], originators: [] }, SHORT);
  const { storage, vault } = setup({ [VAULT_STORAGE_KEY]: v1 });
  assert.equal(await vault.unlockOrCreate(SHORT), true);
  await vault.addPayee({ name: 'a', routing: '021000021', account: '1', amount: '1.00' });
  assert.equal(JSON.parse(storage.data.get(VAULT_STORAGE_KEY)).v, 1);
  await vault.changePassphrase(NEXT);
  assert.equal(JSON.parse(storage.data.get(VAULT_STORAGE_KEY)).v, 2);
  assertSealed(storage, [SHORT, NEXT]);
});

test('backups: export is the stored text; import stores it byte for byte or refuses with its message and changes nothing', async () => {
  const { storage, vault } = setup();
  await vault.unlockOrCreate(PASS, { demo: true });
  const backup = await vault.backupText();
  assert.equal(backup, storage.data.get(VAULT_STORAGE_KEY));

  const other = setup();
  const projectFile = await encryptVault({ format: 'x' }, PASS, { purpose: 'projects' });
  const notAVault = await encryptVault({ payees: [] }, PASS);
  for (const [text, pass, message] of [
    [backup, '', MESSAGES.importNeedsPassphrase],
    [backup, 'not the passphrase', 'Incorrect passphrase or corrupted encrypted data.'],
    [projectFile, PASS, 'Encrypted file is for a different purpose or uses unsupported parameters.'],
    [notAVault, PASS, MESSAGES.importNotAVault],
  ]) {
    assert.equal(await failure(other.vault.importBackup(text, pass)), message);
    assert.equal(other.storage.data.has(VAULT_STORAGE_KEY), false);
    assert.equal(other.vault.unlocked, false);
  }
  assert.equal(await other.vault.importBackup(backup, PASS), true);
  assert.equal(other.storage.data.get(VAULT_STORAGE_KEY), backup);
  assert.equal(other.vault.payees.length, 4);
  assert.equal(other.vault.selected.size, 4);
});

test('reset deletes the stored vault only; the project store stays', async () => {
  const { storage, vault } = setup();
  await vault.unlockOrCreate(PASS);
  await vault.idle();
  storage.data.set(PROJECTS_KEY, await encryptVault({ projects: [] }, PASS, { purpose: 'projects' }));
  await vault.reset();
  assert.equal(storage.data.has(VAULT_STORAGE_KEY), false);
  assert.equal(storage.data.has(PROJECTS_KEY), true);
  assert.equal(vault.unlocked, false);
  assert.equal(vault.stored, false);
});

test('payees: the add form, amount cells, deletion, groups and selection', async () => {
  const { vault, storage } = setup();
  await vault.unlockOrCreate(PASS, { demo: true });
  const refusals = [
    [{ routing: '021000022', amount: '1' }, MESSAGES.badRouting],
    ...['1250.505', '-5', '.50', '1.', 'abc', ''].map((amount) => [
      { routing: '021000021', amount },
      MESSAGES.badAmount,
    ]),
    [{ routing: '021000021', amount: '1', type: 'prenote' }, MESSAGES.prenoteNotZero],
  ];
  for (const [fields, message] of refusals) {
    assert.deepEqual(
      await vault.addPayee({ name: 'n', account: 'a', ...fields }),
      { refusal: message },
      JSON.stringify(fields),
    );
  }
  assert.equal(vault.payees.length, 4);

  const { payee } = await vault.addPayee({
    name: '  jane doe ',
    routing: '0210-00021',
    account: ' acct 9 ',
    amount: '$1,250',
    group: 'Vendors',
    id: ' inv-1 ',
  });
  assert.deepEqual(
    [payee.name, payee.routing, payee.account, payee.amount, payee.group, payee.receiverId, payee.type],
    ['JANE DOE', '021000021', 'acct 9', '1250.00', 'Vendors', 'INV-1', 'credit'],
  );
  assert.ok(vault.selected.has(payee.id));
  const pre = (await vault.addPayee({ name: 'p', routing: '021000021', account: '1', amount: '0', type: 'prenote' }))
    .payee;
  assert.equal(pre.amount, '0.00');

  assert.deepEqual(await vault.setAmount(pre.id, '5'), { amount: '0.00', refusal: MESSAGES.cellPrenoteNotZero });
  assert.deepEqual(await vault.setAmount('p1', 'x'), { amount: '2450.75', refusal: MESSAGES.cellBadAmount });
  assert.deepEqual(await vault.setAmount('p1', '1250.5'), { amount: '1250.50' });

  vault.setGroupFilter('Vendors');
  assert.deepEqual(
    vault.visiblePayees().map((p) => p.id),
    ['p4', payee.id],
  );
  vault.selectVisible(false);
  assert.deepEqual(
    vault.selectedPayees().map((p) => p.id),
    ['p1', 'p2', 'p3', pre.id],
  );
  vault.selectVisible(true);
  assert.equal(vault.selected.size, 6);
  vault.setSelected('p2', false);
  assert.equal(vault.selected.has('p2'), false);

  assert.equal(await vault.deletePayee('p4'), true);
  assert.equal(vault.selected.has('p4'), false);
  const opened = await decryptVault(storage.data.get(VAULT_STORAGE_KEY), PASS);
  assert.deepEqual(
    opened.payees.map((p) => p.id),
    ['p1', 'p2', 'p3', payee.id, pre.id],
  );
  assert.equal(opened.payees[0].amount, '1250.50');
  assertSealed(storage, [PASS, 'JANE DOE', 'acct 9']);
});

test('CSV import: columns found by header words, rows the engine refuses skipped with their lines; bulk routing update', async () => {
  const cases = [
    [
      ['Name', 'Routing', 'Account', 'Amount', 'Type', 'ID', 'Addenda'],
      { name: 0, routing: 1, account: 2, amount: 3, type: 4, group: -1, id: 5 },
    ],
    [
      ['Payee Name', 'Amount', 'ABA', 'Acct'],
      { name: 0, routing: 2, account: 3, amount: 1, type: -1, group: -1, id: -1 },
    ],
    [['a', 'b', 'c', 'd'], { name: 0, routing: 1, account: 2, amount: 3, type: -1, group: -1, id: -1 }],
    [
      ['Employee', 'Dept', 'Transit', 'Account'],
      { name: 0, routing: 2, account: 3, amount: 3, type: -1, group: 1, id: -1 },
    ],
  ];
  for (const [headers, cols] of cases) assert.deepEqual(csvColumns(headers), cols, headers.join(','));

  const { vault } = setup();
  await vault.unlockOrCreate(PASS);
  assert.deepEqual(await vault.importCsv('Name,Routing,Account,Amount\n'), { refusal: MESSAGES.csvEmpty });
  const csv = [
    'Employee,Routing,Account,Amount,Group,Type,Emp ID',
    'ann lee,021000021,111,"$1,000.00",Sales,debit,e1',
    'bob,021000022,222,5,,,e2', // check digit
    ',021000021,333,5,,,e3', // no name
    'cy,021000021,444,12.345,,,e4', // three decimals
    'dee,121000248,555,7,,,e5',
  ].join('\n');
  assert.deepEqual(await vault.importCsv(csv), { added: 2, skipped: [3, 4, 5] });
  assert.deepEqual(
    vault.payees.map((p) => [p.name, p.group, p.amount, p.type, p.receiverId]),
    [
      ['ANN LEE', 'Sales', '1000.00', 'debit', 'E1'],
      ['DEE', 'Payroll', '7.00', 'credit', 'E5'],
    ],
  );
  assert.equal(vault.selected.size, 2);

  assert.deepEqual(await vault.updateRouting('02100002', '121000248'), { refusal: MESSAGES.oldRouting });
  assert.deepEqual(await vault.updateRouting('021000021', '121000249'), { refusal: MESSAGES.newRouting });
  assert.deepEqual(await vault.updateRouting('026009593', '121000248'), {
    refusal: MESSAGES.noRoutingMatch('026009593'),
  });
  assert.deepEqual(await vault.updateRouting('0210-00021', '026009593'), { count: 1 });
  assert.equal(vault.payees[0].routing, '026009593');
});

test('profiles fill the settings; the run bar counts the batch the engine builds; the prenote batch zeroes every amount', async () => {
  const { vault } = setup();
  await vault.unlockOrCreate(PASS, { demo: true });
  assert.equal(vault.settleActiveProfile().id, 'orig_chase');
  const date = { effectiveDate: '2026-12-01' };
  const [chase, wf] = vault.originators.map((o) => ({ ...profileSettings(o), ...date }));

  let s = runSummary(vault.selectedPayees(), chase);
  assert.deepEqual(
    [s.ready, s.credits, s.creditCents, s.debits, s.debitCents, s.prenotes, s.total],
    [true, 4, 880895, 0, 0, 0, 4],
  );
  s = runSummary(vault.selectedPayees(), wf);
  assert.deepEqual(
    [s.ready, s.credits, s.creditCents, s.debits, s.debitCents, s.total],
    [true, 4, 880895, 1, 880895, 5],
  );
  s = runSummary(vault.selectedPayees(), { ...chase, destRouting: '' });
  assert.equal(s.ready, false);
  assert.equal(s.batch.errors[0], 'Destination bank routing number must be a valid 9-digit ABA routing number.');
  assert.deepEqual([s.credits, s.creditCents], [4, 880895]);
  assert.deepEqual(runSummary([], chase).total, 0);

  const pre = buildPayeePrenote(vault.selectedPayees(), wf);
  assert.deepEqual(pre.errors, []);
  const entries = analyzeAch(pre.text).batches.flatMap((b) => b.entries);
  assert.equal(entries.length, 4);
  assert.ok(entries.every((e) => e.amountCents === 0 && e.tx.kind === 'prenote'));

  assert.deepEqual(profileSettings({ destRouting: '021000021' }), {
    destRouting: '021000021',
    destName: '',
    originId: '',
    originName: '',
    companyName: '',
    companyId: '',
    secCode: 'PPD',
    entryDesc: 'PAYROLL',
    balancedOffset: false,
    offsetRouting: '021000021',
    offsetAccount: '',
  });
  assert.deepEqual(await vault.addProfile('   ', chase), { refusal: MESSAGES.profileName });
  const { profile } = await vault.addProfile(' Mine ', { ...chase, destName: ' SOME BANK ' });
  assert.deepEqual([profile.label, profile.destName, vault.activeOrigId], ['Mine', 'SOME BANK', profile.id]);
});

test('payees and profiles added within one millisecond get ids of their own', async () => {
  const storage = fakeStorage();
  const vault = new VaultState({ storage, now: () => new Date(1700000000000) });
  await vault.unlockOrCreate(PASS);
  const a = vault.addPayee({ name: 'a', routing: '021000021', account: '1', amount: '1' });
  const b = vault.addPayee({ name: 'b', routing: '021000021', account: '2', amount: '2' });
  const c = vault.importCsv('Name,Routing,Account,Amount\nc,021000021,3,3\nd,021000021,4,4');
  const p = vault.addProfile('mine', {});
  await Promise.all([a, b, c, p]);
  const ids = [...vault.payees, ...vault.originators].map((x) => x.id);
  assert.equal(new Set(ids).size, ids.length, ids.join(' '));
  assert.equal(vault.selected.size, 4);
});
