// Printing: the entries drawn before the print dialog, the tab given back, the print rules.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, gotoPage, loadSampleFromSidebar, activeTab } from './helpers.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// The print dialog replaced by a recorder of what it would print.
async function pageWithPrintRecorder() {
  const page = await suite.newPage({ query: null });
  await page.addInitScript(() => {
    window.printed = [];
    window.print = () =>
      window.printed.push({
        names: [...document.querySelectorAll('#batches tr.entry-row td:nth-child(6)')].map((c) => c.textContent),
        issues: document.querySelectorAll('#issuesList .issue').length,
      });
  });
  await gotoPage(page, suite.url);
  return page;
}

test('printing draws the current entries first and gives back the tab that was open', async () => {
  const page = await pageWithPrintRecorder();
  await page.keyboard.press('Control+p');
  assert.deepEqual(await page.evaluate(() => window.printed), [], 'printed with no file loaded');

  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  await page.click('[data-tab="issues"]');
  // The broken file opens on its issues; the entries table still shows the clean file's rows.
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  assert.equal(await activeTab(page), 'issues');
  await page.keyboard.press('Control+p');
  let printed = await page.evaluate(() => window.printed);
  assert.equal(printed.length, 1);
  assert.equal(printed[0].names.length, 7);
  assert.ok(printed[0].names.includes('Sarah Johnson'), printed[0].names.join());
  assert.equal(printed[0].issues, 6);
  assert.equal(await activeTab(page), 'issues');

  await page.click('[data-tab="raw"]');
  await page.click('#exportBtn');
  await page.click('[data-export="print"]');
  printed = await page.evaluate(() => window.printed);
  assert.equal(printed.length, 2);
  assert.equal(await activeTab(page), 'raw');
  assert.equal(await page.isVisible('#tab-raw'), true);
  assert.equal(await page.isHidden('#exportMenu .menu-list'), true);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('print rules show both File Inspector panels whatever their hidden state, and nothing else hidden', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  await page.click('[data-tab="raw"]');
  const displays = () =>
    page.evaluate(() => {
      const show = (s) => getComputedStyle(document.querySelector(s)).display;
      return {
        issues: show('#tab-issues'),
        entries: show('#tab-entries'),
        raw: show('#tab-raw'),
        topbar: show('.topbar'),
        tabs: show('.tabs'),
        toolbar: show('.entries-toolbar'),
        inspector: show('#results'),
        dragOverlay: show('#dragOverlay'),
        background: getComputedStyle(document.body).backgroundColor,
      };
    });
  await page.emulateMedia({ media: 'print' });
  const printed = await displays();
  assert.deepEqual(printed, {
    issues: 'block',
    entries: 'block',
    raw: 'none',
    topbar: 'none',
    tabs: 'none',
    toolbar: 'none',
    inspector: 'block',
    dragOverlay: 'none',
    background: 'rgb(255, 255, 255)',
  });
  // Another screen shown: the File Inspector stays hidden in the print-out too.
  await page.click('#navHome');
  assert.equal((await displays()).inspector, 'none');
  await page.emulateMedia({ media: 'screen' });
  assert.deepEqual([(await displays()).inspector, (await displays()).issues], ['none', 'none']);
  await page.closeAll();
});
