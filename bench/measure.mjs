// One measurement in this process alone: node --expose-gc bench/measure.mjs SUBJECT FILE RUNS
// SUBJECT: facade-analyze, facade-autofix, or a peer's package name. Prints one JSON line with
// the median and fastest wall time of the runs, the median CPU time of the process (all its
// threads, the collector's included) and its peak resident set; a subject that
// cannot run says why ({"ok":false,"why":...}) instead of failing.
import { readFileSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { dirname, join } from 'node:path';

const here = dirname(fileURLToPath(import.meta.url));
const peers = join(here, 'peers', 'node_modules');
const [subject, file, runsArg] = process.argv.slice(2);
const runs = Math.max(1, Number(runsArg) || 1);
const today = new Date(2026, 11, 1);

const say = (o) => process.stdout.write(JSON.stringify(o) + '\n');
const settle = async () => {
  // Let the previous run's objects go (and the engine's handles with them) before the next.
  for (let i = 0; i < 3; i++) {
    globalThis.gc?.();
    await new Promise((r) => setTimeout(r, 0));
  }
};

// Each subject: load() → run(text) returning what it produced (awaited when a promise), and
// describe(result) for the line printed. BENCH_CORE names another folder of facades and engine
// (a candidate build) to measure instead of src/core.
async function subjectFor(name) {
  const core = process.env.BENCH_CORE || join(here, '..', 'src', 'core');
  if (name === 'facade-analyze') {
    const { analyzeAch } = await import(pathToFileURL(join(core, 'ach.js')));
    return {
      run: (text) => analyzeAch(text, { today }),
      describe: (a) => ({ status: a.summary.status, issues: a.issues.length, entries: a.summary.entryCount }),
    };
  }
  if (name === 'facade-autofix') {
    const path = join(core, 'ach-tools.js');
    if (!existsSync(path)) throw new Error('src/core/ach-tools.js does not exist yet');
    const tools = await import(pathToFileURL(path));
    if (typeof tools.autoFixAch !== 'function') throw new Error('ach-tools.js exports no autoFixAch');
    return {
      run: (text) => tools.autoFixAch(text),
      describe: (r) => ({ changed: r.changed, fixes: r.fixes?.length }),
    };
  }
  const require = createRequire(join(peers, 'x.js'));
  if (name === '@ach/ach') {
    // Its documented from(...).to(listener) fails inside the package (it refers to undefined
    // variables), so the parse goes through its exported getParser('ach') stream, fed the text
    // as a stream the way its from() does.
    const api = require('@ach/ach')();
    const strung = require('strung');
    return {
      run: (text) =>
        new Promise((resolve, reject) => {
          const parser = api.getParser('ach');
          parser.on('data', resolve);
          parser.on('error', reject);
          parser.on('end', () => reject(new Error('no object parsed')));
          strung(text).pipe(parser);
        }),
      describe: (o) => ({ batches: o.batches?.length }),
    };
  }
  if (name === '@midlandsbank/node-nacha') {
    const nacha = require('@midlandsbank/node-nacha');
    return {
      run: (text) => nacha.from(text).data,
      describe: (o) => ({ batches: o.batches?.length }),
    };
  }
  if (name === 'achkit') {
    const achkit = await import(pathToFileURL(join(peers, 'achkit', 'dist', 'index.js')));
    return {
      run: (text) => achkit.parse(text),
      describe: (o) => ({ batches: o.batches?.length }),
    };
  }
  throw new Error(`unknown subject ${name}`);
}

let s;
try {
  s = await subjectFor(subject);
} catch (e) {
  say({ ok: false, why: String(e.message || e).split('\n')[0] });
  process.exit(0);
}
const text = readFileSync(file, 'utf8');
const times = [];
const cpuTimes = [];
const cpuMs = () => {
  const u = process.cpuUsage();
  return (u.user + u.system) / 1000;
};
let detail = {};
try {
  for (let r = 0; r < runs; r++) {
    await settle();
    const c0 = cpuMs();
    const t0 = performance.now();
    let out = s.run(text);
    if (out && typeof out.then === 'function') out = await out;
    const t1 = performance.now();
    cpuTimes.push(cpuMs() - c0);
    times.push(t1 - t0);
    detail = s.describe(out);
    out = null;
  }
} catch (e) {
  say({ ok: false, why: String(e.message || e).split('\n')[0], peak_rss_kib: process.resourceUsage().maxRSS });
  process.exit(0);
}
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
say({
  ok: true,
  median_ms: median(times),
  min_ms: Math.min(...times),
  cpu_median_ms: median(cpuTimes),
  runs: times.length,
  peak_rss_kib: process.resourceUsage().maxRSS,
  ...detail,
});
