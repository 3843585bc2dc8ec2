// The summary cards: totals, entries, effective dates, destination bank and originator.
import { formatMoney } from '../../core/ach.js';
import { $, el } from '../../ui/dom.js';
import { fmtDate, plural } from '../../ui/format.js';

// The effective dates the card names; the rest are counted.
const SHOWN_DATES = 2;

function card(label, value, hint) {
  return el(
    'div',
    { class: 'card' },
    el('div', { class: 'card-label', text: label }),
    el('div', { class: 'card-value', text: value }),
    el('div', { class: 'card-hint', text: hint }),
  );
}

export function createCards({ file }) {
  function draw() {
    const { summary, batches, fileHeader } = file.analysis;
    const dates = [];
    for (const batch of batches) {
      const date = fmtDate(batch.header.effectiveEntryDate);
      if (!dates.includes(date)) dates.push(date);
    }
    let dateHint = '';
    if (dates.length > SHOWN_DATES) dateHint = `+${dates.length - SHOWN_DATES} more`;
    else if (summary.prenotes > 0) dateHint = plural(summary.prenotes, 'prenote');

    $('#cards').replaceChildren(
      card('Total credits', formatMoney(summary.totalCreditCents), plural(summary.creditCount, 'entry')),
      card('Total debits', formatMoney(summary.totalDebitCents), plural(summary.debitCount, 'entry')),
      card(
        'Entries',
        summary.entryCount.toLocaleString(),
        `${plural(summary.batchCount, 'batch')} · ${plural(summary.addendaCount, 'addenda')}`,
      ),
      card('Effective date', dates.length ? dates.slice(0, SHOWN_DATES).join(', ') : '—', dateHint),
      card(
        'Destination bank',
        fileHeader?.immediateDestinationName || '—',
        fileHeader ? `Routing ${fileHeader.immediateDestination}` : '',
      ),
      card('Originator', fileHeader?.immediateOriginName || '—', fileHeader ? `ID ${fileHeader.immediateOrigin}` : ''),
    );
  }
  return { draw };
}
