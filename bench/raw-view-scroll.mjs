// The raw view of very large files in Debian's Chromium: builds a valid file of the given
// number of entries inside the page, loads it, opens the raw tab, scrolls to the bottom and
// jumps to a few lines. Prints what it saw and how long each step took; asserts nothing.
//   node bench/raw-view-scroll.mjs [entries ...]   (default: 1000000 2180000, the last about 200 MiB)
import { startSuite } from '../tests/e2e/helpers.mjs';
import { loadBigFile } from '../tests/e2e/big-file.mjs';

const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
if (sizes.length === 0) sizes.push(1000000, 2180000);

const suite = await startSuite();
console.log(`Chromium ${suite.browser.version()}`);
for (const entries of sizes) {
  const page = await suite.newPage({ viewport: { width: 1700, height: 960 } });
  page.on('crash', () => console.log('The page crashed.'));
  const started = Date.now();
  const file = await loadBigFile(page, entries);
  const built = Date.now() - started;
  await page.click('[data-tab="raw"]');
  await page.waitForSelector('#rawRows .raw-row');
  const seen = await page.evaluate(async () => {
    const frame = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const box = document.querySelector('#rawScroll');
    const rows = document.querySelector('#rawRows');
    const last = () => Number(rows.lastElementChild.dataset.line);
    const t0 = performance.now();
    box.scrollTop = box.scrollHeight;
    await frame();
    const bottom = {
      ms: performance.now() - t0,
      lastDrawn: last(),
      scrollHeight: box.scrollHeight,
      scrollTop: box.scrollTop,
    };
    const { file, inspector } = await (await import('./main.js')).page;
    const jumps = [];
    for (const line of [1, Math.floor(file.analysis.lineCount / 2), file.analysis.lineCount]) {
      const t = performance.now();
      inspector.goToLine(line);
      const row = rows.querySelector(`[data-line="${line}"]`);
      jumps.push({
        line,
        ms: performance.now() - t,
        drawn: row !== null,
        top: row ? row.getBoundingClientRect().top - box.getBoundingClientRect().top : null,
      });
    }
    return { bottom, jumps, rowsDrawn: rows.children.length };
  });
  console.log(
    `${entries.toLocaleString('en-US')} entries, ${file.lines.toLocaleString('en-US')} lines ` +
      `(${(file.bytes / 2 ** 20).toFixed(1)} MiB, ${file.status}): built and loaded in ${built} ms (loadText ${file.loadMs} ms); ` +
      `spacer ${seen.bottom.scrollHeight.toLocaleString('en-US')} px for ${(file.lines * 22).toLocaleString('en-US')} px of rows`,
  );
  console.log(
    `  scrolled to the bottom (scrollTop ${seen.bottom.scrollTop}) in ${Math.round(seen.bottom.ms)} ms: ` +
      `last line drawn ${seen.bottom.lastDrawn.toLocaleString('en-US')} of ${file.lines.toLocaleString('en-US')}; ${seen.rowsDrawn} rows in the page`,
  );
  for (const j of seen.jumps) {
    console.log(
      `  goToLine ${j.line.toLocaleString('en-US')}: ${j.drawn ? `drawn ${Math.round(j.top)} px below the box's top` : 'NOT drawn'} (${j.ms.toFixed(1)} ms)`,
    );
  }
  await page.closeAll();
}
await suite.close();
