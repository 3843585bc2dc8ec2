// Drives the host's window through WebKitWebDriver (W3C endpoints over plain HTTP).
//   node run-e2e.mjs <probe program> <real program> <window_action tool> <artifact folder>
// Run under an X server (xvfb-run). The probe program is the host with the probe page embedded;
// the real program embeds the application's page.
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { openSession as open, startDriver, waitFor } from '../../../tests/desktop/webdriver.mjs';

const [probeProgram, realProgram, windowAction, artifacts] = process.argv.slice(2);
mkdirSync(artifacts, { recursive: true });

// The probe's report compiles WebAssembly; give a loaded machine time.
const openSession = (base, binary) => open(base, binary, { scriptTimeout: 120000 });

const screenshot = (session, name) => session.screenshot(join(artifacts, name));

// Acts on a window of the program as a user would (see window_action.cpp).
const act = (...args) => new Promise((resolve) => execFile(windowAction, args, (error) => resolve(!error)));

const waitForWindow = (title) => waitFor(title, () => act(title, 'find')).catch(() => false);

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push(`ok - ${name}`);
  } catch (error) {
    results.push(`not ok - ${name}\n  ${String(error.message || error).replace(/\n/g, '\n  ')}`);
  }
}

// The probe page saves a file in the program's current folder, the temporary home.
const { base, home, stop } = await startDriver('achq-e2e-');
try {
  // --- the probe page: policy, serving and bridge --------------------------------------
  const probe = await openSession(base, probeProgram);
  const report = await probe.run('const done = arguments[0]; window.probeReport.then(done);');
  console.log('probe report:', JSON.stringify(report));

  await check('the page loads from the secure application origin', () => {
    assert.equal(report.origin, 'app://localhost');
    assert.equal(report.secure, true);
  });
  await check('a page module loads; inline script and eval are blocked', () => {
    assert.equal(report.module, 'probe module');
    assert.equal(report.inlineScriptRan, false);
    assert.equal(report.evalRan, false);
  });
  await check('WebAssembly compiles from a streamed response', () => assert.equal(report.wasm, 5));
  await check('the WebAssembly engine loads when the build has one', () =>
    assert.ok(report.engine === 'loaded' || report.engine === 'absent', report.engine),
  );
  await check('the content area is 1220 by 820', () => assert.deepEqual(report.size, [1220, 820]));

  const folder = join(home, 'files', 'new folder');
  const path = join(folder, 'round-trip.ach');
  const contents = 'line one\r\nzwei — ü\r\n';
  const roundTrip = await probe.run(
    `const [path, contents, done] = arguments;
     hostBridge.invoke('save_text_file', { path, contents })
       .then((saved) => hostBridge.invoke('read_text_file', { path })
         .then((read) => done({ saved, read })))
       .catch((error) => done({ error }));`,
    [path, contents],
  );
  await check('save_text_file then read_text_file round trip through hostBridge', () => {
    assert.deepEqual(roundTrip, { saved: null, read: contents });
    assert.equal(readFileSync(path, 'utf8'), contents);
  });

  // A long text goes to the page beside the reply, through the web extension; every character
  // arrives as the file holds it (a byte-order mark, two-, three- and four-byte UTF-8).
  const longPath = join(home, 'files', 'long.txt');
  const longText = '\uFEFF' + 'ACH zwei — ü 🏦\r\n'.repeat(20000);
  writeFileSync(longPath, longText, 'utf8');
  const longRead = await probe.run(
    `const [path, expected, done] = arguments;
     window.webkit.messageHandlers.achquorvelle
       .postMessage(JSON.stringify({ kind: 'invoke', cmd: 'read_text_file', args: { path } }))
       .then((raw) => hostBridge.invoke('read_text_file', { path })
         .then((text) => done({ raw: typeof raw === 'string' ? raw.slice(0, 80) : raw,
                                same: text === expected, length: text.length })))
       .catch((error) => done({ error: String(error) }));`,
    [longPath, longText],
  );
  await check('a long text read_text_file reads reaches the page beside the reply, unchanged', () => {
    assert.equal(longRead.error, undefined);
    assert.equal(typeof longRead.raw?.text, 'number', JSON.stringify(longRead.raw));
    assert.equal(longRead.length, longText.length);
    assert.equal(longRead.same, true);
  });

  const refusals = await probe.run(
    `const done = arguments[0];
     const outcome = (p) => p.then((v) => ({ resolved: v }), (e) => ({ type: typeof e, message: e }));
     Promise.all([
       outcome(hostBridge.invoke('read_text_file', { path: 'notes.pdf' })),
       outcome(hostBridge.invoke('save_text_file', { path: 'x.ach' })),
       outcome(hostBridge.invoke('delete_file', { path: 'x.ach' })),
       outcome(window.webkit.messageHandlers.achquorvelle.postMessage(
         JSON.stringify({ kind: 'dialog.ask', options: {} })).then(JSON.parse)),
     ]).then(done);`,
  );
  await check('failures reject with the host message string, unchanged', () => {
    assert.deepEqual(refusals[0], { type: 'string', message: "Unsupported file extension '.pdf'." });
    assert.equal(refusals[1].type, 'string');
    assert.match(refusals[1].message, /save_text_file.*contents/);
    assert.deepEqual(refusals[2], { type: 'string', message: 'command delete_file not found' });
    assert.deepEqual(refusals[3].resolved, { ok: false, error: 'dialog.ask not allowed on window main' });
  });

  // The native dialogs: closing the open dialog cancels it; Return accepts the proposed name.
  const opened = probe.run(
    `const done = arguments[0];
     hostBridge.dialog.open({ multiple: false, filters: [{ name: 'ACH Project', extensions: ['achproj'] }] })
       .then((path) => done({ path }), (error) => done({ error }));`,
  );
  const openShown = await waitForWindow('Open File');
  await act('Open File', 'close');
  const openAnswer = await opened;
  await check('a cancelled open dialog answers null', () => {
    assert.ok(openShown, 'no open dialog appeared');
    assert.deepEqual(openAnswer, { path: null });
  });
  const saved = probe.run(
    `const done = arguments[0];
     hostBridge.dialog.save({ defaultPath: 'payroll.ach', filters: [{ name: 'ACH file', extensions: ['ach'] }] })
       .then((path) => done({ path }), (error) => done({ error }));`,
  );
  // GTK gives the name its focus before it maps the dialog, so the dialog takes the key once shown.
  const saveShown = await waitForWindow('Save File');
  await act('Save File', 'enter');
  const saveAnswer = await saved;
  await check('the save dialog answers the chosen path', () => {
    assert.ok(saveShown, 'no save dialog appeared');
    assert.deepEqual(saveAnswer, { path: join(home, 'payroll.ach') });
  });

  await probe.run(`localStorage.setItem('achq-e2e', 'kept'); arguments[0]();`);
  await screenshot(probe, 'host-probe-window.png');
  await probe.close();

  // --- the real program: its page, and local storage kept across a restart ------------
  const real = await openSession(base, realProgram);
  // The page's start-up first: an import of the engine's facade while the page's own imports still
  // wait for the engine makes WebKit run modules before their bindings are set, and the page fails.
  await waitFor('the page to start', () =>
    real.sync(`const vault = document.querySelector('#statusVault');
               return !!document.querySelector('.boot-error') || (!!vault && vault.textContent !== 'Vault: Locked');`),
  ).catch(() => {});
  const state = await real.run(
    `const done = arguments[0];
     const failed = document.querySelector('.boot-error');
     const check = failed
       ? Promise.resolve('failed: ' + failed.textContent)
       : import('./core/ach.js').then(async (ach) => {
           const text = await (await fetch('samples/valid-payroll.ach')).text();
           return ach.analyzeAch(text).summary.status;
         });
     check
       .catch((error) => 'failed: ' + error)
       .then((status) => done({ bridge: typeof window.hostBridge, href: location.href, status }));`,
  );
  await check('the program shows its page with the bridge, and its engine checks a sample', () => {
    assert.equal(state.href, 'app://localhost/index.html');
    assert.equal(state.bridge, 'object');
    assert.equal(state.status, 'pass');
  });
  await screenshot(real, 'achquorvelle-window.png');
  await real.close();

  const again = await openSession(base, probeProgram);
  const kept = await again.run(`arguments[0](localStorage.getItem('achq-e2e'));`);
  await check('local storage persists between runs', () => assert.equal(kept, 'kept'));
  await again.close();
} finally {
  stop();
}

console.log(results.join('\n'));
process.exit(results.every((line) => line.startsWith('ok')) ? 0 : 1);
