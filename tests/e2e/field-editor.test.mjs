// The field panel of the raw view: saving edited fields (button and Enter), the masked account
// input, the check-digit fix, and undo of each.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, chooseFile, loadSampleFromSidebar, waitForCaption, toastText } from './helpers.mjs';
import { sample } from './fixtures.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const currentLines = (page) =>
  page.evaluate(async () => (await (await import('./main.js')).page).file.text.split('\r\n'));
const undoDepth = (page) => page.evaluate(async () => (await (await import('./main.js')).page).file.undoDepth);
const goToLine = (page, line) =>
  page.evaluate(async (l) => (await (await import('./main.js')).page).inspector.goToLine(l), line);
const put = (line, start, value) => line.slice(0, start - 1) + value + line.slice(start - 1 + value.length);

// The columns (1-based) in which two texts of one length differ.
function changedColumns(a, b) {
  assert.equal(a.length, b.length);
  const cols = [];
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) cols.push(i + 1);
  return cols;
}

async function saved(page, message) {
  await page.waitForFunction((m) => document.querySelector('.toast')?.textContent === m, message);
}

test('clean sample, line 3: a new amount changes its columns only, and the controls follow', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const before = await currentLines(page);
  await goToLine(page, 3);
  assert.equal(await page.inputValue('#rawDetail input[data-start="30"]'), '0000245075');
  await page.fill('#rawDetail input[data-start="30"]', '125');
  await page.click('#rawSaveBtn');
  await saved(page, 'Updated line 3 & recalculated totals');

  const after = await currentLines(page);
  const changed = after.map((l, i) => (l === before[i] ? 0 : i + 1)).filter(Boolean);
  assert.deepEqual(changed, [3, 8, 14], 'the entry, its Batch Control and the File Control');
  assert.ok(changedColumns(before[2], after[2]).every((c) => c >= 30 && c <= 39));
  assert.equal(after[2], put(before[2], 30, '0000000125'));
  // Batch 1 credits: 843,540 − 245,075 + 125; the file's: 2,093,540 − 244,950.
  assert.equal(after[7], put(before[7], 33, '000000598590'));
  assert.equal(after[13], put(before[13], 44, '000001848590'));

  // The saved line is selected again, and the save can be undone.
  assert.equal(await page.textContent('#rawDetail h4'), 'Line 3 · Entry Detail');
  assert.equal(await page.inputValue('#rawDetail input[data-start="30"]'), '0000000125');
  assert.equal(await undoDepth(page), 1);
  await page.click('#undoBtn');
  await saved(page, 'Undid last change');
  assert.deepEqual(await currentLines(page), before);
  assert.equal(await page.textContent('#rawDetail'), 'Click a line to see its fields.');
  await page.closeAll();
});

test('Enter saves every changed field of the line; nothing changed saves nothing', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const before = await currentLines(page);

  await goToLine(page, 3);
  await page.click('#rawSaveBtn');
  assert.equal(await toastText(page), 'No field changes to save on this line');
  assert.equal(await undoDepth(page), 0);

  // Masked account typed over (left-aligned, blank-filled) and the ID, saved by Enter in the
  // account input; a masked input left empty keeps the stored number.
  await page.fill('#rawDetail input[data-start="40"]', 'new id');
  await page.fill('#rawDetail input[data-start="13"]', '42');
  await page.press('#rawDetail input[data-start="13"]', 'Enter');
  await saved(page, 'Updated line 3 & recalculated totals');
  let after = await currentLines(page);
  assert.equal(after[2], put(put(before[2], 13, '42'.padEnd(17)), 40, 'new id'.padEnd(15)));

  // A date of four digits keeps them and is filled with blanks; leading blanks of a value stay.
  await goToLine(page, 2);
  await page.fill('#rawDetail input[data-start="70"]', '2612');
  await page.fill('#rawDetail input[data-start="54"]', '  BONUS');
  await page.press('#rawDetail input[data-start="70"]', 'Enter');
  await saved(page, 'Updated line 2 & recalculated totals');
  after = await currentLines(page);
  assert.equal(after[1], put(put(before[1], 70, '2612  '), 54, '  BONUS   '));
  assert.equal(await undoDepth(page), 2);

  // With masking off the account input holds the full number.
  await page.uncheck('#maskToggle');
  await goToLine(page, 4);
  assert.equal(await page.inputValue('#rawDetail input[data-start="13"]'), '9876543210');
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('check-digit fix: one click writes the digit into column 12 of the broken entry', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  const before = await currentLines(page);
  await goToLine(page, 4);
  assert.match(await page.textContent('#rawDetail'), /Routing 111000615 ✕ check digit/);
  assert.equal(await page.textContent('.raw-fix-cd'), 'Fix check digit (4)');
  await page.click('.raw-fix-cd');
  await saved(page, 'Fixed routing check digit on line 4');

  const after = await currentLines(page);
  assert.equal(after[3], put(before[3], 12, '4'));
  assert.equal(await page.textContent('#rawDetail h4'), 'Line 4 · Entry Detail');
  assert.match(await page.textContent('#rawDetail'), /Routing 111000614 ✓/);
  assert.equal(await page.locator('.raw-fix-cd').count(), 0);
  const codes = await page.evaluate(async () => {
    const { file } = await (await import('./main.js')).page;
    return file.issuesOn(4).map((i) => i.code);
  });
  assert.ok(!codes.includes('ROUTING_CHECK_DIGIT'), codes.join());
  assert.equal(await undoDepth(page), 1);
  await page.closeAll();
});

test('check-digit fix: offered only when columns 4-11 are eight digits', async () => {
  const lines = sample('broken-payroll.ach').split('\r\n');
  lines[3] = put(lines[3], 4, '1110A061');
  lines[4] = put(lines[4], 12, ' ');
  const page = await suite.newPage();
  await chooseFile(page, 'cd.ach', lines.join('\r\n'));
  await waitForCaption(page, 'cd.ach · ');
  await goToLine(page, 4);
  assert.match(await page.textContent('#rawDetail'), /Routing 1110A0615 ✕ check digit/);
  assert.equal(await page.locator('.raw-fix-cd').count(), 0);
  await goToLine(page, 5);
  assert.equal(await page.textContent('.raw-fix-cd'), 'Fix check digit (0)', 'a blank check digit');
  await page.closeAll();
});
