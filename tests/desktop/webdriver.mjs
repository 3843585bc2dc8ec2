// Drives the desktop program through WebKitWebDriver (the W3C endpoints over plain HTTP), with its
// data, cache and settings in a temporary home. Used by the host's end-to-end test, the desktop
// save test and the desktop bench; run under an X server (xvfb-run).
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for a condition, however slow a loaded machine makes it, up to a generous limit.
export async function waitFor(what, probe, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

export async function call(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(payload.value)}`);
  return payload.value;
}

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

// Starts WebKitWebDriver for programs that run in a fresh temporary home (a folder named after
// `prefix`), which is also their current folder: the file dialogs open there. `output` is where
// the driver's own standard output goes ('inherit' or 'ignore'). stop() ends the driver and
// removes the home.
export async function startDriver(prefix, { output = 'inherit' } = {}) {
  const home = mkdtempSync(join(tmpdir(), prefix));
  for (const folder of ['data', 'cache', 'config']) mkdirSync(join(home, folder));
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: {
      ...process.env,
      ACHQUORVELLE_AUTOMATION: '1',
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_CONFIG_HOME: join(home, 'config'),
      // The dialogs get their key press as a core X event, which GTK reads only when told to.
      GDK_CORE_DEVICE_EVENTS: '1',
      GSETTINGS_BACKEND: 'memory', // no session bus here for dconf
    },
    cwd: home,
    stdio: ['ignore', output, 'inherit'],
  });
  const stop = () => {
    driver.kill();
    // The program's helper processes may still be writing their caches as they end; a temporary
    // folder left behind is no failure of the program.
    try {
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.error(`note: could not remove ${home}: ${e.code}`);
    }
  };
  const base = `http://127.0.0.1:${port}`;
  try {
    await waitFor('WebKitWebDriver to start', () =>
      fetch(`${base}/status`).then(
        (r) => r.ok,
        () => false,
      ),
    );
  } catch (error) {
    stop();
    throw error;
  }
  return { base, home, stop };
}

// Starts `binary` in a new session and waits until its start page has loaded. `scriptTimeout`
// bounds each script the session runs, in milliseconds.
export async function openSession(base, binary, { scriptTimeout }) {
  const { sessionId: id } = await call(base, 'POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] }, timeouts: { script: scriptTimeout } },
    },
  });
  const session = {
    id,
    sync: (script, args = []) => call(base, 'POST', `/session/${id}/execute/sync`, { script, args }),
    run: (script, args = []) => call(base, 'POST', `/session/${id}/execute/async`, { script, args }),
    screenshot: async (file) =>
      writeFileSync(file, Buffer.from(await call(base, 'GET', `/session/${id}/screenshot`), 'base64')),
    close: () => call(base, 'DELETE', `/session/${id}`),
  };
  try {
    await waitFor('the start page', async () =>
      (await session.sync('return document.readyState + " " + location.href')).startsWith('complete app://'),
    );
  } catch (error) {
    await session.close().catch(() => {});
    throw error;
  }
  return session;
}
