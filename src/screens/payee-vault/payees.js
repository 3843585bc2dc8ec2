// The payee half of the unlocked vault: the group filter and selection, the add form, the table
// with its amount cells and delete buttons, the CSV import and the bulk routing update. Every
// change is stored by the model; a store that fails is reported here and nothing is shown as saved.
import { $, el } from '../../ui/dom.js';
import { toast } from '../../ui/toast.js';
import { openModal, closeModal } from '../../ui/dialog.js';
import { failureText } from '../../ui/format.js';
import { readTextFile } from '../../platform/files.js';
import { maskAccount } from '../../core/ach.js';

const COLUMNS = 9;
// The skipped lines an import names; the rest are summed up as "…".
const LISTED_SKIPS = 10;

// Runs a change; a failed store of the vault becomes a message instead of a success.
export async function storing(work) {
  try {
    return await work();
  } catch (err) {
    toast(`Could not save the vault: ${failureText(err)}`);
    return null;
  }
}

export function createPayeeTable({ vault, prefs }) {
  const rows = $('#vaultRows');
  const filter = $('#vaultGroupFilter');

  function row(p) {
    return el(
      'tr',
      {},
      el(
        'td',
        {},
        el('input', {
          type: 'checkbox',
          class: 'v-sel',
          'data-id': p.id,
          checked: vault.selected.has(p.id),
          'aria-label': `Select ${p.name}`,
        }),
      ),
      el('td', {}, el('strong', { text: p.name })),
      el('td', {}, el('span', { class: 'pill', text: p.group })),
      el('td', { class: 'mono', text: p.routing }),
      el('td', { class: 'mono', text: prefs.mask ? maskAccount(p.account) : p.account }),
      el('td', { text: p.type }),
      el(
        'td',
        { class: 'num' },
        el('input', { class: 'vault-amt', 'data-id': p.id, value: p.amount, 'aria-label': `Amount of ${p.name}` }),
      ),
      el('td', { class: 'mono', text: p.receiverId }),
      el(
        'td',
        {},
        el('button', { class: 'btn v-del', type: 'button', 'data-id': p.id, title: 'Delete payee', text: '✕' }),
      ),
    );
  }

  function draw() {
    filter.value = vault.groupFilter;
    const visible = vault.visiblePayees();
    if (visible.length === 0) {
      rows.replaceChildren(
        el(
          'tr',
          {},
          el('td', { colspan: COLUMNS, class: 'muted center', text: 'No payees in this group yet. Add one above.' }),
        ),
      );
      return;
    }
    rows.replaceChildren(...visible.map(row));
  }

  vault.addEventListener('change', ({ detail }) => {
    if (vault.unlocked && detail.what === 'payees') draw();
  });
  prefs.addEventListener('change', () => {
    if (vault.unlocked) draw();
  });

  // ---- filter and selection

  filter.addEventListener('change', () => vault.setGroupFilter(filter.value));
  $('#vaultSelectAllBtn').addEventListener('click', () => vault.selectVisible(true));
  $('#vaultClearSelBtn').addEventListener('click', () => vault.selectVisible(false));

  rows.addEventListener('change', async (event) => {
    const target = event.target;
    if (target.classList.contains('v-sel')) {
      vault.setSelected(target.dataset.id, target.checked);
      return;
    }
    if (!target.classList.contains('vault-amt')) return;
    const result = await storing(() => vault.setAmount(target.dataset.id, target.value));
    if (!result) return;
    target.value = result.amount;
    if (result.refusal) toast(result.refusal);
  });

  // Enter commits an amount as leaving the field does.
  rows.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && event.target.classList.contains('vault-amt')) event.target.blur();
  });

  rows.addEventListener('click', (event) => {
    const button = event.target.closest('.v-del');
    if (button) storing(() => vault.deletePayee(button.dataset.id));
  });

  // ---- the add form

  const form = $('#addPayeeForm');
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const result = await storing(() =>
      vault.addPayee({
        name: $('#pName').value,
        routing: $('#pRouting').value,
        account: $('#pAccount').value,
        amount: $('#pAmount').value,
        type: $('#pType').value,
        group: $('#pGroup').value,
        id: $('#pId').value,
      }),
    );
    if (!result) return;
    if (result.refusal) {
      toast(result.refusal);
      return;
    }
    form.reset();
    toast(`Saved ${result.payee.name} to encrypted vault`);
  });

  // ---- CSV import

  const csvInput = $('#vaultImportCsvInput');
  $('#vaultImportCsvBtn').addEventListener('click', () => csvInput.click());
  csvInput.addEventListener('change', async () => {
    const chosen = csvInput.files?.[0];
    csvInput.value = '';
    if (!chosen) return;
    const text = await readTextFile(chosen);
    if (text === null) return;
    const result = await storing(() => vault.importCsv(text));
    if (!result) return;
    if (result.refusal) {
      toast(result.refusal);
      return;
    }
    const { added, skipped } = result;
    const lines = skipped.length
      ? `; skipped ${skipped.length} row(s) (lines ${skipped.slice(0, LISTED_SKIPS).join(', ')}${skipped.length > LISTED_SKIPS ? ', …' : ''})`
      : '';
    toast(`Imported ${added} valid payee(s) from ${chosen.name}${lines}`);
  });

  // ---- bulk routing update

  const aba = $('#abaModal');
  const abaErr = $('#abaErr');
  $('#vaultAbaUpdateBtn').addEventListener('click', () => {
    $('#abaOld').value = '';
    $('#abaNew').value = '';
    abaErr.replaceChildren();
    openModal(aba, $('#abaOld'));
  });
  for (const id of ['#abaCloseBtn', '#abaCancelBtn']) $(id).addEventListener('click', () => closeModal(aba));
  $('#abaForm').addEventListener('submit', async (event) => {
    event.preventDefault();
    const result = await storing(() => vault.updateRouting($('#abaOld').value, $('#abaNew').value));
    if (!result) return;
    if (result.refusal) {
      abaErr.replaceChildren(el('div', { class: 'err', text: result.refusal }));
      return;
    }
    closeModal(aba);
    toast(`Updated routing number on ${result.count} payee(s)`);
  });

  // A locked vault leaves none of its payees in the page: not in the hidden table, not in a form
  // field typed before the lock.
  vault.addEventListener('lock', () => {
    rows.replaceChildren();
    form.reset();
    $('#abaOld').value = '';
    $('#abaNew').value = '';
    abaErr.replaceChildren();
  });

  return { draw };
}
