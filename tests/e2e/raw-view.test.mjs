// The raw record view: the window of drawn rows at any scroll offset, goToLine's position, the
// outline of an issue's columns, masking, and lines that are not ordinary records.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite, chooseFile, loadSampleFromSidebar, waitForCaption, texts } from './helpers.mjs';
import { buildAch, entries, sample } from './fixtures.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

// Wide enough that rows never scroll sideways, tall enough for a scroll box of 600 px.
const VIEWPORT = { width: 1700, height: 960 };
const ROW_H = 22;

const nextFrames = (page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// Scrolls the box and waits for the redraw that the scroll event schedules: until the row at
// the top of the box has been drawn.
async function scrollTo(page, top) {
  await page.evaluate((t) => (document.querySelector('#rawScroll').scrollTop = t), top);
  await page.waitForFunction(() => {
    const box = document.querySelector('#rawScroll');
    const line = Math.floor(box.scrollTop / 22) + 1;
    return document.querySelector(`#rawRows [data-line="${line}"]`) !== null;
  });
  await nextFrames(page);
}

// The drawn rows and where the box stands: line numbers, and each row's top against the box.
const rawWindow = (page) =>
  page.evaluate(() => {
    const box = document.querySelector('#rawScroll');
    const boxTop = box.getBoundingClientRect().top;
    const rows = [...document.querySelectorAll('#rawRows .raw-row')];
    return {
      scrollTop: box.scrollTop,
      scrollHeight: box.scrollHeight,
      clientHeight: box.clientHeight,
      lines: rows.map((r) => Number(r.dataset.line)),
      tops: rows.map((r) => r.getBoundingClientRect().top - boxTop),
    };
  });

const goToLine = (page, line, highlight) =>
  page.evaluate(
    async ([l, h]) => {
      const { inspector } = await (await import('./main.js')).page;
      inspector.goToLine(l, h ?? undefined);
    },
    [line, highlight ?? null],
  );

test('a 10,000-line file: only the rows around the visible ones exist, at every offset, down to the last line', async () => {
  const page = await suite.newPage({ viewport: VIEWPORT });
  const text = buildAch({ batches: [{ entries: entries(9996) }] });
  await chooseFile(page, 'ten-thousand.ach', text);
  await waitForCaption(page, 'ten-thousand.ach · 10,000 records · ');
  await page.click('[data-tab="raw"]');
  await nextFrames(page);

  const first = await rawWindow(page);
  assert.equal(first.clientHeight, 600);
  assert.equal(first.scrollHeight, 10000 * ROW_H, 'one spacer pixel per row pixel');
  const maxTop = first.scrollHeight - first.clientHeight;

  for (const top of [0, 7, 330, 1234, 100000, 150007, maxTop - 1, maxTop]) {
    await scrollTo(page, top);
    const w = await rawWindow(page);
    const from = Math.max(0, Math.floor(w.scrollTop / ROW_H) - 15);
    const to = Math.min(10000, from + Math.ceil(600 / ROW_H) + 30);
    const expected = Array.from({ length: to - from }, (_, i) => from + 1 + i);
    assert.deepEqual(w.lines, expected, `rows drawn at scrollTop ${top}`);
    // Each drawn row stands at its own offset in the file.
    w.lines.forEach((line, i) => assert.equal(w.tops[i], (line - 1) * ROW_H - w.scrollTop, `line ${line} at ${top}`));
  }
  const bottom = await rawWindow(page);
  assert.equal(bottom.lines.at(-1), 10000);
  assert.equal(bottom.tops.at(-1) + ROW_H, 600, 'the last line ends at the bottom of the box');
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});

test('goToLine puts the line a third of the way down, selects it and opens its fields', async () => {
  const page = await suite.newPage({ viewport: VIEWPORT });
  await chooseFile(page, 'long.ach', buildAch({ batches: [{ entries: entries(996) }] }));
  await waitForCaption(page, 'long.ach · 1,000 records · ');
  for (const [line, scrollTop] of [
    [1, 0],
    [10, 0],
    [11, 20],
    [500, 499 * ROW_H - 200],
    [1000, 1000 * ROW_H - 600],
  ]) {
    await goToLine(page, line);
    const w = await rawWindow(page);
    assert.equal(w.scrollTop, scrollTop, `line ${line}`);
    assert.equal(await page.isVisible('#tab-raw'), true);
    assert.deepEqual(await texts(page, '#rawRows .raw-row.selected .ln'), [String(line)]);
    assert.match(await page.textContent('#rawDetail h4'), new RegExp(`^Line ${line} · `));
  }
  await page.closeAll();
});

test('an issue click outlines its columns; a row click outlines its first issue with columns', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'broken-payroll.ach');
  const issue = await page.evaluate(async () => {
    const { file } = await (await import('./main.js')).page;
    const issues = file.analysis.issues;
    for (let i = 0; i < issues.length; i++) {
      const it = issues[i];
      if (it.line !== undefined && it.start !== undefined)
        return { index: i, line: it.line, start: it.start, end: it.end };
    }
    return null;
  });
  assert.ok(issue, 'the broken sample has an issue with columns');
  await page.click(`.issue[data-index="${issue.index}"]`);
  await nextFrames(page);
  const outlined = await page.$$eval(`#rawRows [data-line="${issue.line}"] .txt .hl`, (spans) =>
    spans.map((s) => /\((\d+)–(\d+)\)$/.exec(s.title).slice(1).map(Number)),
  );
  assert.ok(outlined.length > 0);
  for (const [start, end] of outlined) assert.ok(start <= issue.end && end >= issue.start, `${start}-${end} overlaps`);
  assert.equal(await page.locator('#rawRows .hl').count(), outlined.length, 'only that line is outlined');

  // An entry row click selects the line without an outline.
  await goToLine(page, 3);
  assert.equal(await page.locator('#rawRows .hl').count(), 0);

  // A row click: the line's first issue with columns is outlined, and the box does not move.
  const before = (await rawWindow(page)).scrollTop;
  await page.click(`#rawRows [data-line="${issue.line}"]`);
  assert.ok((await page.locator(`#rawRows [data-line="${issue.line}"] .hl`).count()) > 0);
  assert.equal(await page.locator(`#rawRows [data-line="${issue.line}"].selected`).count(), 1);
  assert.equal((await rawWindow(page)).scrollTop, before);
  await page.closeAll();
});

test('masking: the account columns keep their width; the field panel hides the number until typed over', async () => {
  const page = await suite.newPage();
  await loadSampleFromSidebar(page, 'valid-payroll.ach');
  await goToLine(page, 3);
  const account = () => page.textContent('#rawRows [data-line="3"] [title^="DFI Account Number"]');
  assert.equal(await account(), '••••••••6789     ');
  assert.equal(await page.getAttribute('#rawDetail input[data-start="13"]', 'value'), '');
  assert.equal(
    await page.getAttribute('#rawDetail input[data-start="13"]', 'placeholder'),
    '••••••••6789 (type to replace)',
  );
  assert.equal(await page.getAttribute('#rawDetail input[data-start="13"]', 'data-masked'), '1');

  await page.uncheck('#maskToggle');
  assert.equal(await account(), '000123456789     ');
  assert.equal(await page.inputValue('#rawDetail input[data-start="13"]'), '000123456789');
  await page.closeAll();
});

test('lines that are no ordinary record: padding, short nines, unknown type, short and long records', async () => {
  const lines = sample('valid-payroll.ach').split('\r\n');
  const entry = lines[2];
  // After the File Control: a short run of nines, a record of unknown type, a cut entry, a
  // long entry, then the sample's full padding lines.
  const text = [
    ...lines.slice(0, lines.indexOf(lines.find((l) => l.startsWith('9') && !/^9+$/.test(l))) + 1),
    '9'.repeat(50),
    'X' + entry.slice(1),
    entry.slice(0, 60),
    entry + 'ABCDEF',
    '9'.repeat(94),
  ].join('\r\n');
  const n = text.split('\r\n').length;
  const [nines, unknown, short, long, padding] = [n - 4, n - 3, n - 2, n - 1, n];

  const page = await suite.newPage();
  await chooseFile(page, 'odd.ach', text);
  await waitForCaption(page, 'odd.ach · ');
  await page.uncheck('#maskToggle');
  const row = (line) => `#rawRows [data-line="${line}"]`;
  const titles = (line) => page.$$eval(`${row(line)} .txt span`, (s) => s.map((x) => x.title));
  const panel = async (line) => {
    await goToLine(page, line);
    return {
      head: await page.textContent('#rawDetail h4'),
      save: await page.locator('#rawSaveBtn').count(),
      fields: await page.locator('#rawDetail .detail-fields tr').count(),
      inputs: await page.locator('#rawDetail input').count(),
      issues: await page.locator('#rawDetail .detail-issue').count(),
    };
  };

  await goToLine(page, padding);
  assert.deepEqual(await titles(padding), ['Block padding']);
  assert.equal(await page.getAttribute(`${row(padding)} .txt span`, 'class'), 'pad');
  assert.deepEqual(await panel(padding), {
    head: `Line ${padding} · Block padding`,
    save: 0,
    fields: 0,
    inputs: 0,
    issues: 0,
  });

  assert.equal((await titles(nines))[0], 'Record Type Code (1–1)', 'cut by the File Control layout');
  const ninesPanel = await panel(nines);
  assert.equal(ninesPanel.head, `Line ${nines} · Block padding`);
  assert.ok(ninesPanel.fields > 0);
  assert.deepEqual([ninesPanel.save, ninesPanel.inputs], [0, 0], 'every field read-only');

  assert.deepEqual(await titles(unknown), ['Unrecognised record']);
  assert.equal(await page.textContent(`${row(unknown)} .txt`), 'X' + entry.slice(1));
  const unknownPanel = await panel(unknown);
  assert.equal(unknownPanel.head, `Line ${unknown} · Unknown record`);
  assert.deepEqual([unknownPanel.save, unknownPanel.fields], [0, 0]);
  assert.ok(unknownPanel.issues > 0, 'its issues are listed');

  assert.equal(await page.textContent(`${row(short)} .txt`), entry.slice(0, 60), 'a short row stops with its text');
  assert.equal((await panel(short)).fields, 11, 'every field of the layout');
  assert.equal(await page.inputValue('#rawDetail input[data-start="80"]'), '', 'missing columns read as blanks');

  assert.equal(await page.textContent(`${row(long)} .txt`), entry, 'columns past 94 are not shown');
  await panel(long);
  await page.fill('#rawDetail input[data-start="55"]', 'LONG RECORD');
  await page.click('#rawSaveBtn');
  await page.waitForFunction(
    (l) => document.querySelector('.toast')?.textContent === `Updated line ${l} & recalculated totals`,
    long,
  );
  const saved = await page.evaluate(async () => {
    const { lines } = (await (await import('./main.js')).page).file.analysis;
    return [...lines].find((l) => l.includes('LONG RECORD'));
  });
  assert.equal(
    saved,
    entry.slice(0, 54) + 'LONG RECORD'.padEnd(22) + entry.slice(76, 94),
    'written back at 94 columns',
  );
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
