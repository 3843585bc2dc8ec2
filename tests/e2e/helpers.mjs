// Shared set-up of the page tests: Debian's Chromium through playwright-core, never a
// downloaded browser, and the page served the way the host serves it.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from './serve.mjs';

export const REPO = fileURLToPath(new URL('../../', import.meta.url));
export const ARTIFACTS = path.join(REPO, 'test-artifacts');
// The folder served as the page; E2E_SRC points elsewhere (a copy of src/) when set.
export const SRC = process.env.E2E_SRC ? path.resolve(process.env.E2E_SRC) : path.join(REPO, 'src');

// A day on which the samples' effective date (2026-12-01) still lies ahead.
export const BEFORE_EFFECTIVE_DATE = new Date('2026-11-27T10:00:00');

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// One browser (with its own fresh profile) and one server for a test file; each test takes a
// fresh context, so storage and clock are its own.
export async function startSuite({ root = SRC } = {}) {
  const server = await startServer({ root });
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  return {
    url: server.url,
    browser,
    async newPage({ now = BEFORE_EFFECTIVE_DATE, query = '', colorScheme = 'light', viewport, clock = 'fixed' } = {}) {
      const context = await browser.newContext({
        viewport: viewport ?? { width: 1220, height: 820 },
        colorScheme,
        locale: 'en-US',
        timezoneId: 'UTC',
      });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (err) => errors.push(err));
      if (clock === 'fixed') await page.clock.setFixedTime(now);
      else if (clock === 'install') await page.clock.install({ time: now });
      page.errors = errors;
      page.closeAll = () => context.close();
      if (query !== null) await gotoPage(page, server.url + query);
      return page;
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// Navigates and waits until start-up has wired the page: in a fresh profile, where no vault is
// stored, the status bar then reads "Vault: Not created".
export async function gotoPage(page, url) {
  await page.goto(url);
  await page.waitForFunction(
    () =>
      document.querySelector('.boot-error') ||
      document.querySelector('#statusVault').textContent === 'Vault: Not created',
  );
  const failure = await page.locator('.boot-error').count();
  if (failure) throw new Error(await page.locator('.boot-error').textContent());
}

// Opens a text (or bytes) through the page's own file chooser, as a user picking a file would.
export async function chooseFile(page, name, content, mimeType = 'text/plain') {
  const buffer = Buffer.isBuffer(content) ? content : Buffer.from(content);
  await page.setInputFiles('#fileInput', { name, mimeType, buffer });
}

export async function waitForCaption(page, prefix) {
  await page.waitForFunction((p) => document.querySelector('#fileName').textContent.startsWith(p), prefix);
}

// Blanks the caption, so that waiting for a caption waits for the next load even when it shows
// the same name again.
export const forgetCaption = (page) => page.evaluate(() => (document.querySelector('#fileName').textContent = ''));

export async function loadSampleFromSidebar(page, name) {
  await forgetCaption(page);
  await page.click(`.sidebar [data-sample="${name}"]`);
  await waitForCaption(page, `${name} · `);
}

export const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent));

export async function toastText(page) {
  // The message goes after 2.6 s: read it from the element found, not by a second lookup.
  const shown = await page.waitForSelector('.toast');
  return shown.textContent();
}

export async function activeTab(page) {
  return page.$$eval('[data-tab][aria-selected="true"]', (tabs) => tabs.map((t) => t.dataset.tab).join(','));
}

// Runs a function of the page's own modules inside the page (same module instances).
export function inPage(page, fn, arg) {
  return page.evaluate(fn, arg);
}

// Makes the page's engine fail in its next call of `name` the way it does when it runs out of
// memory; the failure replaces the engine, so the call after that works again.
export const failEngineOnce = (page, name) =>
  page.evaluate(async (fn) => {
    const { engine } = await import('./core/engine-module.js');
    engine[fn] = () => {
      throw new WebAssembly.RuntimeError('memory access out of bounds');
    };
  }, name);

export const ENGINE_FAILED =
  'The checker failed on this text (it may have run out of memory) and was restarted. Nothing was changed.';
