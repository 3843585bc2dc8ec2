// The project store against a stand-in wizard, vault and local storage: the auto-save's gates,
// debounce and chain, what a stored text is taken for, and project files. Seals cost a real key
// derivation (600,000 iterations) each, so the tests seal only what they check.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sealV1 } from './envelopes.mjs';
import { encryptVault, decryptVault } from '../../src/core/vault.js';
import {
  ProjectStore,
  PROJECTS_KEY,
  MESSAGES,
  InvalidProjectFileError,
  projectFileName,
  projectStep,
} from '../../src/model/projects.js';

const PASS = 'correct horse battery';
const SHORT = 'elevenchars';
const PROJECTS_PURPOSE = { purpose: 'projects' };

let serial = 0;
function defaultProject(idx = 1) {
  serial += 1;
  return {
    id: `proj_${serial}_${idx}`,
    step: 1,
    projectName: idx === 1 ? 'payroll-batch' : `payroll-batch-${idx}`,
    companyName: 'ACME WIDGETS INC',
    recipients: [],
    filePath: null,
    updatedAt: new Date().toISOString(),
  };
}

// What the store needs of the wizard: the list, the active id, applying a project, and `draft`
// announced after each change of the active project.
class FakeWizard extends EventTarget {
  constructor(projects) {
    super();
    this.projects = projects;
    this.activeProjectId = projects[0]?.id ?? '';
  }

  apply(p) {
    this.activeProjectId = p.id;
  }

  changed() {
    this.dispatchEvent(new Event('draft'));
  }
}

// Local storage that records each write and its time, and can be told to refuse writes.
function fakeStorage(initial) {
  const data = new Map(initial === undefined ? [] : [[PROJECTS_KEY, initial]]);
  return {
    writes: [],
    refuse: null,
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem(k, v) {
      if (this.refuse) throw new Error(this.refuse);
      this.writes.push({ at: Date.now(), text: v });
      data.set(k, String(v));
    },
    get stored() {
      return data.get(PROJECTS_KEY) ?? null;
    },
  };
}

function setup({ projects, stored, unlocked = true, passphrase = PASS, delayMs, ask } = {}) {
  const wizard = new FakeWizard(projects ?? [defaultProject(1)]);
  const vault = { unlocked, passphrase: unlocked ? passphrase : '' };
  const storage = fakeStorage(stored);
  const store = new ProjectStore({ wizard, vault, storage, defaultProject, delayMs, ask });
  const notices = [];
  store.addEventListener('notice', (e) => notices.push(e.detail.message));
  return { wizard, vault, storage, store, notices };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const openStored = (storage, passphrase = PASS) => decryptVault(storage.stored, passphrase, PROJECTS_PURPOSE);

test('save requests are refused while the vault is locked or its passphrase is short, one notice per stretch', async () => {
  const { store, wizard, vault, storage, notices } = setup({ unlocked: false, delayMs: 20 });
  wizard.changed();
  assert.equal(await store.persist(), false);
  assert.deepEqual(notices, [MESSAGES.autosaveLocked]);

  // The two refusals share one flag.
  Object.assign(vault, { unlocked: true, passphrase: SHORT });
  assert.equal(await store.persist(), false);
  assert.deepEqual(notices, [MESSAGES.autosaveLocked]);
  assert.equal(storage.writes.length, 0);

  // An accepted request clears it: the next refusal shows its notice again.
  vault.passphrase = PASS;
  assert.equal(await store.persist(), true);
  Object.assign(vault, { unlocked: false, passphrase: '' });
  assert.equal(await store.persist(), false);
  vault.unlocked = true;
  vault.passphrase = SHORT;
  assert.equal(await store.persist(), false);
  assert.deepEqual(notices, [MESSAGES.autosaveLocked, MESSAGES.autosaveLocked]);
  assert.equal(storage.writes.length, 1);
});

test('ten requests in a burst give one seal, written 400 ms after the last, all answered alike', async () => {
  const { store, wizard, storage } = setup();
  const answers = [];
  let last = 0;
  for (let i = 0; i < 10; i++) {
    wizard.projects[0].projectName = `name-${i}`;
    if (i === 0) wizard.changed();
    answers.push(store.persist());
    last = Date.now();
    await sleep(30);
  }
  assert.deepEqual(await Promise.all(answers), Array(10).fill(true));
  assert.equal(storage.writes.length, 1);
  assert.ok(storage.writes[0].at - last >= 400, `written ${storage.writes[0].at - last} ms after the last request`);

  const envelope = JSON.parse(storage.stored);
  assert.deepEqual([envelope.v, envelope.purpose, envelope.iter], [2, 'projects', 600000]);
  const opened = await openStored(storage);
  assert.deepEqual(Object.keys(opened), ['activeId', 'projects', 'updatedAt']);
  assert.equal(opened.activeId, wizard.activeProjectId);
  assert.equal(opened.projects[0].projectName, 'name-9');
  assert.match(opened.updatedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.ok(!storage.stored.includes('name-9'));
});

test('a change during a running seal is written by a second seal after it; the later state wins', async () => {
  const { store, wizard, storage } = setup({ delayMs: 10 });
  wizard.projects[0].projectName = 'first';
  const first = store.persist();
  await sleep(60); // the first seal is deriving its key
  wizard.projects[0] = { ...wizard.projects[0], projectName: 'second' };
  const second = store.persist();
  assert.deepEqual([await first, await second], [true, true]);
  assert.equal(storage.writes.length, 2);
  assert.equal((await openStored(storage)).projects[0].projectName, 'second');
});

test('locking, or a passphrase change, before the write stores nothing and answers false', async () => {
  const locked = setup();
  const waiting = locked.store.persist();
  await sleep(100);
  Object.assign(locked.vault, { unlocked: false, passphrase: '' });
  locked.store.dropForLock();
  assert.equal(await waiting, false);
  assert.equal(locked.wizard.projects.length, 1);
  assert.equal(locked.wizard.projects[0].projectName, 'payroll-batch');

  // The timer ended and the seal is running when the passphrase changes.
  const changed = setup({ delayMs: 10 });
  const pending = changed.store.persist();
  await sleep(50);
  changed.vault.passphrase = 'another passphrase';
  assert.equal(await pending, false);
  await sleep(450);
  assert.equal(locked.storage.writes.length + changed.storage.writes.length, 0);
});

test('a refused write is reported and the next request tries again', async () => {
  const { store, storage, notices } = setup({ delayMs: 10 });
  storage.refuse = 'The quota has been exceeded.';
  assert.equal(await store.persist(), false);
  assert.deepEqual(notices, ['Could not securely save projects: The quota has been exceeded.']);
  storage.refuse = null;
  assert.equal(await store.persist(), true);
  assert.equal(storage.writes.length, 1);
});

test('opening the stored list: sealed, version 1 and earlier unsealed lists replace the list; the last two are sealed anew', async () => {
  const a = { ...defaultProject(1), projectName: 'alpha' };
  const b = { ...defaultProject(2), projectName: 'beta' };
  const content = { activeId: b.id, projects: [a, b], updatedAt: '2026-01-01T00:00:00.000Z' };
  const cases = [
    ['version 2', await encryptVault(content, PASS, PROJECTS_PURPOSE), 0],
    ['version 1', await sealV1(content, PASS), 1],
    ['unsealed', JSON.stringify(content), 1],
  ];
  for (const [label, stored, rewrites] of cases) {
    const { store, wizard, storage, notices } = setup({ stored, delayMs: 10 });
    await store.load();
    assert.deepEqual(
      wizard.projects.map((p) => p.projectName),
      ['alpha', 'beta'],
      label,
    );
    assert.equal(wizard.activeProjectId, b.id, label);
    assert.equal(storage.writes.length, rewrites, label);
    assert.equal(JSON.parse(storage.stored).v, rewrites ? 2 : (JSON.parse(stored).v ?? undefined), label);
    assert.deepEqual(notices, [], label);
  }

  // An active id that names no project applies the first; an empty list gives one default.
  const other = setup({ stored: await encryptVault({ activeId: 'gone', projects: [a, b] }, PASS, PROJECTS_PURPOSE) });
  await other.store.load();
  assert.equal(other.wizard.activeProjectId, a.id);
  const empty = setup({ stored: JSON.stringify({ projects: [] }), passphrase: SHORT });
  await empty.store.load();
  assert.deepEqual(
    empty.wizard.projects.map((p) => p.projectName),
    ['payroll-batch'],
  );
  // Under a short passphrase the unsealed text stays, with the notice.
  assert.equal(empty.storage.stored, JSON.stringify({ projects: [] }));
  assert.deepEqual(empty.notices, [MESSAGES.autosaveShortPassphrase]);
});

test('a stored text that is no project list is reported, kept, and written over only after the user changes a project and agrees', async () => {
  const sealedElsewhere = await encryptVault(
    { activeId: 'x', projects: [defaultProject(1)] },
    'some other passphrase',
    PROJECTS_PURPOSE,
  );
  const cases = [
    ['not json', 'Could not load projects: Unexpected token'],
    ['{"ct":"AAAA","projects":[]}', 'Could not load projects: the stored text is not a saved project list.'],
    ['[{"projects":[]}]', 'Could not load projects: the stored text is not a saved project list.'],
    ['{"projects":"x"}', 'Could not load projects: the stored text is not a saved project list.'],
    ['{"v":3,"ct":"AAAA"}', 'Could not load projects: the stored text is not a saved project list.'],
    ['"projects"', 'Could not load projects: the stored text is not a saved project list.'],
    [sealedElsewhere, 'Saved projects could not be unlocked: Incorrect passphrase or corrupted encrypted data.'],
    ['{"v":2,"alg":"x"}', 'Saved projects could not be unlocked: Invalid encrypted file format.'],
  ];
  for (const [stored, message] of cases) {
    const { store, wizard, storage, notices } = setup({ stored, delayMs: 10 });
    await store.load();
    assert.equal(notices.length, 1, stored);
    assert.ok(notices[0].startsWith(message), `${notices[0]} / ${message}`);
    assert.deepEqual(
      wizard.projects.map((p) => p.projectName),
      ['payroll-batch'],
      stored,
    );
    // Requests that change nothing (a step recorded again, a new snapshot time) leave it alone.
    wizard.projects[0] = { ...wizard.projects[0], updatedAt: new Date(0).toISOString() };
    assert.equal(await store.persist(), false, stored);
    assert.equal(storage.stored, stored);
  }

  // A change asks once; each request waiting meanwhile hears the one answer.
  for (const agree of [false, true]) {
    const questions = [];
    const { store, wizard, storage, notices } = setup({
      stored: 'not json',
      delayMs: 10,
      ask: (question) => {
        questions.push(question.message);
        return sleep(20).then(() => agree);
      },
    });
    await store.load();
    wizard.projects[0] = { ...wizard.projects[0], projectName: 'renamed' };
    const answers = await Promise.all([store.persist(), store.persist()]);
    assert.deepEqual(answers, [agree, agree]);
    assert.deepEqual(questions, [MESSAGES.replaceUnreadable.message]);
    if (agree) {
      assert.equal((await openStored(storage)).projects[0].projectName, 'renamed');
      continue;
    }
    assert.equal(storage.stored, 'not json');
    assert.equal(notices.at(-1), MESSAGES.unreadableKept);
    // Declined: later changes are held in memory without asking again, until the next opening.
    wizard.projects[0].projectName = 'again';
    assert.equal(await store.persist(), false);
    assert.equal(questions.length, 1);
    assert.equal(storage.writes.length, 0);
    assert.equal(wizard.projects[0].projectName, 'again');
    await store.load();
    wizard.projects[0] = { ...wizard.projects[0], projectName: 'third' };
    assert.equal(await store.persist(), false);
    assert.equal(questions.length, 2);
    assert.equal(storage.stored, 'not json');
  }
});

test('a change while the stored list is being opened is not written before the list has been read', async () => {
  const stored = await encryptVault(
    { activeId: 'b', projects: [{ ...defaultProject(1), id: 'b', projectName: 'stored' }] },
    PASS,
    PROJECTS_PURPOSE,
  );
  const { store, wizard, storage } = setup({ stored, delayMs: 10 });
  const loading = store.load();
  // The key derivation is running: the user renames the project still shown.
  wizard.projects[0].projectName = 'typed meanwhile';
  const answer = store.persist();
  await loading;
  assert.equal(storage.writes.length, 0);
  assert.equal(await answer, true);
  // The opened list replaced the one in memory, and it is what the waiting request stored.
  assert.deepEqual(
    wizard.projects.map((p) => p.projectName),
    ['stored'],
  );
  assert.deepEqual(
    (await openStored(storage)).projects.map((p) => p.projectName),
    ['stored'],
  );
});

test('a full storage is named in the message, with what to do', async () => {
  const { store, storage, notices } = setup({ delayMs: 10 });
  storage.setItem = () => {
    throw Object.assign(new Error("Failed to execute 'setItem' on 'Storage': exceeded the quota."), {
      name: 'QuotaExceededError',
      code: 22,
    });
  };
  assert.equal(await store.persist(), false);
  assert.deepEqual(notices, [MESSAGES.saveFailed(MESSAGES.storageFull)]);
  assert.match(
    notices[0],
    /^Could not securely save projects: storage is full\. Save large projects as \.achproj files/,
  );
});

test('loading with nothing stored, or with the vault locked', async () => {
  // Nothing stored and projects in memory: they are sealed before the load ends.
  const held = setup({ projects: [{ ...defaultProject(1), projectName: 'kept' }], delayMs: 10 });
  await held.store.load();
  assert.equal((await openStored(held.storage)).projects[0].projectName, 'kept');

  // Locked (start-up): one default project, the stored text neither read nor changed.
  const stored = await encryptVault(
    { projects: [{ ...defaultProject(1), projectName: 'secret' }] },
    PASS,
    PROJECTS_PURPOSE,
  );
  const locked = setup({ projects: [], stored, unlocked: false });
  await locked.store.load();
  assert.deepEqual(
    locked.wizard.projects.map((p) => p.projectName),
    ['payroll-batch'],
  );
  assert.equal(locked.storage.stored, stored);
  assert.deepEqual(locked.notices, []);
});

test('creating, deleting and switching keep one list that is never empty', async () => {
  const { store, wizard } = setup({ unlocked: false });
  const first = wizard.projects[0];
  const second = store.create();
  assert.equal(second.projectName, 'payroll-batch-2');
  assert.deepEqual(wizard.projects, [second, first]);
  assert.equal(wizard.activeProjectId, second.id);

  assert.equal(store.switchTo(first.id), first);
  assert.equal(store.switchTo('missing'), null);
  assert.equal(wizard.activeProjectId, first.id);

  // Deleting another project keeps the active one; deleting the active one applies the first.
  assert.equal(store.remove(second.id), false);
  assert.equal(wizard.activeProjectId, first.id);
  assert.equal(store.remove(first.id), true);
  assert.equal(wizard.projects.length, 1);
  assert.notEqual(wizard.projects[0].id, first.id);
  assert.equal(wizard.projects[0].projectName, 'payroll-batch');
  assert.equal(wizard.activeProjectId, wizard.projects[0].id);
});

test('project file names', () => {
  const cases = [
    ['dec/payroll', 'dec-payroll.achproj'],
    ['payroll.ach', 'payroll.achproj'],
    ['payroll.ACH', 'payroll.achproj'],
    ['x.achproj', 'x.achproj'],
    ['   ', 'ach-project.achproj'],
    ['', 'ach-project.achproj'],
    ['a:*b', 'a-b.achproj'],
    ['  pay <q> ', 'pay -q-.achproj'],
  ];
  for (const [projectName, expected] of cases) assert.equal(projectFileName({ projectName }), expected, projectName);
});

test('a project step is a whole number from 1 to 3, anything else 1', () => {
  const cases = [
    [1, 1],
    [2, 2],
    [3, 3],
    [0, 1],
    [4, 1],
    [2.5, 1],
    ['2', 1],
    [null, 1],
    [undefined, 1],
    [NaN, 1],
  ];
  for (const [step, expected] of cases) assert.equal(projectStep({ step }), expected, String(step));
});

test('sealed project files round trip; the id replaces a listed project in place, the path is the chosen one', async () => {
  const { store, wizard } = setup({ unlocked: true, delayMs: 10 });
  const project = { ...wizard.projects[0], projectName: 'march', step: 3, recipients: [{ name: 'A', amount: '1.00' }] };
  const sealed = await store.sealProjectFile(project);
  assert.deepEqual(Object.keys(await decryptVault(sealed, PASS, PROJECTS_PURPOSE)), ['format', 'version', 'project']);
  assert.ok(!sealed.includes('march'));

  wizard.projects.push(defaultProject(2));
  const opened = await store.openProjectText(sealed, '/home/u/march.achproj');
  assert.equal(opened.id, project.id);
  assert.equal(wizard.projects[0], opened);
  assert.equal(wizard.projects.length, 2);
  assert.deepEqual([opened.projectName, opened.step, opened.filePath], ['march', 3, '/home/u/march.achproj']);

  // Without a path (the page's own chooser, a drop) the project has none: a path written in the
  // file, sealed or not, is never where a later save goes.
  const other = await store.openProjectText(
    JSON.stringify({ ...project, id: 'proj_other', filePath: '/home/u/payroll.ach' }),
  );
  assert.equal(wizard.projects[0], other);
  assert.equal(other.filePath, null);
  assert.equal(wizard.projects.length, 3);
  const sealedWithPath = await store.sealProjectFile({ ...project, id: 'proj_third', filePath: '/etc/x.ach' });
  assert.equal((await store.openProjectText(sealedWithPath)).filePath, null);
  assert.equal(
    (await store.openProjectText(sealedWithPath, '/home/u/chosen.achproj')).filePath,
    '/home/u/chosen.achproj',
  );
});

test('opened and stored projects keep only their known members, as texts', async () => {
  // A value nested 20,000 levels deep: the page's own JSON writer overflows its stack on it.
  const DEEP = '"DEEP"';
  const withDeep = (content) => JSON.stringify(content).replaceAll(DEEP, '['.repeat(20000) + ']'.repeat(20000));
  const deep = 'DEEP';
  const cases = [
    ['a recipient that is null', { recipients: [null, { name: 'A' }] }, (p) => p.recipients.length === 1],
    ['a recipient that is text or a list', { recipients: ['x', [1], { name: 'B' }] }, (p) => p.recipients.length === 1],
    ['a deeply nested member', { recipients: [{ name: deep, account: 12 }] }, (p) => p.recipients[0].name === ''],
    ['numbers become texts', { projectName: 7, recipients: [{ amount: 12.5 }] }, (p) => p.projectName === '7'],
    [
      'objects give the default',
      { companyName: { a: 1 }, recipients: [] },
      (p) => p.companyName === 'ACME WIDGETS INC',
    ],
    ['unknown members are left behind', { recipients: [{ name: 'C', extra: deep }], extra: 1 }, (p) => !('extra' in p)],
  ];
  const { store, wizard, storage } = setup({ delayMs: 10 });
  for (const [label, content, holds] of cases) {
    const opened = await store.openProjectText(withDeep(content));
    assert.ok(holds(opened), label);
    for (const r of opened.recipients) {
      assert.deepEqual(Object.keys(r), ['name', 'routing', 'account', 'amount', 'type', 'id', 'addenda'], label);
      assert.ok(
        Object.values(r).every((v) => typeof v === 'string'),
        label,
      );
    }
  }
  // Every one of them can be sealed and stored.
  assert.equal(await store.persist(), true);
  const list = (await openStored(storage)).projects;
  assert.equal(list.length, cases.length + 1);

  // A stored list (an earlier, unsealed one here) is rebuilt the same way; its saved paths stay.
  const legacy = withDeep({
    activeId: 'x',
    projects: [{ id: 'x', recipients: [null, { name: deep }], filePath: '/home/u/x.achproj' }, 5],
  });
  const fromStore = setup({ stored: legacy, delayMs: 10 });
  await fromStore.store.load();
  const [p] = fromStore.wizard.projects;
  assert.equal(fromStore.wizard.projects.length, 1);
  assert.deepEqual(
    p.recipients.map((r) => r.name),
    [''],
  );
  assert.equal(p.filePath, '/home/u/x.achproj');
  assert.equal(wizard.projects.length, cases.length + 1);
});

test('plain project files open while locked; sealed ones, other envelopes and non-projects are refused', async () => {
  const { store, wizard, storage } = setup({ unlocked: false });
  const base = wizard.projects[0];
  const plainCases = [
    [
      'project file of version 1',
      { format: 'ach-quorvelle-project', version: 1, project: { id: 'p1', projectName: 'v1', recipients: [] } },
      'p1',
    ],
    ['bare project', { projectName: 'bare', step: '2', recipients: [{ name: 'X' }] }, null],
    ['format with an empty project', { format: 'ach-quorvelle-project', project: '', recipients: [] }, null],
  ];
  for (const [label, content, id] of plainCases) {
    const opened = await store.openProjectText(JSON.stringify(content));
    if (id) assert.equal(opened.id, id, label);
    else assert.match(opened.id, /^proj_/, label);
    assert.equal(opened.step, 1, label);
    assert.equal(opened.filePath, null, label);
    assert.equal(opened.companyName, 'ACME WIDGETS INC', label);
  }
  assert.equal(wizard.projects.length, 4);
  // Nothing of them reached storage: the vault is locked.
  assert.equal(storage.writes.length, 0);

  const sealed = await encryptVault({ format: 'ach-quorvelle-project', project: base }, PASS, PROJECTS_PURPOSE);
  await assert.rejects(store.openProjectText(sealed), { message: MESSAGES.fileOpenLocked });
  for (const bad of [
    '{"projectName":"x"}',
    '[]',
    '"text"',
    'null',
    '{"format":"ach-quorvelle-project","project":{"recipients":3}}',
  ]) {
    await assert.rejects(store.openProjectText(bad), InvalidProjectFileError, bad);
  }
  await assert.rejects(store.openProjectText('{"recipients":['), SyntaxError);
  assert.equal(wizard.projects.length, 4);

  const unlocked = setup({ delayMs: 10 });
  const vaultBackup = await encryptVault({ payees: [], originators: [] }, PASS, { purpose: 'vault' });
  await assert.rejects(unlocked.store.openProjectText(vaultBackup), {
    message: 'Encrypted file is for a different purpose or uses unsupported parameters.',
  });
  assert.equal(unlocked.wizard.projects.length, 1);
});

test('saving a project file: refused while locked, fails under a short passphrase, remembers the path only once written', async () => {
  const locked = setup({ unlocked: false });
  await assert.rejects(locked.store.sealProjectFile(locked.wizard.projects[0]), { message: MESSAGES.fileSaveLocked });

  const short = setup({ passphrase: SHORT });
  await assert.rejects(short.store.sealProjectFile(short.wizard.projects[0]), {
    message:
      'Project encryption requires a passphrase of at least 12 characters. Change the Payee Vault passphrase to enable encrypted project auto-save.',
  });

  const { store, wizard } = setup({ delayMs: 10 });
  const project = wizard.projects[0];
  const before = project.updatedAt;
  await store.sealProjectFile(project);
  assert.equal(project.filePath, null);
  await sleep(5);
  store.markSaved(project.id, '/home/u/pay.achproj');
  assert.equal(wizard.projects[0].filePath, '/home/u/pay.achproj');
  assert.notEqual(wizard.projects[0].updatedAt, before);
});
