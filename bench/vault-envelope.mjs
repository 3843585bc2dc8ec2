// Times sealing and opening a 5 MB value with the page's envelope (version 2, 600,000 PBKDF2
// iterations) in Debian's Chromium, beside the key derivation alone. Prints one line per run;
// asserts nothing.
//   node bench/vault-envelope.mjs [runs]      (default: 3)
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { chromium } from 'playwright-core';
import { startServer } from '../tests/e2e/serve.mjs';
import { CHROMIUM_ARGS, SRC } from '../tests/e2e/helpers.mjs';

const RUNS = Number(process.argv[2]) > 0 ? Number(process.argv[2]) : 3;
const PAYLOAD_BYTES = 5 * 1000 * 1000;

// A page of its own on the test server (same policy), with the core modules beside it; the app
// itself is not started.
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'achq-vault-bench-'));
fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>envelope bench</title>\n');
fs.symlinkSync(path.join(SRC, 'core'), path.join(site, 'core'));
const server = await startServer({ root: site });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  console.log(`Chromium ${browser.version()}, ${RUNS} runs`);
  for (let run = 1; run <= RUNS; run++) {
    const f = await page.evaluate(async (target) => {
      const { encryptVault, decryptVault } = await import('./core/vault.js');
      // A project store of about the target size: projects with many recipients, non-ASCII names.
      const value = { projects: [] };
      const utf8 = new TextEncoder();
      for (let p = 0, estimate = 0; estimate < target; p++) {
        const recipients = Array.from({ length: 1000 }, (_, i) => ({
          id: `R${p}-${i}`,
          name: `Recipient ${p * 1000 + i} Müller`,
          routing: '011000015',
          account: String(100000000 + p * 1000 + i),
          amount: (((p * 1000 + i) % 100000) / 100).toFixed(2),
          type: i % 2 ? 'checking' : 'savings',
        }));
        const project = { id: `P${p}`, name: `Project ${p}`, step: 2, recipients };
        value.projects.push(project);
        estimate += utf8.encode(JSON.stringify(project)).length + 1;
      }
      const size = utf8.encode(JSON.stringify(value)).length;
      const passphrase = 'correct horse battery staple';

      let t = performance.now();
      const material = await crypto.subtle.importKey('raw', utf8.encode(passphrase), 'PBKDF2', false, ['deriveKey']);
      await crypto.subtle.deriveKey(
        { name: 'PBKDF2', hash: 'SHA-256', salt: crypto.getRandomValues(new Uint8Array(16)), iterations: 600000 },
        material,
        { name: 'AES-GCM', length: 256 },
        false,
        ['encrypt', 'decrypt'],
      );
      const derive = performance.now() - t;

      t = performance.now();
      const envelope = await encryptVault(value, passphrase, { purpose: 'projects' });
      const seal = performance.now() - t;
      t = performance.now();
      const back = await decryptVault(envelope, passphrase, { purpose: 'projects' });
      const open = performance.now() - t;
      const same = JSON.stringify(back) === JSON.stringify(value);
      return { size, envelope: envelope.length, derive, seal, open, same };
    }, PAYLOAD_BYTES);
    const ms = (x) => `${Math.round(x)} ms`;
    console.log(
      `run ${run}: ${(f.size / 1e6).toFixed(2)} MB payload, ${(f.envelope / 1e6).toFixed(2)} MB envelope; ` +
        `seal ${ms(f.seal)}, open ${ms(f.open)}; key derivation alone ${ms(f.derive)}` +
        (f.same ? '' : ' (OPENED VALUE DIFFERS)'),
    );
  }
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(site, { recursive: true, force: true });
}
