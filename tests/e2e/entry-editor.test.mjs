// The entry editor (amounts, refusals, add), deleting entries, undo of each, and the editor's
// hold on the file: it closes when the file changes, and the page behind it takes no shortcut
// and no drop.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startSuite,
  chooseFile,
  loadSampleFromSidebar,
  waitForCaption,
  forgetCaption,
  toastText,
  activeTab,
} from './helpers.mjs';
import { buildAch, sample } from './fixtures.mjs';
import { TOO_LARGE, loadTooLargeToWrite, textKept } from './too-large.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const BAD_AMOUNT = 'Enter a valid dollar amount (e.g. 1250.00).';

const rawText = (page) => page.evaluate(async () => (await (await import('./main.js')).page).file.text);
const lineOf = (page, n) =>
  page.evaluate(async (l) => (await (await import('./main.js')).page).file.analysis.lines[l - 1], n);
const undoDepth = (page) => page.evaluate(async () => (await (await import('./main.js')).page).file.undoDepth);
const editorShown = (page) => page.isVisible('#editEntryModal');

async function openEditor(page, line) {
  await page.click('[data-tab="entries"]');
  await page.click(`[data-edit-line="${line}"]`);
  assert.equal(await editorShown(page), true);
}

// Submits the editor; the error box is emptied first, so what it shows after is this save's.
async function submit(page) {
  await page.evaluate(() => (document.querySelector('#editModalErr').innerHTML = ''));
  await page.click('#editEntryForm button[type="submit"]');
}

async function toastIs(page, message) {
  await page.waitForFunction((m) => document.querySelector('.toast')?.textContent === m, message);
}

test('amounts: dollars with at most two decimals, cents from the digits, up to the ten-digit field', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  for (const [typed, field] of [
    ['1,250.00', '0000125000'],
    ['$1250', '0000125000'],
    ['$ 12', '0000001200'],
    ['7.5', '0000000750'],
    ['1.15', '0000000115'],
    ['0.07', '0000000007'],
    ['000000001.10', '0000000110'],
    ['99,999,999.99', '9999999999'],
  ]) {
    await openEditor(page, 3);
    await page.fill('#edAmount', typed);
    await submit(page);
    await toastIs(page, 'Updated line 3 & recalculated totals');
    assert.equal(await editorShown(page), false, typed);
    assert.equal((await lineOf(page, 3)).slice(29, 39), field, typed);
  }
  const depth = await undoDepth(page);
  const text = await rawText(page);
  await openEditor(page, 3);
  for (const typed of [
    '-5',
    '12abc',
    'Infinity',
    '1e3',
    '0x10',
    '1.005',
    '12.',
    '.5',
    '1.2.3',
    '   ',
    '100,000,000.00',
  ]) {
    await page.fill('#edAmount', typed);
    await submit(page);
    assert.equal(await page.textContent('#editModalErr .err'), BAD_AMOUNT, typed);
  }
  assert.equal(await editorShown(page), true);
  assert.equal(await undoDepth(page), depth);
  assert.equal(await rawText(page), text);
  await page.closeAll();
});

test('the editor: fields of the entry, full account while masked, refusals of the file tools', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const text = await rawText(page);
  await openEditor(page, 3);
  assert.equal(await page.textContent('#editModalTitle'), 'Edit Entry · Line 3');
  assert.deepEqual(
    await Promise.all(
      ['#edName', '#edId', '#edRouting', '#edAccount', '#edAmount', '#edTxCode'].map((s) => page.inputValue(s)),
    ),
    ['JOHN A SMITH', 'EMP0001', '021000021', '000123456789', '2450.75', '22'],
  );
  const options = await page.$$eval('#edTxCode option', (list) => list.map((o) => [o.value, o.textContent]));
  assert.deepEqual(
    options.map(([value]) => value),
    [...options.map(([value]) => value)].sort(),
    'in code order',
  );
  for (const [value, label] of options) assert.match(label, new RegExp(`^${value} — \\S`));

  await page.fill('#edRouting', '123456789');
  await submit(page);
  assert.equal(await page.textContent('#editModalErr .err'), 'Routing number "123456789" fails the ABA check digit.');
  assert.equal(await editorShown(page), true);
  assert.equal(await undoDepth(page), 0);
  assert.equal(await rawText(page), text);

  // Escape closes it, leaving the file as it was; opening again starts with an empty error box.
  await page.keyboard.press('Escape');
  assert.equal(await editorShown(page), false);
  await openEditor(page, 3);
  assert.equal(await page.textContent('#editModalErr'), '');
  await page.click('#editCancelBtn2');
  assert.equal(await editorShown(page), false);
  assert.equal(await rawText(page), text);

  // A code outside the table: the list shows none, and saving refuses the empty code.
  await chooseFile(page, 'odd-code.ach', buildAch({ batches: [{ entries: [{ code: '99' }] }] }));
  await waitForCaption(page, 'odd-code.ach · ');
  await openEditor(page, 3);
  assert.equal(await page.evaluate(() => document.querySelector('#edTxCode').selectedIndex), -1);
  await submit(page);
  assert.equal(await page.textContent('#editModalErr .err'), 'Invalid transaction code "".');
  await page.closeAll();
});

test('adding an entry to the first batch, then undo', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const text = await rawText(page);
  await page.click('[data-tab="entries"]');
  await page.click('#addEntryBtn');
  assert.equal(await page.textContent('#editModalTitle'), 'Add New ACH Entry');
  assert.deepEqual(
    await Promise.all(['#edName', '#edRouting', '#edAmount', '#edTxCode'].map((s) => page.inputValue(s))),
    ['', '', '0.00', '22'],
  );
  await page.fill('#edName', 'new payee');
  await page.fill('#edRouting', '021000021');
  await page.fill('#edAccount', '555');
  await page.fill('#edAmount', '10.50');
  await submit(page);
  await toastIs(page, 'Added new entry & recalculated totals');
  assert.equal(await activeTab(page), 'entries');
  const added = await lineOf(page, 8);
  assert.equal(added.slice(0, 39), '622021000021555              0000001050');
  assert.equal(added.slice(54, 76), 'NEW PAYEE'.padEnd(22));
  assert.equal(await page.textContent('#cards .card:nth-child(3) .card-value'), '8');
  assert.equal(await undoDepth(page), 1);

  await page.click('#undoBtn');
  await toastIs(page, 'Undid last change');
  assert.equal(await rawText(page), text);

  // A file without a batch: only the message.
  await chooseFile(page, 'empty.ach', buildAch({ batches: [] }));
  await waitForCaption(page, 'empty.ach · ');
  await page.click('[data-tab="entries"]');
  await page.click('#addEntryBtn');
  assert.equal(await toastText(page), 'No batch found in file. Use Edit as Project to build in the Wizard.');
  assert.equal(await editorShown(page), false);
  await page.closeAll();
});

test('deleting an entry and undoing it; a line without an entry deletes nothing', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const text = await rawText(page);

  // Not an entry: no reload, no undo snapshot, no message.
  await forgetCaption(page);
  await page.evaluate(async () => (await (await import('./main.js')).page).inspector.deleteEntry(2));
  assert.equal(await page.textContent('#fileName'), '');
  assert.equal(await undoDepth(page), 0);
  assert.equal(await page.locator('.toast').count(), 0);
  assert.equal(await rawText(page), text);

  await page.click('[data-tab="entries"]');
  await page.click('[data-del-line="10"]');
  await toastIs(page, 'Removed entry on line 10 (Ctrl+Z to undo)');
  assert.equal(await activeTab(page), 'entries');
  const lines = (await rawText(page)).split('\r\n');
  assert.ok(!lines.some((l) => l.includes('NORTHWIND')), 'the entry is gone');
  assert.ok(!lines.some((l) => l.startsWith('705INV 20931')), 'and its addenda with it');
  assert.equal(await undoDepth(page), 1);

  await page.keyboard.press('Control+z');
  await toastIs(page, 'Undid last change');
  assert.equal(await rawText(page), text);
  await page.closeAll();
});

test('the editor holds its file: no shortcut or drop behind it, and any change of file closes it', async () => {
  const page = await suite.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  await page.click('[data-tab="entries"]');
  await page.click('[data-del-line="4"]');
  await toastIs(page, 'Removed entry on line 4 (Ctrl+Z to undo)');
  const text = await rawText(page);

  // Every caption the page shows from here on, and every time the chooser is opened.
  await page.evaluate(() => {
    window.captions = [];
    new MutationObserver(() => window.captions.push(document.querySelector('#fileName').textContent)).observe(
      document.querySelector('#fileName'),
      { childList: true, characterData: true, subtree: true },
    );
    window.chooserOpened = 0;
    document.querySelector('#fileInput').click = () => window.chooserOpened++;
  });

  await openEditor(page, 3);
  await page.focus('#editCancelBtn2');
  for (const keys of ['Control+z', 'Control+o', 'Control+p']) await page.keyboard.press(keys);
  const dropped = await page.evaluate((content) => {
    const data = new DataTransfer();
    data.items.add(new File([content], 'behind.ach', { type: 'text/plain' }));
    const event = new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true });
    document.querySelector('#editEntryModal').dispatchEvent(event);
    return event.defaultPrevented;
  }, sample('broken-payroll.ach'));
  assert.equal(dropped, true, 'the web view does not open the file either');
  assert.equal(await editorShown(page), true);
  assert.equal(await undoDepth(page), 1);
  assert.equal(await page.evaluate(() => window.chooserOpened), 0);

  // Once the editor is closed, a drop loads; the drop made behind it never did.
  await page.keyboard.press('Escape');
  await page.evaluate((content) => {
    const data = new DataTransfer();
    data.items.add(new File([content], 'after.ach', { type: 'text/plain' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, sample('broken-payroll.ach'));
  await waitForCaption(page, 'after.ach · ');
  assert.ok(!(await page.evaluate(() => window.captions)).some((c) => c.startsWith('behind.ach')));

  // An undo or a load while the editor shows (from outside the page's own controls) closes it.
  await page.click('[data-tab="entries"]');
  await page.click('[data-del-line="4"]');
  await openEditor(page, 3);
  await page.evaluate(async () => (await (await import('./main.js')).page).file.undo());
  assert.equal(await editorShown(page), false);
  await openEditor(page, 3);
  await page.evaluate(async () => {
    const { file } = await (await import('./main.js')).page;
    file.load('other.ach', '');
  });
  assert.equal(await editorShown(page), false);
  assert.notEqual(await rawText(page), text);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('the editor is modal: Tab keeps the focus inside it, the page behind takes no click, Escape closes it', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  await openEditor(page, 3);
  const focusInside = () =>
    page.evaluate(() => document.querySelector('#editEntryModal').contains(document.activeElement));
  assert.equal(await focusInside(), true);
  // Twice around the editor's eleven controls, forwards and backwards.
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let i = 0; i < 22; i++) {
      await page.keyboard.press(key);
      assert.equal(await focusInside(), true, `${key} × ${i + 1}`);
    }
  }
  await assert.rejects(page.click('#undoBtn', { timeout: 300 }), 'the page behind is inert');
  await page.keyboard.press('Escape');
  assert.equal(await editorShown(page), false);
  assert.equal(await focusInside(), false);
  // The Export menu closes on Escape too.
  await page.click('#exportBtn');
  assert.equal(await page.isVisible('#exportMenu .menu-list'), true);
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#exportMenu .menu-list'), false);
  await page.closeAll();
});

test('deleting an entry whose result would pass 200 MB is refused: said, nothing changes', async () => {
  const page = await suite.newPage();
  await forgetCaption(page);
  await loadTooLargeToWrite(page, 'payroll.ach', sample('valid-payroll.ach'));
  await waitForCaption(page, 'payroll.ach · ');
  await forgetCaption(page);
  // Line 3 is the sample's first entry.
  assert.equal((await lineOf(page, 3))[0], '6');
  await page.evaluate(async () => (await (await import('./main.js')).page).inspector.deleteEntry(3));
  assert.equal(await toastText(page), TOO_LARGE);
  assert.equal(await page.textContent('#fileName'), '', 'no reload');
  assert.equal(await undoDepth(page), 0);
  assert.equal(await textKept(page), true);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
