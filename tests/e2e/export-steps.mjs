// Shared steps of the export tests: loading a text under a name, and one export through the
// menu answered by its download.
import fs from 'node:fs';
import { chooseFile, waitForCaption, forgetCaption } from './helpers.mjs';

export async function load(page, name, text) {
  await forgetCaption(page);
  await chooseFile(page, name, text);
  await waitForCaption(page, `${name} · `);
}

// Runs one export from the menu and answers the download: its name, bytes and text.
export async function exportVia(page, kind) {
  await page.click('#exportBtn');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(`[data-export="${kind}"]`)]);
  const bytes = fs.readFileSync(await download.path());
  return { name: download.suggestedFilename(), bytes, text: bytes.toString('utf8') };
}
