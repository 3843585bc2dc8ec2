// Times opening large ACH files in the page, in Debian's Chromium: the file is read as text,
// analysed, and the File Inspector drawn (banner with its repair check, cards, issues, the
// first 250 entries). Prints one line per run; asserts nothing.
//   node bench/page-open.mjs [entries ...]      (default: 100000 1000000)
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { startSuite, REPO, SRC } from '../tests/e2e/helpers.mjs';
import { buildAch } from '../tests/e2e/fixtures.mjs';

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
if (sizes.length === 0) sizes.push(100000, 1000000);
const RUNS = 3;
const dataDir = path.join(REPO, 'bench/data');
fs.mkdirSync(dataDir, { recursive: true });

function fixture(entries) {
  const file = path.join(dataDir, `page-open-${entries}.ach`);
  if (!fs.existsSync(file)) {
    // Batches of 10,000 entries, every tenth entry with one addenda record.
    const batches = [];
    for (let done = 0; done < entries; done += 10000) {
      const n = Math.min(10000, entries - done);
      batches.push({
        entries: Array.from({ length: n }, (_, i) => ({
          name: `PAYEE ${done + i + 1}`,
          account: `${100000000 + done + i}`,
          cents: 1000 + ((done + i) % 9000),
          addenda: (done + i) % 10 === 0 ? `INVOICE ${done + i + 1}` : undefined,
        })),
      });
    }
    fs.writeFileSync(file, buildAch({ batches }));
  }
  return file;
}

// The page and the data files side by side on one origin (the page may fetch only from its own).
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'achq-bench-'));
for (const name of fs.readdirSync(SRC)) fs.symlinkSync(path.join(SRC, name), path.join(site, name));
const suite = await startSuite({ root: site });
const page = await suite.newPage({ now: new Date('2026-11-27T10:00:00') });
page.on('crash', () => console.log('The page crashed.'));
page.on('console', (msg) => console.log(`page: ${msg.text()}`));
console.log(`Chromium ${suite.browser.version()}, ${RUNS} runs per size`);
for (const entries of sizes) {
  const file = fixture(entries);
  const bytes = fs.statSync(file).size;
  fs.rmSync(path.join(site, 'bench-data.ach'), { force: true });
  fs.symlinkSync(file, path.join(site, 'bench-data.ach'));
  for (let run = 1; run <= RUNS; run++) {
    const figures = await page.evaluate(async () => {
      const blob = await (await fetch('bench-data.ach')).blob();
      const { intake, file: open } = await (await import('./main.js')).page;
      const file = new File([blob], `bench-${Date.now()}.ach`);
      const started = performance.now();
      await intake.take(file);
      await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      const total = performance.now() - started;
      const checked = Number(/checked in (\d+) ms/.exec(document.querySelector('#fileName').textContent)?.[1]);
      // The banner's repair check, timed on its own.
      const { autoFixAch } = await import('./core/ach-tools.js');
      const repairStarted = performance.now();
      autoFixAch(open.text);
      const repair = performance.now() - repairStarted;
      return { total, checked, repair, status: open.analysis.summary.status, entryCount: open.analysis.summary.entryCount };
    });
    console.log(
      `${entries.toLocaleString('en-US')} entries (${(bytes / 1e6).toFixed(1)} MB), run ${run}: ` +
        `open to drawn ${Math.round(figures.total)} ms, of which analysis ${figures.checked} ms; ` +
        `the banner's repair check alone ${Math.round(figures.repair)} ms ` +
        `(status ${figures.status}, ${figures.entryCount.toLocaleString('en-US')} entries)`,
    );
  }
}
await page.closeAll();
await suite.close();
fs.rmSync(site, { recursive: true, force: true });
