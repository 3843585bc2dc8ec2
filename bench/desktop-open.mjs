// Times opening large ACH files in the desktop window, two ways: as the user opens one (the
// page's file input given the file, from its change to the File Inspector painted), and through
// the bridge's read_text_file (as project files are read: from the call to the frame that paints
// it, with the text's arrival in the page between). Each also says when the page is free again.
// Drives the real program (build/native/host/achquorvelle) through WebKitWebDriver under an X
// server (started with xvfb-run when DISPLAY is not set). Prints figures; asserts nothing.
//   node bench/desktop-open.mjs            (the 1M-entry and the ~200 MiB file of bench/data/)
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { call, openSession, sleep, startDriver } from '../tests/desktop/webdriver.mjs';

const REPO = fileURLToPath(new URL('../', import.meta.url));
const program = join(REPO, 'build/native/host/achquorvelle');
const generator = join(REPO, 'build/native/bench/ach_bench_gen');

if (!process.env.DISPLAY) {
  const r = spawnSync(
    'xvfb-run',
    ['-a', '-s', '-screen 0 1400x1000x24', process.execPath, fileURLToPath(import.meta.url)],
    {
      stdio: 'inherit',
    },
  );
  process.exit(r.status ?? 1);
}
for (const [file, target] of [
  [program, 'achquorvelle'],
  [generator, 'ach_bench_gen'],
]) {
  if (!existsSync(file)) {
    console.error(`${file} is missing: cmake --build build/native --target ${target}`);
    process.exit(1);
  }
}

const RUNS = Number(process.env.RUNS || 3);
// The same files as bench/run.sh: 1,980,000 entries make 209,240,640 bytes, just under 200 MiB.
const FILES = [
  { name: '1M', entries: 1_000_000 },
  { name: '200MiB', entries: 1_980_000 },
];
if (process.env.ONLY) FILES.splice(0, FILES.length, ...FILES.filter((f) => f.name === process.env.ONLY));
const data = join(REPO, 'bench/data');
mkdirSync(data, { recursive: true });
for (const f of FILES) {
  f.path = join(data, `ppd-${f.name}.ach`);
  if (!existsSync(f.path)) {
    const r = spawnSync(generator, [String(f.entries), f.path], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`generating ${f.path}: ${r.stderr}`);
  }
  f.bytes = statSync(f.path).size;
}

// In the page: read the file through the bridge, show it in the File Inspector, wait for the
// frame that paints it and for the page to be free again.
const SCRIPT = `
const [path, done] = arguments;
(async () => {
  const started = performance.now();
  const text = await hostBridge.invoke('read_text_file', { path });
  const arrived = performance.now();
  const { file } = await (await import('./main.js')).page;
  file.load(path.split('/').pop(), text);
  // As for the file input: the frame that paints it, and the task after it (the fix button's
  // check runs first).
  const painted = await new Promise((r) => requestAnimationFrame(() => r(performance.now())));
  const free = await new Promise((r) => setTimeout(() => r(performance.now()), 0));
  done({ read: arrived - started, total: painted - started, free: free - started, length: text.length,
         caption: document.querySelector('#fileName')?.textContent ?? '' });
})().catch((e) => done({ error: String(e && e.message || e) }));`;

// In the page, before the file input is given a file: resolves, once the File Inspector shows
// the file and the frame that paints it has passed, with the time since the input's change.
const ARM_INPUT = `
const [name] = arguments;
const caption = document.querySelector('#fileName');
caption.textContent = '';
window.benchOpened = new Promise((resolve) => {
  window.addEventListener('change', () => {
    const started = performance.now();
    new MutationObserver((_, observer) => {
      if (!caption.textContent.startsWith(name + ' ·')) return;
      observer.disconnect();
      // The frame that paints it starts with this callback; the task after it runs once the
      // page is free again (WebKit has no idle callbacks: the fix button's check runs first).
      requestAnimationFrame(() => {
        const total = performance.now() - started;
        setTimeout(() => resolve({ total, free: performance.now() - started, caption: caption.textContent }), 0);
      });
    }).observe(caption, { childList: true, characterData: true, subtree: true });
  }, { capture: true, once: true });
});`;

const { base, stop } = await startDriver('achq-bench-', { output: 'ignore' });
try {
  const session = await openSession(base, program, { scriptTimeout: 600_000 });
  await sleep(1000); // start-up settles (the engine compiles)
  const idle = await session.sync('return typeof requestIdleCallback');
  console.log(`Desktop window (WebKitGTK; requestIdleCallback: ${idle}), ${RUNS} runs per file`);
  // PATHS=input or PATHS=read measures one of the two ways only.
  const paths = process.env.PATHS || 'input,read';
  if (paths.includes('input'))
    console.log("The page's file input given the file: from its change to the frame that paints the inspector");
  const input = await call(base, 'POST', `/session/${session.id}/element`, {
    using: 'css selector',
    value: '#fileInput',
  });
  const inputId = Object.values(input)[0];
  for (const f of paths.includes('input') ? FILES : []) {
    for (let run = 1; run <= RUNS; run++) {
      const name = f.path.split('/').pop();
      await session.sync(ARM_INPUT, [name]);
      await call(base, 'POST', `/session/${session.id}/element/${inputId}/value`, { text: f.path });
      const r = await session.run('window.benchOpened.then(arguments[0])');
      console.log(
        `${f.name} (${(f.bytes / 1048576).toFixed(1)} MiB) run ${run}: painting frame ${Math.round(r.total)} ms, ` +
          `page free ${Math.round(r.free)} ms  ${r.caption}`,
      );
    }
  }
  if (paths.includes('read'))
    console.log('read_text_file through the bridge: from the call to the frame that paints the inspector');
  for (const f of paths.includes('read') ? FILES : []) {
    for (let run = 1; run <= RUNS; run++) {
      const r = await session.run(SCRIPT, [f.path]);
      if (r.error) {
        console.log(`${f.name} run ${run}: failed: ${r.error}`);
        continue;
      }
      console.log(
        `${f.name} (${(f.bytes / 1048576).toFixed(1)} MiB) run ${run}: read_text_file ${Math.round(r.read)} ms, ` +
          `painting frame ${Math.round(r.total)} ms, page free ${Math.round(r.free)} ms` +
          `${r.length === f.bytes ? '' : ` (length ${r.length}?)`}  ${r.caption}`,
      );
    }
  }
  await session.close();
} finally {
  stop();
}
