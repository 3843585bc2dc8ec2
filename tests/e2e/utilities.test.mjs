// The sidebar's utilities: merging files (and its refusals) and building a reversal file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, loadSampleFromSidebar, waitForCaption, forgetCaption, toastText } from './helpers.mjs';
import { buildAch, sample } from './fixtures.mjs';
import { TOO_LARGE, loadTooLargeToWrite, textKept } from './too-large.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const rawText = (page) => page.evaluate(async () => (await (await import('./main.js')).page).file.text);
const file = (name, text) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(text) });

async function toastIs(page, message) {
  await page.waitForFunction((m) => document.querySelector('.toast')?.textContent === m, message);
}

test('merging both samples: one file of four batches under the first File Header, not undoable', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  await page.click('#autoFixBtn');
  await waitForCaption(page, 'broken-payroll-fixed.ach · ');
  page.on('dialog', (dialog) => dialog.accept());

  const valid = sample('valid-payroll.ach');
  const files = [file('valid-payroll.ach', valid), file('broken-payroll.ach', sample('broken-payroll.ach'))];
  for (let round = 1; round <= 2; round++) {
    await forgetCaption(page);
    await page.setInputFiles('#mergeInput', files);
    await waitForCaption(page, 'merged.ach · ');
    assert.equal(await toastText(page), 'Merged 2 files (4 batches)', `round ${round}`);
  }
  assert.equal(await page.isDisabled('#undoBtn'), true);
  const lines = (await rawText(page)).split('\r\n');
  assert.equal(lines[0], valid.split('\r\n')[0]);
  const batchNumbers = lines.filter((l) => l[0] === '5' || l[0] === '8').map((l) => `${l[0]}:${l.slice(87)}`);
  assert.deepEqual(batchNumbers, [
    '5:0000001',
    '8:0000001',
    '5:0000002',
    '8:0000002',
    '5:0000003',
    '8:0000003',
    '5:0000004',
    '8:0000004',
  ]);
  const summary = await page.evaluate(async () => (await (await import('./main.js')).page).file.analysis.summary);
  assert.deepEqual([summary.batchCount, summary.entryCount], [4, 14]);
  await page.closeAll();
});

test('merge refusals leave the loaded file as it was', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const text = await rawText(page);
  const valid = sample('valid-payroll.ach');
  const noControl = valid
    .split('\r\n')
    .filter((l) => l[0] !== '9')
    .join('\r\n');
  const noBatches = buildAch({ batches: [] });
  for (const [files, message] of [
    [[file('one.ach', valid)], 'Select 2 or more .ach files to merge.'],
    [[file('a.ach', valid), file('b.ach', noControl)], 'File #2 is missing a File Header or File Control record.'],
    [[file('a.ach', noBatches), file('b.ach', noBatches)], 'No batches found in the selected files.'],
  ]) {
    await page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
    await page.setInputFiles('#mergeInput', files);
    assert.equal(await toastText(page), message);
    assert.match(await page.textContent('#fileName'), /^valid-payroll\.ach · /);
    assert.equal(await rawText(page), text);
  }
  await page.closeAll();
});

test('reversal: codes swapped, descriptions REVERSAL, named after the file, undone in one step', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const text = await rawText(page);
  await page.click('#reverseBtn');
  await waitForCaption(page, 'valid-payroll-reversal.ach · ');
  assert.equal(await toastText(page), 'Created REVERSAL batch (7 entries flipped)');
  const lines = (await rawText(page)).split('\r\n');
  const codes = lines.filter((l) => l[0] === '6').map((l) => l.slice(1, 3));
  assert.deepEqual(codes, ['27', '27', '37', '27', '28', '27', '22']);
  for (const header of lines.filter((l) => l[0] === '5')) assert.equal(header.slice(53, 63), 'REVERSAL  ');
  assert.deepEqual(
    lines.filter((l) => l[0] === '5').map((l) => l.slice(1, 4)),
    ['225', '200'],
    'a credits-only batch turns debits-only; a mixed batch stays mixed',
  );

  await page.click('#undoBtn');
  await waitForCaption(page, 'valid-payroll.ach · ');
  assert.equal(await rawText(page), text);

  // Names, and a file without reversible entries.
  const noReversible = buildAch({ batches: [{ entries: [{ code: '21', cents: 0 }] }] });
  for (const [name, reversed, flipped] of [
    ['payroll.ach', 'payroll-reversal.ach', 7],
    ['payroll', 'payroll-reversal.ach', 0],
    ['a.b.c', 'a.b-reversal.ach', 7],
    ['payroll-reversal.ach', 'payroll-reversal-reversal.ach', 7],
  ]) {
    await page.evaluate(
      async ([n, t]) => (await (await import('./main.js')).page).file.load(n, t),
      [name, flipped ? text : noReversible],
    );
    await page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
    await page.click('#reverseBtn');
    await waitForCaption(page, `${reversed} · `);
    assert.equal(await toastText(page), `Created REVERSAL batch (${flipped} entries flipped)`, name);
  }
  await page.closeAll();
});

test('a reversal whose result would pass 200 MB is refused: said, no rename, no undo step', async () => {
  const page = await suite.newPage();
  await forgetCaption(page);
  await loadTooLargeToWrite(page, 'payroll.ach', sample('valid-payroll.ach'));
  await waitForCaption(page, 'payroll.ach · ');
  await page.click('#reverseBtn');
  assert.equal(await toastText(page), TOO_LARGE);
  assert.match(await page.textContent('#fileName'), /^payroll\.ach · /);
  assert.equal(await page.evaluate(async () => (await (await import('./main.js')).page).file.undoDepth), 0);
  assert.equal(await page.isDisabled('#undoBtn'), true);
  assert.equal(await textKept(page), true);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('merge: a file over 200 MB is refused before any file is read; an unreadable file stops it', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  const text = await rawText(page);
  const valid = sample('valid-payroll.ach');
  // Files made in the page: one reporting a size over the limit (its content stays small, the
  // size is checked before reading), one that fails to read. Every read is counted.
  for (const [kind, message, reads] of [
    ['huge', 'File is larger than 200 MB, which is too big for an ACH file.', 0],
    ['unreadable', 'Could not read b.ach: The file could not be read.', 2],
  ]) {
    await page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
    await page.evaluate(
      ([content, which]) => {
        window.reads = 0;
        const counted = (file, read) => {
          for (const method of ['text', 'arrayBuffer', 'stream', 'slice']) {
            const own = file[method].bind(file);
            Object.defineProperty(file, method, { value: (...args) => (window.reads++, read(own, args)) });
          }
          return file;
        };
        const readable = () => counted(new File([content], 'a.ach'), (own, args) => own(...args));
        const second =
          which === 'huge'
            ? Object.defineProperty(readable(), 'size', { value: 209715201 })
            : counted(new File([content], 'b.ach'), () =>
                Promise.reject(new DOMException('The file could not be read.', 'NotReadableError')),
              );
        const input = document.querySelector('#mergeInput');
        Object.defineProperty(input, 'files', { value: [readable(), second], configurable: true });
        input.dispatchEvent(new Event('change'));
      },
      [valid, kind],
    );
    assert.equal(await toastText(page), message, kind);
    assert.equal(await page.evaluate(() => window.reads), reads, `${kind}: files read`);
    assert.match(await page.textContent('#fileName'), /^valid-payroll\.ach · /, kind);
    assert.equal(await rawText(page), text, kind);
  }
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
