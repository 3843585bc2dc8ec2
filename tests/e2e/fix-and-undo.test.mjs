// Auto-fix, undo (button, keyboard, depth), the leave guard and the question before a fresh
// load replaces a changed file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, chooseFile, loadSampleFromSidebar, waitForCaption, texts, toastText } from './helpers.mjs';
import { sample } from './fixtures.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// Changes the open file the way every edit does: a new text, the current one kept for undo.
function change(page, name, text) {
  return page.evaluate(
    async ([n, t]) => {
      const { file } = await (await import('./main.js')).page;
      file.replace(n, t);
    },
    [name, text],
  );
}

// Answers the next dialog of the page; resolves with its type. A dialog blocks the action that
// opened it, so the answer has to be set up before acting.
function answerNextDialog(page, accept) {
  return new Promise((resolve) => {
    page.once('dialog', async (dialog) => {
      await (accept ? dialog.accept() : dialog.dismiss());
      resolve(dialog.type());
    });
  });
}

const undoDepth = (page) => page.evaluate(async () => (await (await import('./main.js')).page).file.undoDepth);

// The fix button is decided once the page is idle after its paint; idle callbacks run in the
// order they were asked for, so one asked now runs after the banner's.
const repairChecked = (page) => page.evaluate(() => new Promise((done) => requestIdleCallback(() => done())));

test('auto-fix of the broken sample, then undo back to it', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  await page.click('#autoFixBtn');
  await waitForCaption(page, 'broken-payroll-fixed.ach · 20 records · ');
  assert.equal(
    await toastText(page),
    'Fixed: Padded/trimmed 1 record(s) to 94 characters · Uppercased alphanumeric text in 1 record(s) · ' +
      'Recalculated 1 Batch Control record(s) · Recalculated File Control totals and block count',
  );
  // The fix leaves the two faults that are not its to change; fixing again would change nothing.
  assert.deepEqual(await texts(page, '.issue .issue-code'), ['ROUTING_CHECK_DIGIT', 'PRENOTE_AMOUNT']);
  assert.equal(await page.textContent('#status strong'), 'Do not send: 2 errors must be fixed');
  await repairChecked(page);
  assert.equal(await page.locator('#autoFixBtn').count(), 0);
  assert.equal(await page.isEnabled('#undoBtn'), true);

  await page.click('#undoBtn');
  await waitForCaption(page, 'broken-payroll.ach · 20 records · ');
  assert.equal(await toastText(page), 'Undid last change');
  assert.equal(await page.isDisabled('#undoBtn'), true);
  assert.equal(await page.textContent('#issueCount'), '6');
  assert.equal(await page.locator('#autoFixBtn').count(), 1);
  await page.closeAll();
});

test('auto-fix names the fixed file after the current one', async () => {
  const broken = sample('broken-payroll.ach');
  const page = await suite.newPage();
  for (const [name, fixed] of [
    ['payroll.ach', 'payroll-fixed.ach'],
    ['payroll', 'payroll-fixed.ach'],
    ['payroll-fixed.ach', 'payroll-fixed-fixed.ach'],
    ['pay.roll.TXT', 'pay.roll-fixed.ach'],
  ]) {
    await chooseFile(page, name, broken);
    await waitForCaption(page, `${name} · `);
    await page.click('#autoFixBtn');
    await waitForCaption(page, `${fixed} · `);
    await page.click('#undoBtn');
    await waitForCaption(page, `${name} · `);
  }
  await page.closeAll();
});

test('no fix button when the repair would leave the text as it is', async () => {
  const valid = sample('valid-payroll.ach');
  const lines = valid.split('\r\n');
  // Lines 1-13 are the File Header and both batches; without the File Control, the repair
  // drops the padding as misplaced and appends the same padding again.
  const noFileControl = [...lines.slice(0, 13), ...Array(7).fill('9'.repeat(94))].join('\r\n') + '\r\n';
  const page = await suite.newPage();
  for (const [name, text] of [
    ['clean.ach', valid],
    ['no-file-control.ach', noFileControl],
  ]) {
    await chooseFile(page, name, text);
    await waitForCaption(page, `${name} · `);
    await repairChecked(page);
    assert.equal(await page.locator('#autoFixBtn').count(), 0, name);
  }
  assert.match(await page.textContent('.issue'), /NO_FILE_CONTROL/);
  await page.closeAll();
});

test('undo keeps the last 25 snapshots and restores names with texts', async () => {
  const valid = sample('valid-payroll.ach');
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  for (let i = 1; i <= 26; i++) await change(page, `change-${i}.ach`, valid);
  assert.equal(await undoDepth(page), 25);
  await waitForCaption(page, 'change-26.ach · ');

  for (let i = 25; i >= 1; i--) {
    await page.click('#undoBtn');
    await waitForCaption(page, `change-${i}.ach · `);
  }
  // The oldest snapshot kept is the file as it was after the first change.
  assert.equal(await page.isDisabled('#undoBtn'), true);
  await page.keyboard.press('Control+z');
  assert.match(await page.textContent('#fileName'), /^change-1\.ach · /);
  await page.closeAll();
});

test('Ctrl+Z undoes unless a text field has the focus', async () => {
  const valid = sample('valid-payroll.ach');
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  await change(page, 'edited.ach', valid);

  await page.focus('#entrySearch');
  await page.keyboard.press('Control+z');
  assert.match(await page.textContent('#fileName'), /^edited\.ach · /);

  await page.focus('#openBtn');
  await page.keyboard.press('Control+z');
  await waitForCaption(page, 'valid-payroll.ach · ');
  assert.equal(await undoDepth(page), 0);
  await page.closeAll();
});

test('leaving the page asks while there are changes, and not once they are undone', async () => {
  const valid = sample('valid-payroll.ach');
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  await change(page, 'edited.ach', valid);

  const asked = page.waitForEvent('dialog');
  await page.close({ runBeforeUnload: true });
  const dialog = await asked;
  assert.equal(dialog.type(), 'beforeunload');
  await dialog.dismiss();
  assert.equal(page.isClosed(), false);

  await page.click('#undoBtn');
  await waitForCaption(page, 'valid-payroll.ach · ');
  let dialogs = 0;
  page.on('dialog', (d) => {
    dialogs++;
    d.accept();
  });
  const closed = page.waitForEvent('close');
  await page.close({ runBeforeUnload: true });
  await closed;
  assert.equal(dialogs, 0);
  await page.closeAll();
});

test('opening, dropping or loading a sample over a changed file asks first', async () => {
  const valid = sample('valid-payroll.ach');
  const ways = {
    sample: (page) => page.click('.sidebar [data-sample="broken-payroll.ach"]'),
    chooser: (page) => chooseFile(page, 'broken-payroll.ach', sample('broken-payroll.ach')),
    drop: (page) =>
      page.evaluate((text) => {
        const data = new DataTransfer();
        data.items.add(new File([text], 'broken-payroll.ach'));
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
      }, sample('broken-payroll.ach')),
  };
  const page = await suite.newPage();
  for (const [way, act] of Object.entries(ways)) {
    await loadSampleFromSidebar(page, 'valid-payroll.ach');
    await change(page, 'edited.ach', valid);

    // Declined: the changed file stays, with its history.
    let answered = answerNextDialog(page, false);
    await act(page);
    assert.equal(await answered, 'confirm', way);
    await page.waitForTimeout(100);
    assert.match(await page.textContent('#fileName'), /^edited\.ach · /, way);
    assert.equal(await undoDepth(page), 1, way);

    // Accepted: a fresh load, with an empty history.
    answered = answerNextDialog(page, true);
    await act(page);
    assert.equal(await answered, 'confirm', way);
    await waitForCaption(page, 'broken-payroll.ach · ');
    assert.equal(await undoDepth(page), 0, way);
    assert.equal(await page.isDisabled('#undoBtn'), true, way);
  }

  // Without changes nothing is asked.
  let asked = false;
  page.on('dialog', (d) => {
    asked = true;
    d.dismiss();
  });
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  assert.equal(asked, false);
  await page.closeAll();
});
