// The Dashboard, the clean sample and the broken sample at 1220×820 in both colour schemes:
// saved as pictures under test-artifacts/ for review, and checked for layout faults that a
// picture would show (overflow, clipped caption, cards out of line).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startSuite, loadSampleFromSidebar, ARTIFACTS } from './helpers.mjs';

let suite;
before(async () => {
  suite = await startSuite();
  fs.mkdirSync(ARTIFACTS, { recursive: true });
});
after(() => suite.close());

function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const doc = document.documentElement;
    if (doc.scrollWidth > doc.clientWidth || doc.scrollHeight > doc.clientHeight) faults.push('the window scrolls');
    const main = document.querySelector('main');
    if (main.scrollWidth > main.clientWidth) faults.push('the workspace scrolls sideways');
    const caption = document.querySelector('#fileName').getBoundingClientRect();
    if (caption.height > 24) faults.push('the caption wraps');
    const cards = [...document.querySelectorAll('#cards .card')].map((c) => c.getBoundingClientRect());
    const rows = new Map();
    for (const r of cards) rows.set(Math.round(r.top), [...(rows.get(Math.round(r.top)) ?? []), r]);
    for (const row of rows.values()) {
      if (new Set(row.map((r) => Math.round(r.height))).size > 1) faults.push('cards of one row differ in height');
      if (new Set(row.map((r) => Math.round(r.width))).size > 1) faults.push('cards of one row differ in width');
    }
    for (const node of document.querySelectorAll('.card-value, .batch-title strong, .issue-msg')) {
      if (node.scrollWidth > node.clientWidth + 1) faults.push(`clipped: ${node.textContent}`);
    }
    const status = document.querySelector('#status');
    if (
      !document.querySelector('#results').hidden &&
      status.getBoundingClientRect().width !== document.querySelector('#cards').getBoundingClientRect().width
    ) {
      faults.push('banner and cards differ in width');
    }
    return faults;
  });
}

for (const scheme of ['light', 'dark']) {
  test(`screens in the ${scheme} scheme`, async () => {
    const page = await suite.newPage({ colorScheme: scheme });
    const shots = [
      ['dashboard', async () => {}],
      ['clean-sample', () => loadSampleFromSidebar(page, 'valid-payroll.ach')],
      ['broken-sample', () => loadSampleFromSidebar(page, 'broken-payroll.ach')],
    ];
    for (const [name, show] of shots) {
      await show();
      assert.deepEqual(await layoutFaults(page), [], name);
      await page.screenshot({ path: path.join(ARTIFACTS, `${name}-${scheme}.png`) });
    }
    assert.deepEqual(page.errors, []);
    await page.closeAll();
  });
}
