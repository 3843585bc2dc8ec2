// The CSV → ACH screen: the bank and batch settings, a CSV file (or the sample) with its column
// mapping, the live check of the file that would be generated, and "Generate & Inspect" / save.
// What the user sets lives in the CsvBatch model; this screen mirrors it and reports its checks.
import { BANK_PRESETS, SAMPLE_CSV } from '../core/ach-tools.js';
import { CSV_FIELDS } from '../model/csv-batch.js';
import { $, el } from '../ui/dom.js';
import { toast } from '../ui/toast.js';
import { confirmDiscard } from '../ui/dialog.js';
import { failureText } from '../ui/format.js';
import { readTextFile } from '../platform/files.js';
import { saveText } from '../platform/saving.js';

export const ID = 'csvGen';
const SHOWN_ERRORS = 8;

// Each settings field and the model's setting it holds.
const SETTING_FIELDS = {
  cfgDestRouting: 'destRouting',
  cfgDestName: 'destName',
  cfgOriginId: 'originId',
  cfgOriginName: 'originName',
  cfgCompanyName: 'companyName',
  cfgCompanyId: 'companyId',
  cfgSec: 'secCode',
  cfgDesc: 'entryDesc',
  cfgEffDate: 'effectiveDate',
  cfgOffsetRouting: 'offsetRouting',
  cfgOffsetAccount: 'offsetAccount',
};

export function createCsvGen({ router, file, csv }) {
  router.register({ id: ID, nav: 'csv', caption: () => 'CSV → ACH Converter' });

  const presetSelect = $('#csvPreset');
  presetSelect.replaceChildren(
    ...Object.entries(BANK_PRESETS).map(([key, p]) => el('option', { value: key, text: p.label })),
  );

  // Fields show the model's values; a field already showing its value is left alone, so typing
  // keeps its caret.
  function showSettings(keys) {
    for (const [id, key] of Object.entries(SETTING_FIELDS)) {
      if (!keys.includes(key)) continue;
      const input = document.getElementById(id);
      if (input.value !== csv.settings[key]) input.value = csv.settings[key];
    }
    $('#cfgBalanced').checked = csv.settings.balancedOffset;
    $('#offsetFields').hidden = !csv.settings.balancedOffset;
  }
  showSettings(Object.values(SETTING_FIELDS));
  csv.addEventListener('settings', ({ detail }) => showSettings(detail.keys));

  for (const [id, key] of Object.entries(SETTING_FIELDS)) {
    const input = document.getElementById(id);
    input.addEventListener('input', () => csv.setSettings({ [key]: input.value }));
  }
  $('#cfgBalanced').addEventListener('change', (event) => csv.setSettings({ balancedOffset: event.target.checked }));
  presetSelect.addEventListener('change', () => csv.applyPreset(presetSelect.value));

  // ---- the loaded CSV and its mapping

  function columnSelect(field) {
    const select = el('select', { id: field.select });
    if (!field.required) select.append(el('option', { value: '-1', text: '(none)' }));
    csv.headers.forEach((header, i) => select.append(el('option', { value: String(i), text: header })));
    select.value = String(csv.map[field.key]);
    select.addEventListener('change', () => csv.setColumn(field.key, select.value));
    return el('label', { class: 'field-row' }, field.label, select);
  }

  csv.addEventListener('load', () => {
    $('#csvFileLabel').textContent = `${csv.fileName} (${csv.rows.length} rows)`;
    const mapping = $('#csvMapping');
    mapping.replaceChildren(...CSV_FIELDS.map(columnSelect));
    mapping.hidden = false;
  });

  // A refusal or an engine failure is told; either way the CSV loaded before stays.
  function load(name, text) {
    let refusal;
    try {
      refusal = csv.load(name, text);
    } catch (err) {
      refusal = `Could not load ${name}: ${failureText(err)}`;
    }
    if (refusal) toast(refusal);
  }

  const chooser = $('#csvFileInput');
  $('#csvPickBtn').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', async () => {
    const chosen = chooser.files?.[0];
    chooser.value = '';
    if (!chosen) return;
    const text = await readTextFile(chosen);
    if (text !== null) load(chosen.name, text);
  });
  $('#csvSampleBtn').addEventListener('click', () => load('sample-payroll.csv', SAMPLE_CSV));

  // ---- the live check

  csv.addEventListener('check', () => {
    const r = csv.lastGenerated;
    const passes = csv.passes;
    $('#csvGenerateBtn').disabled = !passes;
    $('#csvSaveBtn').disabled = !passes;
    if (csv.checkFailure) {
      const message = `Could not check this CSV: ${failureText(csv.checkFailure)}`;
      $('#csvStatus').replaceChildren(el('div', { class: 'err', text: message }));
      return;
    }
    if (passes) {
      $('#csvStatus').replaceChildren(el('div', { class: 'ok', text: `✓ Ready to generate: ${r.summaryLabel}` }));
      return;
    }
    const items = r.errors.slice(0, SHOWN_ERRORS).map((m) => el('li', { text: m }));
    if (r.errors.length > SHOWN_ERRORS) items.push(el('li', { text: `…and ${r.errors.length - SHOWN_ERRORS} more` }));
    $('#csvStatus').replaceChildren(
      el(
        'div',
        { class: 'err' },
        el('strong', { text: `${r.errors.length} issue(s) to fix:` }),
        el('ul', {}, ...items),
      ),
    );
  });

  // ---- the generated file

  $('#csvGenerateBtn').addEventListener('click', () => {
    const text = csv.lastGenerated?.text;
    if (!text || !confirmDiscard(file)) return;
    const name = csv.outputName;
    const refusal = file.open(name, text);
    toast(refusal || `Generated ${name}`);
  });

  $('#csvSaveBtn').addEventListener('click', async () => {
    const text = csv.lastGenerated?.text;
    if (!text) return;
    try {
      await saveText(csv.outputName, text, 'ACH file', 'ach');
    } catch (err) {
      toast(`Save failed: ${failureText(err)}`);
    }
  });

  $('#csvCloseBtn').addEventListener('click', () => router.open('dashboard'));
}
