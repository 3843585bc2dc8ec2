// Exports through a stand-in host bridge: the save dialog gets the proposed name and one
// filter, the chosen path one save_text_file call; a cancelled dialog does nothing; the host's
// refusal is shown as it came.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, gotoPage, loadSampleFromSidebar, toastText } from './helpers.mjs';
import { sample } from './fixtures.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// The bridge records every call; `window.answers` says how the dialog and the host answer.
async function pageWithBridge() {
  const page = await suite.newPage({ query: null });
  await page.addInitScript(() => {
    const calls = [];
    window.calls = calls;
    window.answers = { path: null, dialogFailure: null, hostFailure: null, hold: false };
    const answers = window.answers;
    window.hostBridge = {
      dialog: {
        save(options) {
          calls.push({ op: 'save', options: JSON.parse(JSON.stringify(options)) });
          if (answers.dialogFailure) return Promise.reject(answers.dialogFailure);
          if (answers.hold) return new Promise((resolve) => (window.release = resolve));
          return Promise.resolve(answers.path);
        },
        open() {
          return Promise.resolve(null);
        },
      },
      invoke(cmd, args) {
        calls.push({ op: 'invoke', cmd, args: JSON.parse(JSON.stringify(args)) });
        return answers.hostFailure ? Promise.reject(answers.hostFailure) : Promise.resolve(null);
      },
    };
  });
  await gotoPage(page, suite.url);
  page.downloads = 0;
  page.on('download', () => page.downloads++);
  return page;
}

const answer = (page, answers) => page.evaluate((a) => Object.assign(window.answers, a), answers);
const calls = (page) => page.evaluate(() => window.calls.splice(0));
// Lets pending promise steps and a few timer turns of the page run, once the dialog has answered.
const settle = (page) => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));

async function runExport(page, kind) {
  await page.click('#exportBtn');
  await page.click(`[data-export="${kind}"]`);
}

test('each kind goes through the save dialog with its name and one filter, then one save_text_file', async () => {
  const page = await pageWithBridge();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  for (const [kind, name, filter, ext, check, note] of [
    ['ach', 'valid-payroll.ach', 'ACH file', 'ach', (c) => c === sample('valid-payroll.ach'), ''],
    [
      'pain001',
      'valid-payroll-pain001.xml',
      'ISO 20022 pain.001 XML',
      'xml',
      (c) => c.startsWith('<?xml'),
      ' · 1 debit entry left out: pain.001 carries credits only',
    ],
    [
      'report',
      'valid-payroll-quorvelle-report.html',
      'HTML report',
      'html',
      (c) => c.startsWith('<!doctype html>'),
      '',
    ],
    ['entries', 'valid-payroll-entries.csv', 'CSV', 'csv', (c) => c.startsWith('Batch,Company,SEC,'), ''],
    [
      'issues',
      'valid-payroll-issues.csv',
      'CSV',
      'csv',
      (c) => c === 'Severity,Line,Field,Positions,Code,Message\r\n',
      '',
    ],
  ]) {
    const path = `/home/user/Documents/out ${kind}.${ext}`;
    await answer(page, { path });
    await runExport(page, kind);
    assert.equal(await toastText(page), `Saved ${path}${note}`, kind);
    const made = await calls(page);
    assert.deepEqual(
      made.map((c) => c.op),
      ['save', 'invoke'],
      kind,
    );
    assert.deepEqual(made[0].options, { defaultPath: name, filters: [{ name: filter, extensions: [ext] }] }, kind);
    assert.equal(made[1].cmd, 'save_text_file');
    assert.deepEqual(Object.keys(made[1].args).sort(), ['contents', 'path']);
    assert.equal(made[1].args.path, path);
    assert.ok(check(made[1].args.contents), `${kind}: ${made[1].args.contents.slice(0, 80)}`);
  }
  assert.equal(page.downloads, 0);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('a cancelled dialog does nothing; refusals of the host and of the dialog are shown as they came', async () => {
  const page = await pageWithBridge();
  await loadSampleFromSidebar(page, 'broken-payroll.ach');

  await answer(page, { path: null });
  await runExport(page, 'ach');
  await page.waitForFunction(() => window.calls.length > 0);
  await settle(page);
  assert.deepEqual(
    (await calls(page)).map((c) => c.op),
    ['save'],
  );
  assert.equal(await page.locator('.toast').count(), 0);

  await answer(page, { path: '/tmp/report.pdf', hostFailure: "Unsupported file extension '.pdf'." });
  await runExport(page, 'report');
  assert.equal(await toastText(page), "Export failed: Unsupported file extension '.pdf'.");
  assert.deepEqual(
    (await calls(page)).map((c) => c.op),
    ['save', 'invoke'],
  );

  // The sidebar's quick button reports the same way.
  await answer(page, { path: '/ro/entries.csv', hostFailure: 'Permission denied (os error 13)' });
  await page.click('#quickCsvBtn');
  assert.equal(await toastText(page), 'Export failed: Permission denied (os error 13)');
  const quick = await calls(page);
  assert.equal(quick[0].options.defaultPath, 'broken-payroll-entries.csv');

  await answer(page, { hostFailure: null, dialogFailure: 'dialog.save not allowed on window main' });
  await runExport(page, 'issues');
  assert.equal(await toastText(page), 'Export failed: dialog.save not allowed on window main');
  assert.deepEqual(
    (await calls(page)).map((c) => c.op),
    ['save'],
  );
  assert.equal(page.downloads, 0);
  await page.closeAll();
});

test('the text saved is the one of the file loaded when the export started', async () => {
  const page = await pageWithBridge();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  await answer(page, { hold: true });
  await runExport(page, 'ach');
  await page.waitForFunction(() => typeof window.release === 'function');
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  await page.evaluate(() => window.release('/tmp/kept.ach'));
  assert.equal(await toastText(page), 'Saved /tmp/kept.ach');
  const made = await calls(page);
  assert.equal(made[1].args.contents, sample('valid-payroll.ach'));
  await page.closeAll();
});
