// The CSV → ACH screen and each wizard step at 1220×820 in both colour schemes: saved as pictures
// under test-artifacts/ for review, and checked for what a picture would show (sideways scrolling,
// a control cut off by its box, a caption that wraps).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startSuite, ARTIFACTS } from './helpers.mjs';

let suite;
before(async () => {
  suite = await startSuite();
  fs.mkdirSync(ARTIFACTS, { recursive: true });
});
after(() => suite.close());

function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const main = document.querySelector('main');
    if (main.scrollWidth > main.clientWidth) faults.push('the workspace scrolls sideways');
    if (document.querySelector('#fileName').getBoundingClientRect().height > 24) faults.push('the caption wraps');
    const section = [...main.children].find((s) => !s.hidden);
    for (const control of section.querySelectorAll('button, input:not([type="file"]), select')) {
      const r = control.getBoundingClientRect();
      if (r.width === 0) continue;
      for (let box = control.parentElement; box && box !== section; box = box.parentElement) {
        const b = box.getBoundingClientRect();
        const style = getComputedStyle(box);
        if (style.overflowX === 'visible') continue;
        if (r.right > b.right + 1 || r.left < b.left - 1) faults.push(`cut off: ${control.id || control.textContent}`);
      }
    }
    return faults;
  });
}

for (const scheme of ['light', 'dark']) {
  test(`Create ACH screens in the ${scheme} scheme`, async () => {
    const page = await suite.newPage({ colorScheme: scheme, now: new Date('2026-11-30T10:00:00Z') });
    const shots = [
      [
        'csv-to-ach',
        async () => {
          await page.click('#csvGenBtn');
          await page.selectOption('#csvPreset', 'chase_balanced');
          await page.fill('#cfgOffsetAccount', '987654321');
          await page.click('#csvSampleBtn');
        },
      ],
      [
        'csv-to-ach-errors',
        async () => {
          await page.fill('#cfgDestRouting', '12345678');
          await page.fill('#cfgOffsetAccount', '');
        },
      ],
      [
        'wizard-step1',
        async () => {
          await page.click('#navCreate');
          await page.check('#wBalanced');
          await page.click('#wizStepper [data-wstep="2"]');
        },
      ],
      [
        'wizard-step2',
        async () => {
          await page.fill('#wOffsetAccount', '7001');
          await page.click('#wNext1Btn');
          await page.click('#wLoadSampleBtn');
          await page.fill('#wrName', 'Pat Doe');
          await page.fill('#wrRouting', '021000021');
          await page.fill('#wrAccount', '44');
          await page.fill('#wrAmount', '5');
          await page.click('#wAddForm button[type="submit"]');
        },
      ],
      ['wizard-step3', () => page.click('#wNext2Btn')],
      // The dashboard's step-3 tile skips the step-1 rules: a missing offset account shows here.
      [
        'wizard-step3-errors',
        async () => {
          await page.click('#wizStepper [data-wstep="1"]');
          await page.fill('#wOffsetAccount', '');
          await page.fill('#wDestRouting', '12345');
          await page.click('#wizCloseBtn');
          await page.click('#step3Btn');
        },
      ],
    ];
    for (const [name, show] of shots) {
      await show();
      await page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));
      assert.deepEqual(await layoutFaults(page), [], name);
      await page.screenshot({ path: path.join(ARTIFACTS, `${name}-${scheme}.png`), fullPage: true });
    }
    assert.deepEqual(page.errors, []);
    await page.closeAll();
  });
}
