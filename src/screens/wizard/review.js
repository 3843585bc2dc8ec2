// Step 3 of the wizard: what the generated file holds (counts and sums read from the file itself),
// its errors, and the buttons that save it, open it in the File Inspector, or make a $0.00
// prenote file of the recipients.
import { formatMoney } from '../../core/ach.js';
import { $, el } from '../../ui/dom.js';
import { toast } from '../../ui/toast.js';
import { confirmDiscard } from '../../ui/dialog.js';
import { failureText } from '../../ui/format.js';
import { saveText } from '../../platform/saving.js';

export function createReview({ file, wizard }) {
  function draw() {
    const { result, passes, counts } = wizard.lastReview;
    const cfg = wizard.config();
    $('#wrCompany').textContent = `${cfg.companyName} · ${cfg.destName}`;
    $('#wrDate').textContent = cfg.effectiveDate;
    $('#wrCredits').textContent = `${counts.credits.toLocaleString()} · ${formatMoney(counts.creditCents)}`;
    $('#wrDebits').textContent = `${counts.debits.toLocaleString()} · ${formatMoney(counts.debitCents)}`;
    $('#wrPrenotes').textContent = counts.prenotes.toLocaleString();
    $('#wrTotal').textContent = counts.total.toLocaleString();

    $('#wSaveBtn').disabled = !passes;
    $('#wInspectBtn').disabled = !passes;
    $('#wPrenoteBtn').disabled = wizard.recipients.length === 0;

    const status = $('#wReviewStatus');
    status.className = passes ? 'status pass' : 'status fail';
    const [icon, headline, line] = passes
      ? ['✓', 'Ready to Create — 0 Errors', `${result.summaryLabel} · 94-character NACHA format verified.`]
      : ['✕', `${result.errors.length} Issue(s) Need Attention`, 'Fix the items below before saving your file.'];
    status.replaceChildren(
      el('div', { class: 'status-icon', text: icon }),
      el('div', { class: 'status-text' }, el('strong', { text: headline }), el('span', { text: line })),
    );
    const errBox = $('#wStep3Err');
    if (passes) errBox.replaceChildren();
    else
      errBox.replaceChildren(
        el('div', { class: 'err' }, el('ul', {}, ...result.errors.map((m) => el('li', { text: m })))),
      );
  }

  $('#wSaveBtn').addEventListener('click', async () => {
    const text = wizard.lastResult?.text;
    if (!text) return;
    try {
      await saveText(wizard.fileName(), text, 'ACH file', 'ach');
    } catch (err) {
      toast(`Save failed: ${failureText(err)}`);
    }
  });

  $('#wInspectBtn').addEventListener('click', () => {
    const text = wizard.lastResult?.text;
    if (!text || !confirmDiscard(file)) return;
    const name = wizard.fileName();
    const refusal = file.open(name, text);
    toast(refusal || `Opened ${name} in File Inspector`);
  });

  $('#wPrenoteBtn').addEventListener('click', () => {
    const result = wizard.prenoteFile();
    if (!result) return;
    if (result.errors.length > 0) {
      toast(result.errors[0]);
      return;
    }
    if (!confirmDiscard(file)) return;
    const refusal = file.open(wizard.prenoteFileName(), result.text);
    toast(refusal || `Generated $0.00 Prenote test file (${result.entryCount} accounts)`);
  });

  return { draw };
}
