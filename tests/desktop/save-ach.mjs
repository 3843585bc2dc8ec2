// The desktop program saves the loaded file through its real save dialog: the clean sample is
// loaded, "Save .ach file…" is chosen, Return accepts the proposed name in the dialog, and the
// file on disk must hold the sample's bytes exactly.
//   node save-ach.mjs <program> <window_action tool> <sample file> [artifact folder]
// Run under an X server (xvfb-run), with WebKitWebDriver installed. Prints TAP-like lines and a
// closing "N passed, N failed" line; exits 1 on a failure.
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { openSession, startDriver, waitFor } from './webdriver.mjs';

const [program, windowAction, samplePath, artifacts] = process.argv.slice(2);
if (!program || !windowAction || !samplePath) {
  console.error('usage: node save-ach.mjs <program> <window_action tool> <sample file> [artifact folder]');
  process.exit(2);
}

const act = (...args) => new Promise((resolve) => execFile(windowAction, args, (error) => resolve(!error)));

const results = [];
// The save dialog opens in the program's current folder, the temporary home.
const { base, home, stop } = await startDriver('achq-save-');
let session = null;
try {
  session = await openSession(base, program, { scriptTimeout: 120000 });
  const { sync } = session;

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
    await session.screenshot(join(artifacts, 'desktop-save-ach.png'));
  }
} catch (error) {
  // Say where the page stood, for a failure before the checks.
  let where = '';
  if (session) {
    where = await session
      .sync(
        `return location.href + ' | ' + document.querySelector('#fileName')?.textContent + ' | ' +
         (document.querySelector('.boot-error, .toast')?.textContent ?? '')`,
      )
      .catch((e) => e.message);
  }
  results.push(
    `not ok - the loaded file saved through the save dialog holds the same bytes\n  ${error.message}\n  ${where}`,
  );
} finally {
  if (session) await session.close().catch(() => {});
  stop();
}

const failed = results.filter((line) => line.startsWith('not ok')).length;
console.log(results.join('\n'));
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
