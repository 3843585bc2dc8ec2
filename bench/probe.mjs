// Times opening large ACH files in the desktop window, two ways: as the user opens one (the
// page's file input given the file, from its change to the File Inspector painted), and through
// the bridge's read_text_file (as project files are read: from the call to painted, with the
// text's arrival in the page between).
// Drives the real program (build/native/host/achquorvelle) through WebKitWebDriver under an X
// server (started with xvfb-run when DISPLAY is not set). Prints figures; asserts nothing.
//   node bench/desktop-open.mjs            (the 1M-entry and the ~200 MiB file of bench/data/)
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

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

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const freePort = () =>
  new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

const home = mkdtempSync(join(tmpdir(), 'achq-bench-'));
for (const folder of ['data', 'cache', 'config']) mkdirSync(join(home, folder));
const port = await freePort();
const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
  env: {
    ...process.env,
    ACHQUORVELLE_AUTOMATION: '1',
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    GSETTINGS_BACKEND: 'memory',
  },
  cwd: home,
  stdio: ['ignore', 'ignore', 'inherit'],
});
const base = `http://127.0.0.1:${port}`;

async function call(method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(payload.value)}`);
  return payload.value;
}

// In the page: read the file through the bridge, show it in the File Inspector, wait for the
// frame that paints it.
const SCRIPT = `
const [path, done] = arguments;
(async () => {
  const started = performance.now();
  const text = await hostBridge.invoke('read_text_file', { path });
  const arrived = performance.now();
  const { file } = await (await import('./main.js')).page;
  file.load(path.split('/').pop(), text);
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const painted = performance.now();
  done({ read: arrived - started, total: painted - started, length: text.length,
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

try {
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(`${base}/status`)).ok) break;
    } catch {}
    await sleep(100);
  }
  const { sessionId } = await call('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args: [] } } },
  });
  await call('POST', `/session/${sessionId}/timeouts`, { script: 600_000 });
  for (let i = 0; i < 100; i++) {
    const state = await call('POST', `/session/${sessionId}/execute/sync`, {
      script: 'return document.readyState + " " + location.href',
      args: [],
    });
    if (state.startsWith('complete app://')) break;
    await sleep(100);
  }
  await sleep(1000); // start-up settles (the engine compiles)
  const idle = await call('POST', `/session/${sessionId}/execute/sync`, {
    script: 'return typeof requestIdleCallback',
    args: [],
  });
  const input = await call('POST', `/session/${sessionId}/element`, { using: 'css selector', value: '#fileInput' });
  const inputId = Object.values(input)[0];
  for (let k = 0; k < 3; k++) {
  await call('POST', `/session/${sessionId}/execute/async`, { script: `
const done = arguments[0];
(async () => {
  const { file } = await (await import('./main.js')).page;
  const marks = [];
  window.probeMarks = marks;
  const mark = (what) => marks.push([what, Math.round(performance.now())]);
  if (!window.probePatched) {
    window.probePatched = true;
    const ab = File.prototype.arrayBuffer;
    File.prototype.arrayBuffer = async function () { mark('arrayBuffer start'); const r = await ab.call(this); window.probeMarks.push(['arrayBuffer end', Math.round(performance.now())]); return r; };
    const load = file.load.bind(file);
    file.load = (n, s) => { window.probeMarks.push(['load start', Math.round(performance.now())]); load(n, s); window.probeMarks.push(['load end', Math.round(performance.now())]); requestAnimationFrame(() => { window.probeMarks.push(['raf', Math.round(performance.now())]); setTimeout(() => window.probeMarks.push(['task after raf', Math.round(performance.now())]), 0); }); };
  }
  window.addEventListener('change', () => mark('change'), { capture: true, once: true });
  done(1);
})();`, args: [] });
  await call('POST', `/session/${sessionId}/element/${inputId}/value`, { text: FILES[0].path });
  await sleep(8000);
  const r = await call('POST', `/session/${sessionId}/execute/sync`, { script: `const m = window.probeMarks; const t0 = m[0][1]; return m.map(([w, t]) => w + ' ' + (t - t0)).join(' | ') + ' || ' + document.querySelector('#fileName').textContent;`, args: [] });
  console.log(r);
  }
  await call('DELETE', `/session/${sessionId}`);
} finally {
  driver.kill();
}
