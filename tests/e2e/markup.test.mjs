// Text from a file reaches the page as text: markup in names, addenda and the file name shows
// literally and creates no element.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, chooseFile, waitForCaption, texts } from './helpers.mjs';
import { buildAch } from './fixtures.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// Tags the page itself never uses, so any such element came from the file.
const FOREIGN = 'img, u, s, marquee, x-evil, iframe';

test('markup in a receiver name, a company name, addenda, bank names and the file name stays text', async () => {
  const receiver = '<img src=x onerror=1>';
  const company = '<u>ACME</u> INC';
  const remittance = '<x-evil>REMIT</x-evil> & "quoted"';
  const fileName = '<s onclick=1>pay<img src=x>.ach';
  const text = buildAch({
    destName: '<marquee>BANK',
    originName: "O'Brien & <u>Co</u>",
    batches: [
      {
        companyName: company,
        entries: [
          { name: receiver, addenda: remittance },
          { name: 'plain payee', code: '99' },
        ],
      },
    ],
  });
  const page = await suite.newPage();
  await chooseFile(page, fileName, text);
  await waitForCaption(page, `${fileName} · `);

  await page.click('[data-tab="entries"]');
  assert.equal(await page.locator(FOREIGN).count(), 0);

  assert.match(await page.textContent('#fileName'), /^<s onclick=1>pay<img src=x>\.ach · 10 records · /);
  assert.deepEqual(await texts(page, '.batch-title strong'), [`Batch 0000001 · ${company}`]);
  assert.equal(await page.textContent('tr[data-line="3"] td:nth-child(6)'), receiver);
  assert.equal(await page.textContent('.addenda-row td'), `↳ Addenda 05: ${remittance}`);
  assert.equal(await page.textContent('tr[data-line="5"] td:nth-child(2)'), 'Unknown (99)');
  const cards = await texts(page, '#cards .card-value');
  assert.equal(cards[4], '<marquee>BANK');
  assert.equal(cards[5], "O'Brien & <u>Co</u>");

  // Issue messages, and the tooltips built from them, quote the file's text as text.
  await page.click('[data-tab="issues"]');
  assert.equal(await page.locator(FOREIGN).count(), 0);
  const tooltip = await page.getAttribute('tr[data-line="3"]', 'title');
  assert.ok(tooltip === null || !tooltip.includes('&lt;'), 'tooltips are not escaped twice');

  // The fixed file's name (the repair upper-cases the lower-case names) stays text as well.
  await page.click('#autoFixBtn');
  await waitForCaption(page, '<s onclick=1>pay<img src=x>-fixed.ach · ');
  assert.equal(await page.locator(FOREIGN).count(), 0);
  await page.closeAll();
});
