// The desktop program saves the loaded file through its real save dialog: the clean sample is
// loaded, "Save .ach file…" is chosen, Return accepts the proposed name in the dialog, and the
// file on disk must hold the sample's bytes exactly.
//   node save-ach.mjs <program> <window_action tool> <sample file> [artifact folder]
// Run under an X server (xvfb-run), with WebKitWebDriver installed. Prints TAP-like lines and a
// closing "N passed, N failed" line; exits 1 on a failure.
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';

const [program, windowAction, samplePath, artifacts] = process.argv.slice(2);
if (!program || !windowAction || !samplePath) {
  console.error('usage: node save-ach.mjs <program> <window_action tool> <sample file> [artifact folder]');
  process.exit(2);
}
const home = mkdtempSync(join(tmpdir(), 'achq-save-'));
for (const folder of ['data', 'cache', 'config']) mkdirSync(join(home, folder));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const freePort = () =>
  new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

async function startDriver() {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: {
      ...process.env,
      ACHQUORVELLE_AUTOMATION: '1',
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_CONFIG_HOME: join(home, 'config'),
      // The dialog gets its key press as a core X event, which GTK reads only when told to.
      GDK_CORE_DEVICE_EVENTS: '1',
    },
    cwd: home, // the save dialog opens in the program's current folder
    stdio: ['ignore', 'inherit', 'inherit'],
  });
  const base = `http://127.0.0.1:${port}`;
  try {
    await waitFor('WebKitWebDriver to start', () =>
      fetch(`${base}/status`).then(
        (r) => r.ok,
        () => false,
      ),
    );
  } catch (error) {
    driver.kill();
    throw error;
  }
  return { driver, base };
}

async function call(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(payload.value)}`);
  return payload.value;
}

const act = (...args) => new Promise((resolve) => execFile(windowAction, args, (error) => resolve(!error)));

// Waits for a condition, however slow a loaded machine makes it, up to a generous limit.
async function waitFor(what, probe, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const results = [];
const { driver, base } = await startDriver();
let session = null;
try {
  const value = await call(base, 'POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args: [] }, timeouts: { script: 120000 } },
    },
  });
  session = value.sessionId;
  const sync = (script, args = []) => call(base, 'POST', `/session/${session}/execute/sync`, { script, args });

  // Started: the page has wired itself (the status bar's vault text is set at start-up).
  await waitFor(
    'the page',
    async () =>
      await sync(
        `const s = document.querySelector('#statusVault');
       return location.protocol === 'app:' && document.readyState === 'complete' && !!s && s.textContent !== 'Vault: Locked';`,
      ),
  );
  await sync(`document.querySelector('.sidebar [data-sample="valid-payroll.ach"]').click();`);
  await waitFor('the sample', () =>
    sync(`return document.querySelector('#fileName').textContent.startsWith('valid-payroll.ach · ');`),
  );
  // The message lasts a few seconds only: keep every one shown, so a slow poll cannot miss it.
  await sync(`window.shownToasts = [];
              new MutationObserver((changes) => {
                for (const change of changes)
                  for (const node of change.addedNodes)
                    if (node.classList?.contains('toast')) window.shownToasts.push(node.textContent);
              }).observe(document.body, { childList: true });`);
  // The dialog is awaited by the page, so the click returns at once.
  await sync(`document.querySelector('#exportBtn').click();
              document.querySelector('[data-export="ach"]').click();`);
  // GTK gives the name its focus before it maps the dialog, so the dialog takes the key once shown.
  await waitFor('the save dialog', () => act('Save File', 'find'));
  await act('Save File', 'enter');

  const saved = join(home, 'valid-payroll.ach');
  const message = await waitFor('the message', () => sync(`return window.shownToasts.at(-1) ?? null;`));
  try {
    assert.equal(message, `Saved ${saved}`);
    assert.ok(existsSync(saved), 'nothing written');
    assert.ok(readFileSync(saved).equals(readFileSync(samplePath)), 'the saved file differs from the sample');
    results.push('ok - the loaded file saved through the save dialog holds the same bytes');
  } catch (error) {
    results.push(`not ok - the loaded file saved through the save dialog holds the same bytes\n  ${error.message}`);
  }
  if (artifacts) {
    mkdirSync(artifacts, { recursive: true });
    const png = await call(base, 'GET', `/session/${session}/screenshot`);
    writeFileSync(join(artifacts, 'desktop-save-ach.png'), Buffer.from(png, 'base64'));
  }
} catch (error) {
  // Say where the page stood, for a failure before the checks.
  let where = '';
  if (session) {
    where = await call(base, 'POST', `/session/${session}/execute/sync`, {
      script: `return location.href + ' | ' + document.querySelector('#fileName')?.textContent + ' | ' +
               (document.querySelector('.boot-error, .toast')?.textContent ?? '')`,
      args: [],
    }).catch((e) => e.message);
  }
  results.push(
    `not ok - the loaded file saved through the save dialog holds the same bytes\n  ${error.message}\n  ${where}`,
  );
} finally {
  if (session) await call(base, 'DELETE', `/session/${session}`).catch(() => {});
  driver.kill();
  // The program may still be writing its caches while it closes.
  try {
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch {}
}

const failed = results.filter((line) => line.startsWith('not ok')).length;
console.log(results.join('\n'));
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
