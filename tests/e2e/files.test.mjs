// How files reach the page: routing by name and content, the size limit, drag and drop, and
// the keyboard's open shortcut.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, chooseFile, waitForCaption, toastText } from './helpers.mjs';
import { sample, PAIN001 } from './fixtures.mjs';

const ENGINE_FAILED =
  'The checker failed on this text (it may have run out of memory) and was restarted. Nothing was changed.';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const caption = (page) => page.textContent('#fileName');

// Drops files (name and text) on an element of the page; tells whether the page took the drop.
function drop(page, files, target = 'body') {
  return page.evaluate(
    ([list, selector]) => {
      const data = new DataTransfer();
      for (const f of list) data.items.add(new File([f.text], f.name));
      const event = new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true });
      document.querySelector(selector).dispatchEvent(event);
      return event.defaultPrevented;
    },
    [files, target],
  );
}

test('ACH text of any name loads under its own name; a plural Documents element is not XML', async () => {
  const page = await suite.newPage();
  for (const [name, text] of [
    ['payroll.ach', sample('valid-payroll.ach')],
    ['notes.txt', '<Documents>not a payment file</Documents>\n'],
    ['empty.dat', ''],
  ]) {
    await chooseFile(page, name, text);
    await waitForCaption(page, `${name} · `);
  }
  assert.match(await caption(page), /^empty\.dat · 0 records · /);
  assert.equal(await page.textContent('#issueCount'), '1');
  await page.click('[data-tab="entries"]');
  assert.equal(await page.textContent('#batches'), 'No entries match your search.');
  // The chooser is emptied after each choice, so the same file can be chosen again.
  assert.equal(await page.inputValue('#fileInput'), '');
  await page.click('#navHome');
  assert.match(await caption(page), /^empty\.dat \(loaded\)$/);
  await chooseFile(page, 'empty.dat', '');
  await waitForCaption(page, 'empty.dat · ');
  await page.closeAll();
});

test('files are read as UTF-8: one leading byte-order mark dropped, invalid bytes replaced', async () => {
  const valid = Buffer.from(sample('valid-payroll.ach'), 'latin1');
  const page = await suite.newPage();
  await chooseFile(page, 'bom.ach', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), valid]));
  await waitForCaption(page, 'bom.ach · 20 records · ');
  assert.equal(await page.getAttribute('#status', 'class'), 'status pass');

  // A byte that is not UTF-8 in column 60 of line 3 (the receiver name).
  const broken = Buffer.from(valid);
  broken[2 * 96 + 59] = 0xff;
  await chooseFile(page, 'latin.ach', broken);
  await waitForCaption(page, 'latin.ach · 20 records · ');
  const messages = await page.$$eval('.issue', (rows) => rows.map((r) => r.querySelector('.issue-msg').textContent));
  assert.ok(
    messages.includes('Invalid character (code 65533) at position 60. Only printable ASCII is allowed.'),
    messages.join('\n'),
  );
  await page.closeAll();
});

test('pain.001 XML is converted, by name or by content', async () => {
  const page = await suite.newPage();
  const withoutDeclaration = PAIN001.slice(PAIN001.indexOf('<Document'));
  for (const [name, text, loaded] of [
    ['PAYROLL.XML', PAIN001, 'PAYROLL.ach'],
    ['payroll.ach', `\n  ${PAIN001}`, 'payroll.ach.ach'],
    [
      'export.txt',
      withoutDeclaration.replace(/<Document\b/, '<document').replace(/<\/Document>/, '</document>'),
      'export.txt.ach',
    ],
  ]) {
    await chooseFile(page, name, text, 'application/xml');
    await waitForCaption(page, `${loaded} · `);
    assert.equal(await toastText(page), 'Converted ISO 20022 pain.001 XML (2 entry/entries)', name);
    assert.equal(await page.textContent('#cards .card:nth-child(3) .card-value'), '2', name);
  }
  await page.closeAll();
});

test('a project file goes to the project import, whatever its text', async () => {
  const page = await suite.newPage();
  await page.evaluate(async () => {
    const { intake } = await (await import('./main.js')).page;
    window.imported = [];
    intake.addEventListener('project', ({ detail }) => window.imported.push(detail.text));
  });
  await chooseFile(page, 'Client.ACHPROJ', PAIN001, 'application/octet-stream');
  await page.waitForFunction(() => window.imported.length === 1);
  assert.equal(await page.evaluate(() => window.imported[0]), PAIN001);
  assert.equal(await caption(page), 'Dashboard · Ready');
  await page.closeAll();
});

test('a refused pain.001 file shows why and leaves the current file', async () => {
  const page = await suite.newPage();
  await chooseFile(page, 'payroll.ach', sample('valid-payroll.ach'));
  await waitForCaption(page, 'payroll.ach · ');
  await chooseFile(page, 'orders.xml', '<?xml version="1.0"?><Document><Orders/></Document>', 'application/xml');
  assert.equal(await toastText(page), 'Not a valid ISO 20022 pain.001 XML document (missing CstmrCdtTrfInitn).');
  assert.match(await caption(page), /^payroll\.ach · /);
  await page.closeAll();
});

test('files over 209,715,200 bytes are refused before reading; one of exactly that size is read', async () => {
  const page = await suite.newPage();
  // Dropped files whose reported size is the limit or one byte more; the size is what is tested,
  // before any byte is read, so the content can stay small.
  const dropSized = (name, size, text) =>
    page.evaluate(
      ([n, bytes, t]) => {
        const file = new File([t], n);
        Object.defineProperty(file, 'size', { value: bytes });
        const event = new DragEvent('drop', { bubbles: true, cancelable: true });
        Object.defineProperty(event, 'dataTransfer', { value: { files: [file] } });
        document.body.dispatchEvent(event);
      },
      [name, size, text],
    );
  await dropSized('huge.ach', 209715201, sample('valid-payroll.ach'));
  assert.equal(await toastText(page), 'File is larger than 200 MB, which is too big for an ACH file.');
  await page.waitForTimeout(100);
  assert.equal(await caption(page), 'Dashboard · Ready');

  await dropSized('limit.ach', 209715200, sample('valid-payroll.ach'));
  await waitForCaption(page, 'limit.ach · 20 records · ');
  await page.closeAll();
});

test('drag and drop: the overlay follows nested enter and leave; a drop loads the first file only', async () => {
  const page = await suite.newPage();
  const overlayShown = async () => !(await page.isHidden('#dragOverlay'));
  const fire = (type, selector) =>
    page.evaluate(
      ([t, s]) => {
        const event = new DragEvent(t, { dataTransfer: new DataTransfer(), bubbles: true, cancelable: true });
        document.querySelector(s).dispatchEvent(event);
        return event.defaultPrevented;
      },
      [type, selector],
    );

  assert.equal(await fire('dragenter', 'main'), true);
  assert.equal(await overlayShown(), true);
  await fire('dragenter', '#dropZone');
  await fire('dragleave', 'main');
  assert.equal(await overlayShown(), true, 'still inside the drop zone');
  assert.equal(await fire('dragover', '#dropZone'), true);
  await fire('dragleave', '#dropZone');
  assert.equal(await overlayShown(), false);

  // Dropped text (no file): the overlay goes, nothing loads, and the count starts again from 0.
  await fire('dragenter', 'main');
  await fire('dragenter', '#dropZone');
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', 'just text');
    document
      .querySelector('#dropZone')
      .dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  assert.equal(await overlayShown(), false);
  assert.equal(await caption(page), 'Dashboard · Ready');
  await fire('dragenter', 'main');
  await fire('dragleave', 'main');
  assert.equal(await overlayShown(), false);

  const taken = await drop(
    page,
    [
      { name: 'first.ach', text: sample('valid-payroll.ach') },
      { name: 'second.ach', text: sample('broken-payroll.ach') },
      { name: 'third.ach', text: '' },
    ],
    '#dropZone',
  );
  assert.equal(taken, true, 'the web view must not open the file itself');
  await waitForCaption(page, 'first.ach · ');
  await page.waitForTimeout(200);
  assert.match(await caption(page), /^first\.ach · /);
  await page.closeAll();
});

test('Ctrl+O and Ctrl+Shift+O open the file chooser', async () => {
  const page = await suite.newPage();
  // Playwright intercepts the chooser only while a listener is attached, and turns that on without
  // waiting: a listener for the whole test, and one round trip to the page, make sure it is on
  // before the first key. A chooser that opens unintercepted never reports back.
  page.on('filechooser', () => {});
  await page.evaluate(() => document.readyState);
  for (const keys of ['Control+o', 'Control+Shift+O']) {
    const chooser = page.waitForEvent('filechooser', { timeout: 60000 });
    await page.keyboard.press(keys);
    const picked = await chooser;
    assert.equal(picked.isMultiple(), false);
    await picked.setFiles({
      name: `${keys}.ach`,
      mimeType: 'text/plain',
      buffer: Buffer.from(sample('valid-payroll.ach')),
    });
    await waitForCaption(page, `${keys}.ach · `);
  }
  await page.closeAll();
});

test('a file the engine fails on is not opened: the failure is said, the open file and its history stay', async () => {
  const page = await suite.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  await page.click('.sidebar [data-sample="broken-payroll.ach"]');
  await waitForCaption(page, 'broken-payroll.ach · ');
  await page.click('#autoFixBtn');
  await waitForCaption(page, 'broken-payroll-fixed.ach · ');
  const state = () =>
    page.evaluate(async () => {
      const { file } = await (await import('./main.js')).page;
      return {
        name: file.name,
        text: file.text,
        undoDepth: file.undoDepth,
        revision: file.revision,
        summary: file.analysis.summary,
        severities: [1, 2, 3, 4, 5].map((line) => file.severityOf(line)),
      };
    });
  const before = await state();
  assert.equal(before.undoDepth, 1);
  const valid = sample('valid-payroll.ach');
  const merging = [
    { name: 'a.ach', mimeType: 'text/plain', buffer: Buffer.from(valid) },
    { name: 'b.ach', mimeType: 'text/plain', buffer: Buffer.from(valid) },
  ];
  for (const [what, act, message] of [
    ['an ACH file', () => chooseFile(page, 'next.ach', valid), 'Could not open next.ach: '],
    ['pain.001 XML', () => chooseFile(page, 'orders.xml', PAIN001, 'application/xml'), 'Could not open orders.ach: '],
    ['a sample', () => page.click('.sidebar [data-sample="valid-payroll.ach"]'), 'Could not open valid-payroll.ach: '],
    ['a merge', () => page.setInputFiles('#mergeInput', merging), 'Could not open merged.ach: '],
    ['an undo', () => page.click('#undoBtn'), 'Could not undo: '],
  ]) {
    await page.evaluate(async () => {
      document.querySelectorAll('.toast').forEach((t) => t.remove());
      // The engine's next analysis aborts, as when it runs out of memory.
      const { engine } = await import('./core/engine-module.js');
      engine.analyze = () => {
        throw new WebAssembly.RuntimeError('unreachable');
      };
    });
    await act();
    assert.equal(await toastText(page), message + ENGINE_FAILED, what);
    assert.match(await caption(page), /^broken-payroll-fixed\.ach · /, what);
    assert.deepEqual(await state(), before, what);
  }
  assert.deepEqual(page.errors, []);
  // The history is whole: undo goes back to the file as opened.
  await page.click('#undoBtn');
  await waitForCaption(page, 'broken-payroll.ach · ');
  assert.equal(await page.evaluate(async () => (await (await import('./main.js')).page).file.undoDepth), 0);
  await page.closeAll();
});
