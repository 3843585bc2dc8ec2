// The File Inspector at scale: a file with hundreds of thousands of findings opens with exact
// counts and every finding reachable, and a file of millions of one-character lines (millions
// of findings) opens without taking the page down.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';
import { startSuite, chooseFile, waitForCaption, loadSampleFromSidebar, ARTIFACTS } from './helpers.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const shot = (page, name) => {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  return page.screenshot({ path: path.join(ARTIFACTS, name) });
};

test('300,000 findings: exact counts, the last finding reached by keyboard and by scrolling, a click opens its line', async () => {
  const page = await suite.newPage();
  const crashed = [];
  page.on('crash', () => crashed.push(true));
  // Built in the page and chosen through its file input: three batches of 100,000 entries whose
  // routing number fails its check digit, one error on each entry's line and nothing else.
  await page.evaluate(() => {
    const pad = (s, n) => String(s).padEnd(n).slice(0, n);
    const zp = (v, n) => String(v).padStart(n, '0').slice(-n);
    const records = [
      '101 0210000211234567890261127' +
        '0915A094101' +
        pad('JPMORGAN CHASE', 23) +
        pad('ACME WIDGETS INC', 23) +
        pad('', 8),
    ];
    let trace = 0;
    for (let b = 1; b <= 3; b++) {
      records.push(
        '5220' +
          pad('ACME WIDGETS INC', 16) +
          pad('', 20) +
          '1234567890PPD' +
          pad('PAYROLL', 10) +
          pad('', 6) +
          '261201   102100002' +
          zp(b, 7),
      );
      for (let i = 0; i < 100000; i++) {
        trace += 1;
        records.push(
          '622021000022' +
            pad(`ACCT${trace}`, 17) +
            zp(1000, 10) +
            pad(`EMP${trace}`, 15) +
            pad(`PAYEE ${trace}`, 22) +
            '  0' +
            '02100002' +
            zp(trace, 7),
        );
      }
      records.push(
        '8220' +
          zp(100000, 6) +
          zp((100000 * 2100002) % 1e10, 10) +
          zp(0, 12) +
          zp(100000 * 1000, 12) +
          '1234567890' +
          pad('', 25) +
          '02100002' +
          zp(b, 7),
      );
    }
    const blocks = Math.ceil((records.length + 1) / 10);
    records.push(
      '9' +
        zp(3, 6) +
        zp(blocks, 6) +
        zp(300000, 8) +
        zp((300000 * 2100002) % 1e10, 10) +
        zp(0, 12) +
        zp(300000 * 1000, 12) +
        pad('', 39),
    );
    while (records.length % 10 !== 0) records.push('9'.repeat(94));
    const input = document.querySelector('#fileInput');
    const chosen = new DataTransfer();
    chosen.items.add(new File([records.join('\r\n') + '\r\n'], 'many-findings.ach', { type: 'text/plain' }));
    input.files = chosen.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await waitForCaption(page, 'many-findings.ach · ');
  assert.equal(await page.textContent('#issueCount'), '300000');
  assert.deepEqual(await page.$$eval('#issuesList .issue-group-title', (n) => n.map((x) => x.textContent)), [
    '✕Errors (300,000)',
  ]);
  const drawn = await page.$$eval('#issuesList .issue', (n) => n.length);
  assert.ok(drawn > 0 && drawn < 60, `${drawn} rows drawn`);
  assert.equal(await page.isHidden('#issuesList .issues-note'), true, 'every finding is stored: no note');

  // End reaches the last finding; Enter opens it.
  await page.focus('#issuesList .issues-scroll');
  await page.keyboard.press('End');
  const lastLine = 1 + 3 * (1 + 100000 + 1) - 1; // the last entry: before the third Batch Control
  await page.waitForSelector(`#issuesList .issue.focused >> text=Line ${lastLine}`);
  await shot(page, 'issues-300k-end.png');
  await page.keyboard.press('Enter');
  await page.waitForSelector(`#rawRows .raw-row.selected[data-line="${lastLine}"]`);

  // Back on the issues tab, scrolled to the bottom: the last finding is there and a click opens it.
  await page.click('[data-tab="issues"]');
  await page.$eval('#issuesList .issues-scroll', (box) => (box.scrollTop = box.scrollHeight));
  const last = page.locator('#issuesList .issue', { hasText: `Line ${lastLine}` });
  await last.waitFor();
  await page.click('[data-tab="raw"]');
  await page.click('[data-tab="issues"]');
  await page.locator('#issuesList .issue', { hasText: `Line ${lastLine}` }).click();
  await page.waitForSelector(`#rawRows .raw-row.selected[data-line="${lastLine}"]`);
  assert.deepEqual(crashed, []);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('2,000,000 one-character lines open without a crash, and the clean sample opens after them', async () => {
  const page = await suite.newPage();
  const crashed = [];
  page.on('crash', () => crashed.push(true));
  await chooseFile(page, 'ones.ach', '1\n'.repeat(2_000_000));
  await waitForCaption(page, 'ones.ach · 2,000,000 records');
  // Two errors on each line and a few for the file: the first 4,000,000 are stored, all counted.
  const { errors } = await page.evaluate(async () => (await (await import('./main.js')).page).file.analysis.summary);
  assert.ok(errors > 4_000_000, `${errors} errors`);
  assert.equal(
    await page.textContent('#issuesList .issues-note'),
    `Showing the first 4,000,000 of ${(errors + 1).toLocaleString('en-US')} findings`,
  );
  await shot(page, 'issues-2m-lines.png');
  await page.click('[data-tab="raw"]');
  await page.waitForSelector('#rawRows .raw-row.has-err');
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  assert.match(await page.textContent('#status'), /No problems found/);
  assert.deepEqual(crashed, []);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
