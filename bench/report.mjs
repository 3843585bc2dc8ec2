// Runs every measurement of the benchmark in a process of its own (so peak memory is that of one
// subject on one file), then prints medians, peaks and ratios. Called by bench/run.sh.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..');
const data = join(here, 'data');
const native = join(root, 'build', 'native', 'bench');
const quick = process.argv.includes('--quick');
const TIMEOUT_MS = 15 * 60 * 1000;

// entries: 1,980,000 entries with their addenda, controls and padding make 209,240,640 bytes,
// just under the 200 MiB (209,715,200 bytes) the page's reader accepts.
const FILES = [
  { name: '1k', entries: 1_000, runs: quick ? 5 : 15 },
  { name: '100k', entries: 100_000, runs: quick ? 3 : 7 },
  { name: '1M', entries: 1_000_000, runs: 5 },
  { name: '200MiB', entries: 1_980_000, runs: 3 },
].filter((f) => !quick || f.entries <= 100_000);

const PEERS = ['@ach/ach', '@midlandsbank/node-nacha', 'achkit'];

mkdirSync(data, { recursive: true });
for (const f of FILES) {
  f.path = join(data, `ppd-${f.name}.ach`);
  if (!existsSync(f.path)) {
    const r = spawnSync(join(native, 'ach_bench_gen'), [String(f.entries), f.path], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`generating ${f.path}: ${r.stderr}`);
  }
  f.bytes = statSync(f.path).size;
}

function measure(cmd, args) {
  const r = spawnSync(cmd, args, { encoding: 'utf8', timeout: TIMEOUT_MS, maxBuffer: 1 << 20 });
  if (r.error?.code === 'ETIMEDOUT' || r.signal === 'SIGTERM')
    return { ok: false, why: `timed out after ${TIMEOUT_MS / 60000} min` };
  const line = r.stdout.trim().split('\n').pop();
  try {
    return JSON.parse(line);
  } catch {
    const err = (r.stderr || '').trim().split('\n');
    const why = err.find((l) => /out of memory|heap limit|Error/i.test(l)) || err.pop() || `exit ${r.status}`;
    return { ok: false, why: `${why.trim()}${r.signal ? ` (${r.signal})` : ''}` };
  }
}

const node = (subject, f) =>
  measure(process.execPath, ['--expose-gc', join(here, 'measure.mjs'), subject, f.path, String(f.runs)]);

const results = [];
for (const f of FILES) {
  const row = { file: f.name, entries: f.entries, bytes: f.bytes, m: {} };
  row.m['native analyzeAch'] = measure(join(native, 'ach_bench_native'), ['analyze', f.path, String(f.runs)]);
  row.m['native autoFixAch'] = measure(join(native, 'ach_bench_native'), ['autofix', f.path, String(f.runs)]);
  row.m['facade analyzeAch'] = node('facade-analyze', f);
  row.m['facade autoFixAch'] = node('facade-autofix', f);
  for (const p of PEERS) {
    row.m[p] = existsSync(join(here, 'peers', 'node_modules', p, 'package.json'))
      ? node(p, f)
      : { ok: false, why: 'not installed' };
  }
  results.push(row);
  print(row);
}

function fmtMs(v) {
  return v >= 1000 ? `${(v / 1000).toFixed(2)} s` : `${v.toFixed(v < 10 ? 2 : 1)} ms`;
}
function fmtMiB(kib) {
  return `${(kib / 1024).toFixed(0)} MiB`;
}
function print(row) {
  const facade = row.m['facade analyzeAch'];
  console.log(
    `\n== ${row.file}: ${row.entries.toLocaleString('en-US')} entries, ${(row.bytes / 1048576).toFixed(1)} MiB ==`,
  );
  console.log(
    `${'subject'.padEnd(28)}${'median'.padStart(10)}${'fastest'.padStart(10)}${'CPU'.padStart(10)}${'peak RSS'.padStart(10)}  notes`,
  );
  for (const [name, r] of Object.entries(row.m)) {
    if (!r.ok) {
      console.log(
        `${name.padEnd(28)}${'—'.padStart(10)}${'—'.padStart(10)}${'—'.padStart(10)}${(r.peak_rss_kib ? fmtMiB(r.peak_rss_kib) : '—').padStart(10)}  could not run: ${r.why}`,
      );
      continue;
    }
    let note = '';
    if ('status' in r) note = `status ${r.status}, ${r.issues} issues, ${r.entries} entries`;
    else if ('changed' in r) note = `changed ${r.changed}, ${r.fixes} fixes`;
    else if ('batches' in r) note = `${r.batches} batches parsed`;
    if (PEERS.includes(name) && facade.ok)
      note += `; ${(r.median_ms / facade.median_ms).toFixed(2)}× the facade's analyzeAch time`;
    console.log(
      `${name.padEnd(28)}${fmtMs(r.median_ms).padStart(10)}${fmtMs(r.min_ms).padStart(10)}${fmtMs(r.cpu_median_ms).padStart(10)}${fmtMiB(r.peak_rss_kib).padStart(10)}  ${note} (${r.runs} runs)`,
    );
  }
}

// The targets, read off the figures (never asserted).
console.log('\n== Targets ==');
const at = (name) => results.find((r) => r.file === name);
const m1 = at('1M');
if (m1) {
  const facade = m1.m['facade analyzeAch'];
  const peerTimes = PEERS.map((p) => m1.m[p])
    .filter((r) => r.ok)
    .map((r) => r.median_ms);
  if (facade.ok && peerTimes.length) {
    const fastest = Math.min(...peerTimes);
    console.log(
      `facade analyzeAch, 1M entries: ${fmtMs(facade.median_ms)} = ${(facade.median_ms / fastest).toFixed(3)} of the fastest peer (${fmtMs(fastest)}); target ≤ 0.333: ${facade.median_ms * 3 <= fastest ? 'met' : 'MISSED'} (CPU ${fmtMs(facade.cpu_median_ms)})`,
    );
  }
  const nat = m1.m['native analyzeAch'];
  if (nat.ok)
    console.log(
      `native analyzeAch, 1M entries: ${fmtMs(nat.median_ms)}; target ≤ 0.4 s: ${nat.median_ms <= 400 ? 'met' : 'MISSED'} (CPU ${fmtMs(nat.cpu_median_ms)}${nat.cpu_median_ms <= 400 ? ', within the target: the rest is time the process waited for a core' : ''})`,
    );
}
const big = at('200MiB');
if (big?.m['facade analyzeAch'].ok) {
  const kib = big.m['facade analyzeAch'].peak_rss_kib;
  console.log(
    `facade analyzeAch, 200 MiB file: peak RSS ${fmtMiB(kib)}; target ≤ 2048 MiB: ${kib <= 2 * 1048576 ? 'met' : 'MISSED'}`,
  );
}

const cache = readFileSync(join(root, 'build', 'native', 'CMakeCache.txt'), 'utf8');
const flag = (k) => (cache.match(new RegExp(`^${k}:\\w+=(.*)$`, 'm')) || [])[1] ?? '';
const machine = {
  cpu: cpus()[0]?.model,
  cores: cpus().length,
  loadavg: loadavg()
    .map((v) => v.toFixed(1))
    .join(' '),
  node: process.version,
  cxx: `${flag('CMAKE_CXX_COMPILER')} ${flag('CMAKE_CXX_FLAGS')} ${flag('CMAKE_CXX_FLAGS_RELEASE')} -Wall -Wextra -Werror (${flag('CMAKE_BUILD_TYPE')})`.replace(
    /\s+/g,
    ' ',
  ),
  wasm: 'emscripten, -O3 (engine/wasm/CMakeLists.txt)',
};
console.log(
  `\nMachine: ${machine.cpu}, ${machine.cores} cores, load average ${machine.loadavg} (above ${machine.cores}, wall times include waiting for a core); Node ${machine.node}`,
);
console.log(`Native: ${machine.cxx}; single-threaded.  WebAssembly: ${machine.wasm}.`);
console.log('Peers only parse (they validate little), so their times are a floor, not an equal.');
console.log(
  "@ach/ach is timed through its exported getParser('ach') stream: its documented from(text).to(listener) fails inside the package.",
);
console.log('@midlandsbank/node-nacha is timed as from(text).data, achkit as parse(text).');
writeFileSync(join(data, 'last-run.json'), JSON.stringify({ machine, results }, null, 2));
