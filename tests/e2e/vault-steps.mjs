// Steps shared by the vault's page tests: opening the screen, creating and unlocking, waiting
// until every seal has ended, and reading every storage key to prove nothing is stored in clear.
import assert from 'node:assert/strict';

export const PASS = 'correct horse battery staple';
// What the demo vault holds that must never be readable in storage.
export const DEMO_SECRETS = ['JOHN A SMITH', 'NORTHWIND', '000123456789', '7788990011', 'ACME Payroll', '000999888777'];

export async function openVault(page) {
  await page.click('#payeesBtn');
  await page.waitForSelector('#payeeVault:not([hidden])');
}

// Waits until no unlock, create or import runs and every queued vault write has ended.
export function settle(page) {
  return page.evaluate(async () => {
    const { vault } = await (await import('./main.js')).page;
    while (vault.busy) await new Promise((r) => setTimeout(r, 20));
    await vault.idle();
  });
}

export async function createVault(page, { pass = PASS, demo = true } = {}) {
  await openVault(page);
  await page.setChecked('#vaultDemoCheck', demo);
  await page.fill('#vaultPassInput', pass);
  await page.click('#vaultUnlockBtn');
  await page.waitForSelector('#vaultBody:not([hidden])');
  await settle(page);
}

export async function unlockVault(page, pass = PASS) {
  await page.fill('#vaultPassInput', pass);
  await page.click('#vaultUnlockBtn');
  await page.waitForSelector('#vaultBody:not([hidden])');
  await settle(page);
}

export const storageTexts = (page) =>
  page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));

// Every storage key holds a sealed envelope and none of the secrets.
export async function assertNothingInClear(page, secrets) {
  const stored = await storageTexts(page);
  for (const [key, text] of Object.entries(stored)) {
    const value = JSON.parse(text);
    assert.ok(value.ct && value.iv && value.salt, `${key} holds an envelope`);
    for (const secret of secrets) assert.ok(!text.includes(secret), `${key} holds ${secret} in the clear`);
  }
  return stored;
}

export const errorText = (page, selector) => page.locator(`${selector} .err`).textContent();

export const dropToasts = (page) => page.evaluate(() => document.querySelectorAll('.toast').forEach((t) => t.remove()));

// Everything the page holds as text: its markup and the value of every control, which the markup
// does not show once typed or set.
export const pageTexts = (page) =>
  page.evaluate(() =>
    [
      document.documentElement.outerHTML,
      ...[...document.querySelectorAll('input, select, textarea, option')].map((c) => c.value),
    ].join('\n'),
  );

// The secrets among a page's texts.
export const secretsIn = (text, secrets) => secrets.filter((s) => text.includes(s));
