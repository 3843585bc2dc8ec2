// Step 2 of the wizard: the add form, the recipients table (200 rows a page) with its amount
// edits and removals, and the three ways to bring many recipients in: a CSV file, the sample
// employees and the payee vault.
import { typeForPurpose, WIZ_PAGE_SIZE } from '../../model/wizard.js';
import { $, el } from '../../ui/dom.js';
import { toast } from '../../ui/toast.js';
import { failureText } from '../../ui/format.js';
import { maskAccount } from '../../core/ach.js';
import { readTextFile } from '../../platform/files.js';

const COLUMNS = 8;
const LISTED_SKIPS = 10;

// "Imported 97 valid recipient(s); skipped 3 row(s) (lines 4, 9, 12)"
export function importMessage({ imported, skipped }) {
  const head = `Imported ${imported.toLocaleString()} valid recipient(s)`;
  if (skipped.length === 0) return head;
  const lines = skipped.slice(0, LISTED_SKIPS).join(', ');
  const more = skipped.length > LISTED_SKIPS ? ` and ${(skipped.length - LISTED_SKIPS).toLocaleString()} more` : '';
  return `${head}; skipped ${skipped.length.toLocaleString()} row(s) (lines ${lines}${more})`;
}

export function createRecipients({ router, prefs, wizard, vault }) {
  const body = $('#wRows');
  const pager = $('#wPager');

  function row(r, i) {
    const note = [r.id, r.addenda].filter((t) => t).join(' · ') || '—';
    return el(
      'tr',
      {},
      el('td', { class: 'mono muted', text: String(i + 1) }),
      el('td', { class: 'w-name', text: r.name }),
      el('td', { class: 'mono', text: r.routing }),
      el('td', { class: 'mono', text: prefs.mask ? maskAccount(r.account) : r.account }),
      el('td', { text: r.type }),
      el(
        'td',
        { class: 'num' },
        el('input', {
          class: 'vault-amt w-amt',
          'data-widx': i,
          value: r.amount,
          'aria-label': `Amount of row ${i + 1}`,
        }),
      ),
      el('td', { class: 'muted w-note', text: note }),
      el('td', {}, el('button', { class: 'btn w-del', type: 'button', 'data-wdel': i, title: 'Remove', text: '✕' })),
    );
  }

  function drawPager({ page, first, end, last }, n) {
    pager.hidden = n <= WIZ_PAGE_SIZE;
    if (pager.hidden) {
      pager.replaceChildren();
      return;
    }
    const prev = el('button', { id: 'wPrevPage', class: 'btn small', type: 'button', text: `← Prev ${WIZ_PAGE_SIZE}` });
    const next = el('button', { id: 'wNextPage', class: 'btn small', type: 'button', text: `Next ${WIZ_PAGE_SIZE} →` });
    prev.disabled = page === 0;
    next.disabled = page === last;
    prev.addEventListener('click', () => wizard.setPage(page - 1));
    next.addEventListener('click', () => wizard.setPage(page + 1));
    pager.replaceChildren(
      el(
        'span',
        {},
        'Showing ',
        el('b', { text: `${(first + 1).toLocaleString()}–${end.toLocaleString()}` }),
        ' of ',
        el('b', { text: n.toLocaleString() }),
        ' recipients',
      ),
      prev,
      next,
    );
  }

  function draw() {
    const list = wizard.recipients;
    const n = list.length;
    $('#wizCountBadge').textContent = n.toLocaleString();
    $('#wNext2Btn').disabled = n === 0;
    if (n === 0) {
      body.replaceChildren(
        el(
          'tr',
          { class: 'empty-row' },
          el('td', {
            colspan: COLUMNS,
            text: 'No recipients yet. Add one above, import a CSV, or load sample employees.',
          }),
        ),
      );
      drawPager({ page: 0, first: 0, end: 0, last: 0 }, 0);
      return;
    }
    const range = wizard.pageRange();
    const rows = [];
    for (let i = range.first; i < range.end; i++) rows.push(row(list[i], i));
    body.replaceChildren(...rows);
    drawPager(range, n);
  }

  wizard.addEventListener('recipients', draw);
  prefs.addEventListener('change', draw);

  // ---- the table's own controls

  body.addEventListener('change', (event) => {
    const input = event.target.closest('.w-amt');
    if (!input) return;
    const result = wizard.setAmount(Number(input.dataset.widx), input.value);
    if (!result) return;
    input.value = result.amount;
    if (result.message) toast(result.message);
  });
  body.addEventListener('click', (event) => {
    const button = event.target.closest('.w-del');
    if (button) wizard.remove(Number(button.dataset.wdel));
  });

  // ---- the add form

  const form = $('#wAddForm');
  const addErr = $('#wAddErr');
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    addErr.replaceChildren();
    const value = (id) => document.getElementById(id).value;
    const refusal = wizard.addFromForm({
      name: value('wrName'),
      routing: value('wrRouting'),
      account: value('wrAccount'),
      amount: value('wrAmount'),
      type: value('wrType'),
      id: value('wrId'),
      addenda: value('wrAddenda'),
    });
    if (refusal) {
      addErr.replaceChildren(el('div', { class: 'err', text: refusal }));
      return;
    }
    form.reset();
    $('#wrType').value = typeForPurpose(wizard.form.purpose);
    toast('Added recipient');
  });

  // ---- many at once

  $('#wLoadSampleBtn').addEventListener('click', () => {
    toast(`Loaded ${wizard.appendSamples()} sample recipients`);
  });

  const chooser = $('#wCsvInput');
  $('#wImportCsvBtn').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', async () => {
    const chosen = chooser.files?.[0];
    chooser.value = '';
    if (!chosen) return;
    const text = await readTextFile(chosen);
    if (text === null) return;
    // The engine failing on the text (out of memory) is said; the recipients stay as they were.
    let result;
    try {
      result = wizard.importCsv(text);
    } catch (err) {
      toast(`Could not import ${chosen.name}: ${failureText(err)}`);
      return;
    }
    toast(result ? importMessage(result) : 'CSV has no data rows.');
  });

  $('#wLoadVaultBtn').addEventListener('click', () => {
    if (!vault.unlocked) {
      router.open('payeeVault');
      toast('Unlock your Payee Vault first, or load sample employees.');
      return;
    }
    const selected = vault.selected;
    const payees = selected?.size ? vault.payees.filter((p) => selected.has(p.id)) : vault.payees;
    toast(`Loaded ${wizard.appendPayees(payees)} recipient(s) from Payee Vault`);
  });

  return { draw };
}
