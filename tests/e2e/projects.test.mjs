// The project store on the page: the sealed auto-save (its debounce and its refusals), project
// files saved and opened through a stand-in host bridge and the page's own chooser, and Edit as
// Project on both samples. After every flow, local storage is read key by key: no project value
// may be found there in the clear.
//
// The vault screen is not built yet, so a test unlocks the vault by shadowing the vault model's
// two members on the running page's own instance (nothing of this is in the shipped page).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { encryptVault, decryptVault } from '../../src/core/vault.js';
import { startSuite, gotoPage, chooseFile, loadSampleFromSidebar, texts } from './helpers.mjs';
import { createVault, unlockVault, openVault, settle } from './vault-steps.mjs';

const PASS = 'correct horse battery';
const PROJECTS_KEY = 'ach_quorvelle_projects_v1';
const OPEN_LOCKED = 'Could not open project: Unlock the encrypted Payee Vault before opening this encrypted project.';
const LOCK_NOTICE = 'Unlock or create the encrypted Payee Vault to enable encrypted project auto-save.';
const SHORT_NOTICE = 'Change the vault passphrase to at least 12 characters to enable encrypted project auto-save.';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// Records every toast and every write to local storage (key and time) from the first script on;
// with `bridge`, puts in a stand-in host bridge that records its calls and answers from
// `window.answers`.
async function openPage({ bridge = false, clock = 'fixed', now } = {}) {
  const page = await suite.newPage({ query: null, clock, now });
  await page.addInitScript((withBridge) => {
    window.toasts = [];
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes)
          if (node.classList?.contains('toast')) window.toasts.push(node.textContent);
      }
    }).observe(document, { childList: true, subtree: true });
    window.writes = [];
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function record(key, value) {
      window.writes.push({ key, at: performance.now() });
      return setItem.call(this, key, value);
    };
    if (!withBridge) return;
    const calls = [];
    window.calls = calls;
    window.answers = { savePath: null, openPath: null, fileText: '', hostFailure: null };
    const answers = window.answers;
    window.hostBridge = {
      dialog: {
        save(options) {
          calls.push({ op: 'save', options: JSON.parse(JSON.stringify(options)) });
          return Promise.resolve(answers.savePath);
        },
        open(options) {
          calls.push({ op: 'open', options: JSON.parse(JSON.stringify(options)) });
          return Promise.resolve(answers.openPath);
        },
      },
      invoke(cmd, args) {
        calls.push({ op: 'invoke', cmd, args: JSON.parse(JSON.stringify(args)) });
        if (answers.hostFailure) return Promise.reject(answers.hostFailure);
        return Promise.resolve(cmd === 'read_text_file' ? answers.fileText : null);
      },
    };
  }, bridge);
  await gotoPage(page, suite.url);
  return page;
}

// Test-only: the running page's vault model unlocked with a passphrase, or locked again.
function setVault(page, passphrase) {
  return page.evaluate(async (pass) => {
    const models = await (await import('./main.js')).page;
    if (pass === null) {
      delete models.vault.unlocked;
      delete models.vault.passphrase;
    } else {
      Object.defineProperty(models.vault, 'unlocked', { value: true, configurable: true });
      Object.defineProperty(models.vault, 'passphrase', { value: pass, configurable: true });
    }
  }, passphrase);
}

const toasts = (page) => page.evaluate(() => window.toasts.splice(0));
const lastToast = async (page) => (await page.evaluate(() => window.toasts)).at(-1);
const projectWrites = (page) => page.evaluate((key) => window.writes.filter((w) => w.key === key), PROJECTS_KEY);
const calls = (page) => page.evaluate(() => window.calls.splice(0));
const answer = (page, answers) => page.evaluate((a) => Object.assign(window.answers, a), answers);
const waitForToast = (page, text) => page.waitForFunction((t) => window.toasts.includes(t), text);
const waitForToastStart = (page, start) =>
  page.waitForFunction((s) => window.toasts.some((t) => t.startsWith(s)), start);
const projectNames = (page) => texts(page, '#projectsList .proj-name');
const storedProjects = (page) => page.evaluate((key) => localStorage.getItem(key), PROJECTS_KEY);

// Every key of local storage: no given text appears in any value, and the project store, when
// stored, is a sealed envelope for projects.
async function assertNothingInClear(page, words) {
  const all = await page.evaluate(() => Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]));
  for (const [key, value] of all) {
    for (const word of words) assert.ok(!value.includes(word), `${key} holds "${word}" in the clear`);
    if (key === PROJECTS_KEY) {
      const envelope = JSON.parse(value);
      assert.deepEqual([envelope.v, envelope.purpose], [2, 'projects'], key);
    }
  }
  return all.length;
}

async function openWizard(page) {
  await page.click('#navCreate');
  await page.waitForSelector('#createWizard:not([hidden])');
}

test('the auto-save writes once, at least 400 ms after the last of ten keystrokes, sealed', async () => {
  const page = await openPage({ clock: 'real' });
  await openWizard(page);
  await page.fill('#wCompanyName', ''); // refused: still locked
  await setVault(page, PASS);
  await page.evaluate(() => {
    window.inputs = [];
    document.querySelector('#wCompanyName').addEventListener('input', () => window.inputs.push(performance.now()));
  });
  await page.type('#wCompanyName', 'ZEPHYRCORP', { delay: 40 });
  await page.waitForFunction((key) => localStorage.getItem(key) !== null, PROJECTS_KEY, { timeout: 10000 });
  await page.waitForTimeout(1200);
  const writes = await projectWrites(page);
  const inputs = await page.evaluate(() => window.inputs);
  assert.equal(inputs.length, 10);
  // A save begins only after 400 ms without a keystroke, and its sealing may take a while, so a
  // keystroke can land between the start of a save and its write. Every write therefore needs a
  // keystroke of its own, later than the one that earned the previous write, that was followed by
  // 400 ms of quiet (or by none) and came at least 400 ms before the write. A loaded machine may
  // stall between two keystrokes; only a stall of 400 ms or more can earn a write of its own, so
  // a quiet machine writes exactly once.
  const quiet = inputs.map((at, i) => i === inputs.length - 1 || inputs[i + 1] - at >= 400);
  const pauses = quiet.filter(Boolean).length - 1;
  assert.ok(writes.length >= 1 && writes.length <= 1 + pauses, `${writes.length} writes for ${pauses} pauses`);
  let earned = -1;
  for (const { at } of writes) {
    const next = inputs.findIndex((t, i) => i > earned && quiet[i] && at - t >= 400);
    assert.ok(next >= 0, `a write at ${at} ms without 400 ms of quiet after a new keystroke: ${inputs}`);
    earned = next;
  }
  assert.equal(earned, inputs.length - 1, 'the last keystroke was not written');

  const opened = await decryptVault(await storedProjects(page), PASS, { purpose: 'projects' });
  assert.equal(opened.projects[0].companyName, 'ZEPHYRCORP');
  assert.equal(opened.activeId, opened.projects[0].id);
  await assertNothingInClear(page, ['ZEPHYRCORP', 'payroll-batch', 'JPMORGAN']);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('while locked, or under a short passphrase, nothing is written and one notice shows per stretch', async () => {
  const page = await openPage();
  await openWizard(page);
  await page.fill('#wCompanyName', ''); // the field holds at most 16 characters
  await page.type('#wCompanyName', 'LOCKED');
  await setVault(page, 'elevenchars');
  await page.type('#wCompanyName', ' SHORT');
  assert.deepEqual(await toasts(page), [LOCK_NOTICE]);
  assert.deepEqual(await projectWrites(page), []);

  // Accepted once, then locked again: the notice comes back at the next change.
  await setVault(page, PASS);
  await page.type('#wCompanyName', 'X');
  await page.waitForFunction((key) => localStorage.getItem(key) !== null, PROJECTS_KEY);
  await setVault(page, null);
  await page.type('#wCompanyName', 'Y');
  assert.deepEqual(await toasts(page), [LOCK_NOTICE]);
  await page.waitForTimeout(600);
  assert.equal((await projectWrites(page)).length, 1);
  await assertNothingInClear(page, ['LOCKED', 'SHORT', 'payroll-batch']);

  // A short passphrase from the start shows its own notice; "+ New Project" as the first change
  // ends on its own message.
  const other = await openPage();
  await setVault(other, 'elevenchars');
  await openWizard(other);
  assert.deepEqual(await toasts(other), [SHORT_NOTICE]);
  await other.click('#wNewProjBtn');
  assert.equal(await lastToast(other), 'Created project "payroll-batch-2"');
  assert.equal(await storedProjects(other), null);
  await page.closeAll();
  await other.closeAll();
});

test('sealed project files: saved through the host dialog, saved again in place, reopened with the same id', async () => {
  const page = await openPage({ bridge: true });
  await setVault(page, PASS);
  await openWizard(page);
  await page.fill('#wProjectName', 'march/payroll');
  await page.fill('#wCompanyName', 'SEALEDCO');
  const id = await page.$eval('#wProjSelect', (s) => s.value);

  // A refused write leaves no path behind: the next save asks again.
  await answer(page, { savePath: '/home/u/march.pdf', hostFailure: 'Unsupported file extension' });
  await page.click('#wSaveProjBtn');
  await waitForToast(page, 'Save project failed: Unsupported file extension');
  assert.deepEqual(
    (await calls(page)).map((c) => c.op),
    ['save', 'invoke'],
  );

  await answer(page, { savePath: '/home/u/march-payroll.achproj', hostFailure: null });
  await page.click('#wSaveProjBtn');
  await waitForToast(page, 'Saved project to /home/u/march-payroll.achproj');
  const first = await calls(page);
  assert.deepEqual(
    first.map((c) => c.op),
    ['save', 'invoke'],
  );
  assert.deepEqual(first[0].options, {
    defaultPath: 'march-payroll.achproj',
    filters: [{ name: 'ACH Project', extensions: ['achproj'] }],
  });
  assert.equal(first[1].cmd, 'save_text_file');
  assert.equal(first[1].args.path, '/home/u/march-payroll.achproj');
  const sealed = first[1].args.contents;
  assert.ok(!sealed.includes('SEALEDCO'));
  const file = await decryptVault(sealed, PASS, { purpose: 'projects' });
  assert.deepEqual(
    [file.format, file.version, file.project.id, file.project.companyName],
    ['ach-quorvelle-project', 2, id, 'SEALEDCO'],
  );
  assert.equal(file.project.filePath, null);

  // The second save (Ctrl+S) goes to the same path without a dialog; the card shows the file.
  await page.keyboard.press('Control+s');
  await page.waitForFunction(() => window.calls.length >= 1);
  const second = await calls(page);
  assert.deepEqual(
    second.map((c) => c.op),
    ['invoke'],
  );
  assert.equal(second[0].args.path, '/home/u/march-payroll.achproj');
  await page.click('#wizCloseBtn');
  assert.match(await page.textContent('#projectsList .proj-meta'), / · march-payroll\.achproj$/);
  await assertNothingInClear(page, ['SEALEDCO', 'march']);

  // Another page with the same passphrase opens it through the host's dialog: first, same id.
  const again = await openPage({ bridge: true, now: new Date('2026-11-28T09:00:00') });
  await setVault(again, PASS);
  await answer(again, { openPath: '/home/u/march-payroll.achproj', fileText: second[0].args.contents });
  await again.click('#dashOpenProjBtn');
  await waitForToast(again, 'Opened project "march/payroll"');
  const opening = await calls(again);
  assert.deepEqual(opening[0], {
    op: 'open',
    options: { multiple: false, filters: [{ name: 'ACH Project', extensions: ['achproj'] }] },
  });
  assert.deepEqual(opening[1], {
    op: 'invoke',
    cmd: 'read_text_file',
    args: { path: '/home/u/march-payroll.achproj' },
  });
  assert.equal(await again.$eval('#wProjSelect', (s) => s.options[0].value), id);
  assert.equal(await again.inputValue('#wCompanyName'), 'SEALEDCO');
  await again.click('#wizCloseBtn');
  assert.deepEqual(await projectNames(again), ['march/payroll', 'payroll-batch']);

  // Locked, the same sealed file does not open.
  const locked = await openPage();
  await chooseFile(locked, 'march-payroll.achproj', second[0].args.contents);
  await waitForToast(locked, OPEN_LOCKED);
  assert.deepEqual(await projectNames(locked), ['payroll-batch']);
  await assertNothingInClear(again, ['SEALEDCO', 'march']);
  for (const p of [page, again, locked]) {
    assert.deepEqual(p.errors, []);
    await p.closeAll();
  }
});

test('a plain project file opens while locked and is only ever written back sealed', async () => {
  const plain = {
    format: 'ach-quorvelle-project',
    version: 2,
    project: {
      id: 'proj_plain_7',
      step: 3,
      projectName: 'plain-payroll',
      companyName: 'PLAINCO',
      recipients: [],
      filePath: '/old/plain.achproj',
    },
  };
  const page = await openPage({ bridge: true });
  await chooseFile(page, 'plain.achproj', JSON.stringify(plain));
  await waitForToast(page, 'Opened project "plain-payroll"');
  // Step 3 without recipients shows step 2.
  assert.equal(await page.isVisible('#wizStep2'), true);
  assert.equal(await page.$eval('#wProjSelect', (s) => s.options[0].value), 'proj_plain_7');

  // Saved sealed, and where the user chose: the path written inside the file is never used.
  await setVault(page, PASS);
  await answer(page, { savePath: '/home/u/chosen.achproj' });
  await page.click('#wSaveProjBtn');
  await waitForToast(page, 'Saved project to /home/u/chosen.achproj');
  const [dialog, write] = await calls(page);
  assert.equal(dialog.op, 'save');
  assert.equal(write.args.path, '/home/u/chosen.achproj');
  assert.ok(!write.args.contents.includes('PLAINCO'));
  await assertNothingInClear(page, ['PLAINCO', 'plain-payroll']);

  const again = await openPage();
  await setVault(again, PASS);
  await chooseFile(again, 'plain.achproj', write.args.contents);
  await waitForToast(again, 'Opened project "plain-payroll"');
  assert.equal(await again.$eval('#wProjSelect', (s) => s.options[0].value), 'proj_plain_7');
  assert.equal(await again.inputValue('#wCompanyName'), 'PLAINCO');
  await again.click('#wizCloseBtn');
  assert.deepEqual(await projectNames(again), ['plain-payroll', 'payroll-batch']);

  // A vault backup renamed .achproj is refused with the purpose message.
  const backup = await encryptVault({ payees: [], originators: [] }, PASS, { purpose: 'vault' });
  await chooseFile(again, 'backup.achproj', backup);
  await waitForToast(
    again,
    'Could not open project: Encrypted file is for a different purpose or uses unsupported parameters.',
  );
  // So is a text without a project.
  await chooseFile(again, 'empty.achproj', '{"projectName":"x"}');
  await waitForToast(again, 'Invalid .achproj project file');
  assert.deepEqual(await projectNames(again), ['plain-payroll', 'payroll-batch']);
  await assertNothingInClear(again, ['PLAINCO', 'plain-payroll']);
  for (const p of [page, again]) {
    assert.deepEqual(p.errors, []);
    await p.closeAll();
  }
});

test('Edit as Project turns each sample into a project at step 2 with its purpose, date, types, memos and totals', async () => {
  const cases = [
    [
      'valid-payroll.ach',
      'valid-payroll',
      {
        wrCredits: '5 · $20,935.40',
        wrDebits: '1 · $12,500.00',
        wrPrenotes: '1',
        wrTotal: '7',
      },
    ],
    // Its review fails (a routing check digit, a prenote of $1.00): only the counts are sure.
    [
      'broken-payroll.ach',
      'broken-payroll',
      {
        wrCredits: /^5 · /,
        wrDebits: '1 · $12,500.00',
        wrPrenotes: '1',
        wrTotal: '7',
      },
    ],
  ];
  const page = await openPage();
  await setVault(page, PASS);
  for (const [sample, name, totals] of cases) {
    await loadSampleFromSidebar(page, sample);
    await page.click('#editAsProjectBtn');
    await waitForToast(page, `Loaded 7 entry/entries into project "${name}"`);
    assert.equal(await page.isVisible('#wizStep2'), true, sample);
    assert.deepEqual(
      [await page.inputValue('#wProjectName'), await page.inputValue('#wPurpose'), await page.inputValue('#wEffDate')],
      [name, 'collect', '2026-12-01'],
      sample,
    );
    assert.deepEqual(
      await texts(page, '#wRows tr td:nth-child(5)'),
      ['22', '22', '32', '22', '23', '22', '27'],
      sample,
    );
    assert.equal((await texts(page, '#wRows .w-note'))[5], 'INV-20931 · INV 20931 NET30 PO 4471', sample);
    await page.click('#wNext2Btn');
    for (const [cell, text] of Object.entries(totals)) {
      const shown = await page.textContent(`#${cell}`);
      if (text instanceof RegExp) assert.match(shown, text, `${sample} ${cell}`);
      else assert.equal(shown, text, `${sample} ${cell}`);
    }
  }
  await page.click('#wizCloseBtn');
  assert.deepEqual(await projectNames(page), ['broken-payroll', 'valid-payroll', 'payroll-batch']);
  // The loaded file stays as it was in the File Inspector.
  await page.waitForFunction((key) => localStorage.getItem(key) !== null, PROJECTS_KEY);
  await assertNothingInClear(page, ['JOHN A SMITH', 'NORTHWIND', 'valid-payroll', '000123456789']);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('a received project file never chooses where Save Project writes, chosen or dropped, sealed or plain', async () => {
  const page = await openPage({ bridge: true });
  await setVault(page, PASS);
  const project = (name) => ({
    id: `proj_${name}`,
    projectName: name,
    recipients: [],
    filePath: '/home/u/payroll.ach',
  });
  const sealed = await encryptVault({ format: 'ach-quorvelle-project', version: 2, project: project('sealed') }, PASS, {
    purpose: 'projects',
  });
  const drop = (name, text) =>
    page.evaluate(
      ([n, t]) => {
        const data = new DataTransfer();
        data.items.add(new File([t], n));
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
      },
      [name, text],
    );
  const ways = [
    ['plain, chosen', () => chooseFile(page, 'plain.achproj', JSON.stringify(project('plain')))],
    ['sealed, chosen', () => chooseFile(page, 'sealed.achproj', sealed)],
    ['plain, dropped', () => drop('dropped.achproj', JSON.stringify({ project: 1, ...project('dropped') }))],
  ];
  for (const [label, open] of ways) {
    await open();
    await page.waitForFunction(() => window.toasts.some((t) => t.startsWith('Opened project')));
    await toasts(page);
    // Cancelled: nothing is written anywhere; then the user's choice is the only target.
    await answer(page, { savePath: null });
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => window.calls.length >= 1);
    assert.deepEqual(
      (await calls(page)).map((c) => c.op),
      ['save'],
      label,
    );
    await answer(page, { savePath: '/home/u/new.achproj' });
    await page.click('#wSaveProjBtn');
    await waitForToast(page, 'Saved project to /home/u/new.achproj');
    const made = await calls(page);
    assert.deepEqual(
      made.map((c) => [c.op, c.args?.path]),
      [
        ['save', undefined],
        ['invoke', '/home/u/new.achproj'],
      ],
      label,
    );
  }
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('odd project files open without a page error, and later changes are still stored', async () => {
  const deep = '['.repeat(20000) + ']'.repeat(20000);
  const cases = [
    ['a recipient that is null', '{"projectName":"nulls","recipients":[null]}', 'nulls', 0],
    ['recipients that are no objects', '{"projectName":"odd","recipients":[1,"x",[],{"name":5}]}', 'odd', 1],
    ['a recipient nested deeply', `{"projectName":"deep","recipients":[{"name":${deep}}]}`, 'deep', 1],
    [
      'members of other types',
      '{"projectName":["x"],"step":"3","companyName":{},"recipients":[{"amount":{}}]}',
      'payroll-batch-5',
      1,
    ],
  ];
  const page = await openPage();
  await setVault(page, PASS);
  for (const [label, text, name, rows] of cases) {
    await chooseFile(page, `${label}.achproj`, text);
    await page.waitForFunction(() => window.toasts.some((t) => t.startsWith('Opened project')));
    await toasts(page);
    assert.equal(await page.inputValue('#wProjectName'), name, label);
    assert.equal(await page.locator('#wRows tr:not(.empty-row)').count(), rows, label);
  }
  // A change after them all is sealed and stored, with every project in it.
  const before = (await projectWrites(page)).length;
  await page.fill('#wCompanyName', 'AFTERCO');
  await page.waitForFunction(
    ([key, n]) => window.writes.filter((w) => w.key === key).length > n,
    [PROJECTS_KEY, before],
  );
  const stored = await decryptVault(await storedProjects(page), PASS, { purpose: 'projects' });
  assert.equal(stored.projects.length, cases.length + 1);
  assert.equal(stored.projects[0].companyName, 'AFTERCO');
  assert.deepEqual(await toasts(page), []);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

const KEEP_NOTICE =
  'The saved projects that could not be opened were kept. Your changes are held in this window only and are not saved.';
const REPLACE_QUESTION =
  'Replace the saved projects that could not be opened? They will be lost; only the projects shown now will be saved.';

test('saved projects that cannot be opened are replaced only when the user agrees, asked once per opening', async () => {
  const page = await openPage();
  // Projects stored under an earlier passphrase, then a new vault under another one.
  const earlier = await encryptVault(
    { activeId: 'old', projects: [{ id: 'old', projectName: 'earlier', recipients: [] }] },
    'an earlier passphrase',
    { purpose: 'projects' },
  );
  await page.evaluate(([key, text]) => localStorage.setItem(key, text), [PROJECTS_KEY, earlier]);
  await createVault(page, { pass: PASS, demo: false });
  await waitForToast(page, 'Saved projects could not be unlocked: Incorrect passphrase or corrupted encrypted data.');

  // Opening the wizard changes nothing and asks nothing; the first change asks.
  await openWizard(page);
  await page.fill('#wCompanyName', 'FIRSTCO');
  await page.waitForSelector('#confirmModal[open]');
  assert.equal(await page.textContent('#confirmText'), REPLACE_QUESTION);
  await page.click('#confirmKeepBtn');
  await waitForToast(page, KEEP_NOTICE);
  // Declined: later changes are held in memory, not asked about again, and nothing is written.
  await page.fill('#wCompanyName', 'SECONDCO');
  await page.waitForTimeout(700);
  assert.equal(await page.isVisible('#confirmModal'), false);
  assert.equal(await storedProjects(page), earlier);
  assert.equal(await page.inputValue('#wCompanyName'), 'SECONDCO');

  // The next opening asks again; agreeing stores the list shown, sealed under the new passphrase.
  await openVault(page);
  await page.click('#vaultLockBtn');
  await unlockVault(page, PASS);
  await openWizard(page);
  await page.fill('#wCompanyName', 'THIRDCO');
  await page.waitForSelector('#confirmModal[open]');
  const before = (await projectWrites(page)).length;
  await page.click('#confirmGoBtn');
  await page.waitForFunction(
    ([key, n]) => window.writes.filter((w) => w.key === key).length > n,
    [PROJECTS_KEY, before],
  );
  const stored = await decryptVault(await storedProjects(page), PASS, { purpose: 'projects' });
  assert.deepEqual(
    stored.projects.map((p) => p.companyName),
    ['THIRDCO'],
  );
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('a change while the stored projects are being opened is not written over them before they are read', async () => {
  const page = await openPage();
  await createVault(page, { pass: PASS, demo: false });
  await page.click('#vaultLockBtn');
  await settle(page);
  const storedList = await encryptVault(
    { activeId: 'kept', projects: [{ id: 'kept', projectName: 'stored-list', recipients: [] }] },
    PASS,
    { purpose: 'projects' },
  );
  await page.evaluate(([key, text]) => localStorage.setItem(key, text), [PROJECTS_KEY, storedList]);
  // As soon as the vault is open, and while the stored list's key is still being derived, the
  // user adds a project.
  await page.evaluate(async () => {
    const { vault, projects } = await (await import('./main.js')).page;
    const onState = () => {
      if (!vault.unlocked) return;
      vault.removeEventListener('change', onState);
      window.writesAtChange = window.writes.length;
      projects.create();
    };
    vault.addEventListener('change', onState);
  });
  await unlockVault(page, PASS);
  await page.waitForTimeout(900);
  await settle(page);
  // What storage holds is the stored list as it was read, never the list of before the opening.
  const stored = await decryptVault(await storedProjects(page), PASS, { purpose: 'projects' });
  assert.deepEqual(
    stored.projects.map((p) => p.projectName),
    ['stored-list'],
  );
  assert.deepEqual(await projectNames(page), ['stored-list']);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test("a full storage is named in the auto-save's message, with what to do", async () => {
  const page = await openPage();
  await setVault(page, PASS);
  await openWizard(page);
  // Storage filled to its quota under a key of its own.
  await page.evaluate(() => {
    let chunk = 'x'.repeat(1 << 20);
    for (let i = 0; chunk.length > 0; i++) {
      try {
        localStorage.setItem(`filler${i}`, chunk);
      } catch {
        chunk = chunk.slice(0, chunk.length >> 1);
      }
    }
  });
  await page.fill('#wCompanyName', 'FULLCO');
  await waitForToastStart(page, 'Could not securely save projects: storage is full.');
  assert.equal(
    await lastToast(page),
    'Could not securely save projects: storage is full. Save large projects as .achproj files (Save Project), delete them here, and change a project to save again.',
  );
  assert.equal(await storedProjects(page), null);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
