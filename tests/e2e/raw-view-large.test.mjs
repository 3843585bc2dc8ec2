// The raw view of a file too tall to lay out one pixel per pixel: a million entries (22 million
// pixels of rows). The scroll range maps onto the lines, and every line can be reached.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './helpers.mjs';
import { loadBigFile } from './big-file.mjs';

let suite;
before(async () => {
  suite = await startSuite();
});
after(() => suite.close());

const ROW_H = 22;

// Scrolls the box and, when it moved (at this height the engine may round the offset onto the
// one it already has), waits for the redraw of the scroll event: the rows are replaced.
async function scrollTo(page, top) {
  const moved = await page.evaluate((t) => {
    const box = document.querySelector('#rawScroll');
    const before = box.scrollTop;
    window.rowsBefore = document.querySelector('#rawRows').firstElementChild;
    box.scrollTop = t;
    return box.scrollTop !== before;
  }, top);
  if (moved)
    await page.waitForFunction(() => document.querySelector('#rawRows').firstElementChild !== window.rowsBefore);
}

// The drawn rows: line numbers and tops against the box, and the box itself.
const rawWindow = (page) =>
  page.evaluate(() => {
    const box = document.querySelector('#rawScroll');
    const boxTop = box.getBoundingClientRect().top;
    const rows = [...document.querySelectorAll('#rawRows .raw-row')];
    return {
      scrollTop: box.scrollTop,
      scrollHeight: box.scrollHeight,
      height: box.clientHeight,
      lines: rows.map((r) => Number(r.dataset.line)),
      tops: rows.map((r) => r.getBoundingClientRect().top - boxTop),
    };
  });

// Rows in order, one after another, covering the whole box, and no more than the window allows.
function assertCovers(w, label) {
  w.lines.forEach((line, i) => {
    if (i === 0) return;
    assert.equal(line, w.lines[i - 1] + 1, `${label}: consecutive lines`);
    assert.ok(Math.abs(w.tops[i] - w.tops[i - 1] - ROW_H) < 0.01, `${label}: rows stacked`);
  });
  assert.ok(w.lines.length <= Math.ceil(w.height / ROW_H) + 30, `${label}: ${w.lines.length} rows drawn`);
  const visible = w.lines.filter((_, i) => w.tops[i] + ROW_H > 0 && w.tops[i] < w.height);
  assert.ok(visible.length >= Math.floor(w.height / ROW_H), `${label}: the box is filled`);
  assert.ok(w.tops[0] <= 0 || w.lines[0] === 1, `${label}: no gap at the top`);
  assert.ok(w.tops.at(-1) + ROW_H >= w.height, `${label}: no gap at the bottom`);
}

test('a million entries: the raw view scrolls to the last line and goToLine reaches any line', async () => {
  const page = await suite.newPage({ viewport: { width: 1700, height: 960 } });
  const file = await loadBigFile(page, 1000000);
  assert.equal(file.status, 'pass');
  const total = file.lines;
  await page.click('[data-tab="raw"]');
  await page.waitForSelector('#rawRows .raw-row');

  const top = await rawWindow(page);
  assert.ok(top.scrollHeight < total * ROW_H, 'the spacer is shorter than the rows');
  assert.deepEqual(top.lines.slice(0, 3), [1, 2, 3]);
  assertCovers(top, 'top');

  const range = top.scrollHeight - top.height;
  for (const at of [Math.round(range / 3), Math.round(range / 2), range - 1, range]) {
    await scrollTo(page, at);
    assertCovers(await rawWindow(page), `scrollTop ${at}`);
  }
  const bottom = await rawWindow(page);
  assert.equal(bottom.lines.at(-1), total, 'the last line is drawn');
  assert.ok(Math.abs(bottom.tops.at(-1) + ROW_H - bottom.height) < 1, 'and ends at the bottom of the box');

  for (const line of [total, 500000, 123457, 3]) {
    await page.evaluate(async (l) => (await (await import('./main.js')).page).inspector.goToLine(l), line);
    const w = await rawWindow(page);
    const i = w.lines.indexOf(line);
    assert.ok(i >= 0, `line ${line} drawn`);
    if (line === total) {
      assert.ok(Math.abs(w.tops[i] + ROW_H - w.height) < 1, `the last line ends the box (${w.tops[i]})`);
    } else {
      // A third of the way down, or its own offset near the top; within the mapping's rounding.
      const want = Math.min((line - 1) * ROW_H, w.height / 3);
      assert.ok(Math.abs(w.tops[i] - want) <= 2, `line ${line} at ${w.tops[i]}, not ${want}`);
    }
    assert.equal(
      await page.textContent('#rawDetail h4'),
      `Line ${line} · ${line === total ? 'Block padding' : 'Entry Detail'}`,
    );
    assertCovers(w, `goToLine ${line}`);
  }
  assert.deepEqual(page.errors, []);
  await page.closeAll();
});
