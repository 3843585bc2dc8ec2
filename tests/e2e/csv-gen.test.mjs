// The CSV → ACH screen: presets, column mapping by header words, the live check, the generated
// file in the File Inspector, output names, saving, the unsaved-changes question, and CSV text
// that stays text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {
  startSuite,
  gotoPage,
  toastText,
  waitForCaption,
  loadSampleFromSidebar,
  texts,
  failEngineOnce,
  ENGINE_FAILED,
} from './helpers.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// A Monday: the default effective date (the UTC day after) is a Tuesday, a banking day.
const MONDAY = new Date('2026-11-30T10:00:00Z');
const SETTINGS = [
  'csvPreset',
  'cfgDestRouting',
  'cfgDestName',
  'cfgOriginId',
  'cfgOriginName',
  'cfgCompanyName',
  'cfgCompanyId',
  'cfgSec',
  'cfgDesc',
  'cfgEffDate',
  'cfgBalanced',
  'cfgOffsetRouting',
  'cfgOffsetAccount',
];

async function openScreen(opts = {}) {
  const page = await suite.newPage({ now: MONDAY, ...opts });
  await page.click('#csvGenBtn');
  return page;
}

const settingValues = (page) =>
  page.evaluate(
    (ids) =>
      Object.fromEntries(
        ids.map((id) => {
          const e = document.getElementById(id);
          return [id, e.type === 'checkbox' ? e.checked : e.value];
        }),
      ),
    SETTINGS,
  );

function chooseCsv(page, name, text) {
  return page.setInputFiles('#csvFileInput', { name, mimeType: 'text/csv', buffer: Buffer.from(text) });
}

const statusText = (page) => page.textContent('#csvStatus');
const disabled = (page, id) => page.$eval(id, (b) => b.disabled);

test('opening, the defaults, and presets that fill exactly the bank fields', async () => {
  const page = await openScreen();
  assert.equal(await page.textContent('#fileName'), 'CSV → ACH Converter');
  assert.equal(await page.isHidden('#csvGen'), false);
  assert.equal(await page.isHidden('#empty'), true);
  assert.deepEqual(await texts(page, '#csvPreset option'), [
    'Standard Unbalanced (Most Banks / Gusto / Mercury)',
    'JPMorgan Chase (Balanced Offset)',
    'Wells Fargo (Balanced Offset)',
    'Bank of America (Unbalanced)',
  ]);
  const start = await settingValues(page);
  assert.equal(start.cfgEffDate, '2026-12-01');
  assert.equal(start.csvPreset, 'standard');
  assert.equal(await page.isHidden('#offsetFields'), true);

  // Typing before any CSV is loaded changes nothing else on the screen.
  await page.check('#cfgBalanced');
  assert.equal(await page.isHidden('#offsetFields'), false);
  await page.fill('#cfgOffsetAccount', '55501');
  await page.uncheck('#cfgBalanced');
  assert.equal(await page.isHidden('#offsetFields'), true);
  await page.fill('#cfgCompanyName', '  Leading');
  assert.equal(await statusText(page), '');
  assert.equal(await disabled(page, '#csvGenerateBtn'), true);
  assert.equal(await disabled(page, '#csvSaveBtn'), true);

  const before = await settingValues(page);
  await page.selectOption('#csvPreset', 'wells_balanced');
  const after = await settingValues(page);
  const changed = Object.keys(after).filter((k) => after[k] !== before[k]);
  assert.deepEqual(changed, ['csvPreset', 'cfgDestRouting', 'cfgDestName', 'cfgBalanced', 'cfgOffsetRouting']);
  assert.equal(after.cfgDestRouting, '121000248');
  assert.equal(after.cfgDestName, 'WELLS FARGO BANK');
  assert.equal(after.cfgOffsetRouting, '121000248');
  assert.equal(after.cfgBalanced, true);
  assert.equal(await page.isHidden('#offsetFields'), false);

  await page.selectOption('#csvPreset', 'bofa');
  assert.equal(await page.isHidden('#offsetFields'), true);
  assert.equal((await settingValues(page)).cfgOffsetAccount, '55501');
  await page.click('#csvCloseBtn');
  assert.equal(await page.isHidden('#empty'), false);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('columns map by header words in any order; the check re-runs on every change', async () => {
  const page = await openScreen();
  const csv = [
    'Memo,Pay Amount,Bank ABA,Acct No,Payee Name,TC,Ref',
    'rent,12.50,021000021,111,Ann Lee,credit,r1',
    'fee,"1,000.00",111000614,222,Bob Ray,DR,r2',
  ].join('\r\n');
  await chooseCsv(page, 'odd-order.csv', csv);
  await page.waitForSelector('#csvMapping:not([hidden])');
  assert.equal(await page.textContent('#csvFileLabel'), 'odd-order.csv (2 rows)');
  const mapped = await page.$$eval('#csvMapping select', (s) => s.map((x) => [x.id, x.value]));
  assert.deepEqual(mapped, [
    ['mapName', '4'],
    ['mapRouting', '2'],
    ['mapAccount', '3'],
    ['mapAmount', '1'],
    ['mapType', '5'],
    ['mapId', '6'],
    ['mapAddenda', '0'],
  ]);
  assert.deepEqual(await texts(page, '#mapName option'), [
    'Memo',
    'Pay Amount',
    'Bank ABA',
    'Acct No',
    'Payee Name',
    'TC',
    'Ref',
  ]);
  assert.equal((await texts(page, '#mapType option'))[0], '(none)');
  assert.equal(await statusText(page), '✓ Ready to generate: 2 entries · CR $12.50 · DR $1,000.00');
  assert.equal(await disabled(page, '#csvGenerateBtn'), false);

  // A mapping change and a settings keystroke each check again.
  await page.selectOption('#mapType', '-1');
  assert.equal(await statusText(page), '✓ Ready to generate: 2 entries · CR $1,012.50 · DR $0.00');
  await page.fill('#cfgDestRouting', '02100002');
  assert.match(await statusText(page), /^1 issue\(s\) to fix:Destination bank routing number must be/);
  assert.equal(await disabled(page, '#csvGenerateBtn'), true);
  assert.equal(await disabled(page, '#csvSaveBtn'), true);

  // A CSV with only its header is refused; the loaded one stays.
  await chooseCsv(page, 'empty.csv', 'Name,Routing,Account,Amount\r\n');
  assert.equal(await toastText(page), 'CSV file appears empty or missing data rows.');
  assert.equal(await page.textContent('#csvFileLabel'), 'odd-order.csv (2 rows)');
  // The same file chosen twice loads twice.
  await chooseCsv(page, 'odd-order.csv', csv.replace('Ann Lee', 'Ann Lee Jr'));
  await page.waitForFunction(() => document.querySelector('#csvStatus').textContent.startsWith('1 issue'));
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('the live check lists 8 problems, then "…and K more"', async () => {
  const page = await openScreen();
  const rows = (n) =>
    ['Name,Routing,Account,Amount', ...Array.from({ length: n }, (_, i) => `P${i},021000021,${i},x`)].join('\n');
  await chooseCsv(page, 'nine.csv', rows(9));
  await page.waitForSelector('#csvStatus .err');
  assert.equal(await page.textContent('#csvStatus .err strong'), '9 issue(s) to fix:');
  const items = await texts(page, '#csvStatus li');
  assert.equal(items.length, 9);
  assert.equal(items[0], 'CSV row 2: Invalid amount "x".');
  assert.equal(items[8], '…and 1 more');

  await chooseCsv(page, 'eight.csv', rows(8));
  await page.waitForFunction(() => document.querySelector('#csvStatus strong')?.textContent === '8 issue(s) to fix:');
  const eight = await texts(page, '#csvStatus li');
  assert.equal(eight.length, 8);
  assert.equal(eight[7], 'CSV row 9: Invalid amount "x".');
  await page.closeAll();
});

test('the sample CSV generates a file the File Inspector opens with no finding, as the generator wrote it', async () => {
  const page = await openScreen();
  await page.click('#csvSampleBtn');
  assert.equal(await page.textContent('#csvFileLabel'), 'sample-payroll.csv (5 rows)');
  const mapped = await page.$$eval('#csvMapping select', (s) => s.map((x) => x.value));
  assert.deepEqual(mapped, ['0', '1', '2', '3', '4', '5', '6']);
  await page.click('#csvGenerateBtn');
  await waitForCaption(page, 'sample-payroll.ach · 10 records');
  assert.equal(await toastText(page), 'Generated sample-payroll.ach');
  assert.equal(await page.textContent('#issueCount'), '0');
  assert.match(await page.textContent('#status'), /No problems found/);

  // What the page holds is byte for byte what the generator makes from the same rows.
  const expected = await page.evaluate(async () => {
    const t = await import('./core/ach-tools.js');
    const map = { nameCol: 0, routingCol: 1, accountCol: 2, amountCol: 3, typeCol: 4, idCol: 5, addendaCol: 6 };
    const cfg = {
      destRouting: '021000021',
      destName: 'JPMORGAN CHASE',
      originId: '1234567890',
      originName: 'ACME WIDGETS INC',
      companyName: 'ACME WIDGETS INC',
      companyId: '1234567890',
      secCode: 'PPD',
      entryDesc: 'PAYROLL',
      effectiveDate: '2026-12-01',
      balancedOffset: false,
      offsetRouting: '021000021',
      offsetAccount: '',
    };
    return t.csvToAch(t.parseCsv(t.SAMPLE_CSV).rows, map, cfg).text;
  });
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.click('#exportBtn').then(() => page.click('[data-export="ach"]')),
  ]);
  assert.equal(download.suggestedFilename(), 'sample-payroll.ach');
  assert.equal(fs.readFileSync(await download.path(), 'utf8'), expected);
  assert.equal(expected.split('\r\n').length, 11);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('output names: the CSV name less its last extension, plus .ach', async () => {
  const page = await openScreen();
  const csv = 'Name,Routing,Account,Amount\nAnn,021000021,1,1.00\n';
  for (const [name, out] of [
    ['a.b.csv', 'a.b.ach'],
    ['data', 'data.ach'],
  ]) {
    await page.click('#csvGenBtn');
    await chooseCsv(page, name, csv);
    await page.waitForFunction((n) => document.querySelector('#csvFileLabel').textContent.startsWith(n), name);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#csvSaveBtn')]);
    assert.equal(download.suggestedFilename(), out);
    await page.click('#csvGenerateBtn');
    await waitForCaption(page, `${out} · `);
  }
  await page.closeAll();
});

test('generating over unsaved changes asks first; cancel keeps the file and its changes', async () => {
  const page = await suite.newPage({ now: MONDAY });
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  await page.click('#status .btn'); // the auto-fix: one change to undo
  await page.waitForFunction(() => !document.querySelector('#undoBtn').disabled);
  const caption = await page.textContent('#fileName');
  await page.click('#csvGenBtn');
  await page.click('#csvSampleBtn');

  const questions = [];
  page.once('dialog', (d) => {
    questions.push(d.message());
    d.dismiss();
  });
  await page.click('#csvGenerateBtn');
  assert.deepEqual(questions, [
    'The current file has changes that have not been saved. Discard them and open another file?',
  ]);
  assert.equal(await page.isHidden('#csvGen'), false);
  assert.equal(await page.$eval('#undoBtn', (b) => b.disabled), false);

  page.once('dialog', (d) => d.accept());
  await page.click('#csvGenerateBtn');
  await waitForCaption(page, 'sample-payroll.ach · ');
  assert.notEqual(await page.textContent('#fileName'), caption);
  assert.equal(await page.$eval('#undoBtn', (b) => b.disabled), true);
  await page.closeAll();
});

test('a save the host refuses says so; a cancelled dialog says nothing', async () => {
  const page = await suite.newPage({ now: MONDAY, query: null });
  await page.addInitScript(() => {
    window.saved = [];
    window.answer = { path: '/home/u/x.ach', failure: 'No space left on device (os error 28)' };
    window.hostBridge = {
      dialog: {
        save: (o) => Promise.resolve(window.answer.path),
        open: () => Promise.resolve(null),
      },
      invoke: (cmd, args) =>
        window.answer.failure ? Promise.reject(window.answer.failure) : Promise.resolve(window.saved.push(args)),
    };
  });
  await gotoPage(page, suite.url);
  await page.click('#csvGenBtn');
  await page.click('#csvSampleBtn');
  await page.click('#csvSaveBtn');
  assert.equal(await toastText(page), 'Save failed: No space left on device (os error 28)');
  assert.equal(await disabled(page, '#csvSaveBtn'), false);

  await page.evaluate(() => Object.assign(window.answer, { failure: null }));
  await page.click('#csvSaveBtn');
  assert.equal(await toastText(page), 'Saved /home/u/x.ach');
  const saved = await page.evaluate(() => window.saved);
  assert.equal(saved.length, 1);
  assert.equal(saved[0].path, '/home/u/x.ach');
  assert.match(saved[0].contents, /^101 021000021/);
  await page.closeAll();
});

test('a CSV over 200 MiB, or one that cannot be read, is refused with the message any file gets', async () => {
  const page = await openScreen();
  // A chosen file stood in for: its reported size, or a read that fails.
  const choose = (name, { size, failure }) =>
    page.evaluate(
      ([n, bytes, reason]) => {
        const file = new File(['Name,Routing,Account,Amount\nA,021000021,1,1\n'], n);
        if (bytes) Object.defineProperty(file, 'size', { value: bytes });
        if (reason) Object.defineProperty(file, 'arrayBuffer', { value: () => Promise.reject(new Error(reason)) });
        const input = document.querySelector('#csvFileInput');
        Object.defineProperty(input, 'files', { value: [file], configurable: true });
        input.dispatchEvent(new Event('change'));
      },
      [name, size, failure],
    );
  await choose('huge.csv', { size: 209715201 });
  assert.equal(await toastText(page), 'File is larger than 200 MB, which is too big for an ACH file.');
  await choose('gone.csv', { failure: 'The file was moved.' });
  assert.equal(await toastText(page), 'Could not read gone.csv: The file was moved.');
  assert.equal(await page.textContent('#csvFileLabel'), 'No CSV loaded');
  await choose('limit.csv', { size: 209715200 });
  await page.waitForFunction(() => document.querySelector('#csvFileLabel').textContent === 'limit.csv (1 rows)');
  await page.closeAll();
});

test('markup in a CSV stays text: headers, cells and the file name', async () => {
  const page = await openScreen();
  const csv = [
    'Name<img src=x onerror="window.hit=1">,Routing,Account,Amount',
    '<b>Ann</b>,<i>021</i>,1,<u>5</u>',
  ].join('\n');
  const name = '<s>pay</s>.csv';
  await chooseCsv(page, name, csv);
  await page.waitForSelector('#csvStatus .err');
  assert.equal(await page.locator('#csvGen img, #csvGen b, #csvGen i, #csvGen u, #csvGen s').count(), 0);
  assert.equal(await page.textContent('#csvFileLabel'), '<s>pay</s>.csv (1 rows)');
  // The CSV reader takes the quotes as quoting; the rest of the header shows as written.
  assert.equal((await texts(page, '#mapName option'))[0], 'Name<img src=x onerror=window.hit=1>');
  const items = await texts(page, '#csvStatus li');
  assert.ok(items.includes('CSV row 2: Invalid routing number "<i>021</i>".'), items.join('\n'));
  assert.ok(items.includes('CSV row 2: Invalid amount "<u>5</u>".'), items.join('\n'));
  assert.equal(await page.evaluate(() => window.hit), undefined);
  await page.closeAll();
});

// What the screen shows of the loaded CSV: its label, the mapping (each select's value and
// option count), the live check and whether its actions are open.
const loadedState = (page) =>
  page.evaluate(() => ({
    label: document.querySelector('#csvFileLabel').textContent,
    mapping: [...document.querySelectorAll('#csvMapping select')].map((s) => `${s.id}=${s.value}/${s.length}`),
    status: document.querySelector('#csvStatus').textContent,
    generate: document.querySelector('#csvGenerateBtn').disabled,
    save: document.querySelector('#csvSaveBtn').disabled,
  }));

const clearToasts = (page) => page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));

// A header of `count` columns, the payee's four first, and one data row.
function wideCsv(count, filler = 'a') {
  const header = ['Name', 'Routing', 'Account', 'Amount', ...Array(count - 4).fill(filler)];
  const row = ['Ann', '021000021', '1', '1.00', ...Array(count - 4).fill('1.00')];
  return `${header.join(',')}\n${row.join(',')}\n`;
}

test('a CSV with more columns than the mapping lists is refused at once; one at the limit maps', async () => {
  const page = await openScreen();
  await page.click('#csvSampleBtn');
  const sample = await loadedState(page);
  assert.equal(sample.label, 'sample-payroll.csv (5 rows)');
  const wide = wideCsv(300000);
  assert.ok(wide.length > 1.9e6, String(wide.length));
  for (const [name, text, message] of [
    ['wide.csv', wide, 'CSV file has too many columns (300,000); at most 1,000 can be mapped.'],
    ['over.csv', wideCsv(1001), 'CSV file has too many columns (1,001); at most 1,000 can be mapped.'],
  ]) {
    await clearToasts(page);
    await chooseCsv(page, name, text);
    assert.equal(await toastText(page), message);
    assert.deepEqual(await loadedState(page), sample);
  }

  await chooseCsv(page, 'limit.csv', wideCsv(1000, 'Extra'));
  await page.waitForFunction(() => document.querySelector('#csvFileLabel').textContent === 'limit.csv (1 rows)');
  const limit = await loadedState(page);
  assert.deepEqual(limit.mapping, [
    'mapName=0/1000',
    'mapRouting=1/1000',
    'mapAccount=2/1000',
    'mapAmount=3/1000',
    'mapType=-1/1001',
    'mapId=-1/1001',
    'mapAddenda=-1/1001',
  ]);
  assert.equal(limit.status, '✓ Ready to generate: 1 entries · CR $1.00 · DR $0.00');
  assert.equal((await texts(page, '#mapAddenda option')).at(-1), 'Extra');
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('an engine failure while loading a CSV is shown and the CSV loaded before stays', async () => {
  const page = await openScreen();
  await page.click('#csvSampleBtn');
  const sample = await loadedState(page);
  const next = 'Name,Routing,Account,Amount\nAnn,021000021,1,2.00\n';
  for (const step of ['parseCsv', 'csvToAch']) {
    await clearToasts(page);
    await failEngineOnce(page, step);
    await chooseCsv(page, 'next.csv', next);
    assert.equal(await toastText(page), `Could not load next.csv: ${ENGINE_FAILED}`, step);
    assert.deepEqual(await loadedState(page), sample, step);
  }
  await chooseCsv(page, 'next.csv', next);
  await page.waitForFunction(() => document.querySelector('#csvFileLabel').textContent === 'next.csv (1 rows)');
  assert.equal(await statusText(page), '✓ Ready to generate: 1 entries · CR $2.00 · DR $0.00');
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('a live check the engine fails says so and closes generating until a check passes', async () => {
  const page = await openScreen();
  await page.click('#csvSampleBtn');
  assert.equal(await disabled(page, '#csvGenerateBtn'), false);
  await failEngineOnce(page, 'csvToAch');
  await page.fill('#cfgDestName', 'CHASE');
  assert.equal(await statusText(page), `Could not check this CSV: ${ENGINE_FAILED}`);
  assert.equal(await disabled(page, '#csvGenerateBtn'), true);
  assert.equal(await disabled(page, '#csvSaveBtn'), true);
  await page.fill('#cfgDestName', 'CHASE BANK');
  assert.match(await statusText(page), /^✓ Ready to generate: 5 entries/);
  assert.equal(await disabled(page, '#csvGenerateBtn'), false);
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
