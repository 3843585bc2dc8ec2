// Times opening large ACH files in the page, in Debian's Chromium: from the file chosen to the
// File Inspector painted, beside the analysis time. Prints one line per run; asserts nothing.
//   node bench/page-open.mjs [clean1M error1M 200MiB ones2M]      (default: all; RUNS=n)
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { spawnSync } from 'node:child_process';
import { startSuite, REPO, SRC } from '../tests/e2e/helpers.mjs';
import { buildAch } from '../tests/e2e/fixtures.mjs';

// The cases: a clean file of 1M entries, 1M entries that each carry an error (a routing check
// digit), the ~200 MiB file of bench/run.sh, and 2M one-character lines (millions of findings).
const CASES = {
  clean1M: { label: 'clean, 1M entries', make: () => fixture(1_000_000) },
  error1M: { label: '1M entries, an error each', make: () => fixture(1_000_000, '021000022') },
  '200MiB': { label: '~200 MiB (1,980,000 entries)', make: () => generated(1_980_000, 'ppd-200MiB.ach') },
  ones2M: {
    label: '2M one-character lines',
    make: () => written('page-open-ones-2M.ach', () => '1\n'.repeat(2_000_000)),
  },
};
const chosen = process.argv.slice(2).filter((c) => c in CASES);
const names = chosen.length ? chosen : Object.keys(CASES);
const RUNS = Number(process.env.RUNS || 3);
const dataDir = path.join(REPO, 'bench/data');
fs.mkdirSync(dataDir, { recursive: true });

function written(name, build) {
  const file = path.join(dataDir, name);
  if (!fs.existsSync(file)) fs.writeFileSync(file, build());
  return file;
}

function generated(entries, name) {
  const file = path.join(dataDir, name);
  if (!fs.existsSync(file)) {
    const r = spawnSync(path.join(REPO, 'build/native/bench/ach_bench_gen'), [String(entries), file], {
      encoding: 'utf8',
    });
    if (r.status !== 0) throw new Error(`generating ${file}: ${r.stderr || r.error}`);
  }
  return file;
}

function fixture(entries, routing) {
  return written(`page-open-${entries}${routing ? '-' + routing : ''}.ach`, () => {
    // Batches of 10,000 entries, every tenth entry with one addenda record.
    const batches = [];
    for (let done = 0; done < entries; done += 10000) {
      const n = Math.min(10000, entries - done);
      batches.push({
        entries: Array.from({ length: n }, (_, i) => ({
          name: `PAYEE ${done + i + 1}`,
          account: `${100000000 + done + i}`,
          cents: 1000 + ((done + i) % 9000),
          routing,
          addenda: (done + i) % 10 === 0 ? `INVOICE ${done + i + 1}` : undefined,
        })),
      });
    }
    return buildAch({ batches });
  });
}

// The page and the data files side by side on one origin (the page may fetch only from its own).
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'achq-bench-'));
for (const name of fs.readdirSync(SRC)) fs.symlinkSync(path.join(SRC, name), path.join(site, name));
const suite = await startSuite({ root: site });
// The page's own clock: a test clock would stand in for its idle callbacks.
const page = await suite.newPage({ clock: 'real' });
page.on('crash', () => console.log('The page crashed.'));
page.on('console', (msg) => console.log(`page: ${msg.text()}`));
console.log(`Chromium ${suite.browser.version()}, ${RUNS} runs per file; from file chosen to inspector painted`);
for (const name of names) {
  const file = CASES[name].make();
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
      // The fix button's check runs once the page is idle after its paint; an idle callback
      // asked now runs after it.
      await new Promise((done) => requestIdleCallback(() => done()));
      const settled = performance.now() - started;
      const checked = Number(/checked in (\d+) ms/.exec(document.querySelector('#fileName').textContent)?.[1]);
      const { summary } = open.analysis;
      return {
        total,
        settled,
        checked,
        status: summary.status,
        findings: summary.errors + summary.warnings + summary.infos,
      };
    });
    console.log(
      `${CASES[name].label} (${(bytes / 1048576).toFixed(1)} MiB), run ${run}: ` +
        `chosen to painted ${Math.round(figures.total)} ms, analysis ${figures.checked} ms, ` +
        `fix button decided ${Math.round(figures.settled)} ms ` +
        `(status ${figures.status}, ${figures.findings.toLocaleString('en-US')} findings)`,
    );
  }
}
await page.closeAll();
await suite.close();
fs.rmSync(site, { recursive: true, force: true });
