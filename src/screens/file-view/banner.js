// The status banner: pass, warn or fail with its counts, and the auto-fix button when the repair
// would change the text.
import { autoFixAch } from '../../core/ach-tools.js';
import { $, el } from '../../ui/dom.js';
import { failureText, plural, renamed } from '../../ui/format.js';
import { toast } from '../../ui/toast.js';

const BANNERS = {
  fail: (s) => [
    '✕',
    `Do not send: ${plural(s.errors, 'error')} must be fixed`,
    'The bank is likely to reject this file.' +
      (s.warnings > 0 ? ` Also ${plural(s.warnings, 'warning')} to review.` : ''),
  ],
  warn: (s) => [
    '⚠',
    `No errors · ${plural(s.warnings, 'warning')} to review`,
    'The structure and totals are valid. Check the warnings before sending.',
  ],
  pass: () => [
    '✓',
    'No problems found',
    'Record structure, routing numbers, control totals and entry hash all check out.',
  ],
};

export function createBanner({ file }) {
  const banner = $('#status');

  // The fix button: shown once the repair is known to change the text, or to refuse it (its
  // message then shows on a click). Asked after the banner is painted, so a large file shows at
  // once; the answer is kept with the text.
  function showFixButton() {
    const check = file.repairCheck();
    if (!check.changes && !check.error) return;
    banner.append(
      el(
        'div',
        { class: 'status-actions' },
        el('button', { class: 'btn primary', id: 'autoFixBtn', type: 'button', text: 'Auto-fix formatting & totals' }),
      ),
    );
  }

  function draw() {
    const summary = file.analysis.summary;
    banner.className = `status ${summary.status}`;
    const [icon, headline, detail] = BANNERS[summary.status](summary);
    banner.replaceChildren(
      el('div', { class: 'status-icon', 'aria-hidden': 'true', text: icon }),
      el('div', { class: 'status-text' }, el('strong', { text: headline }), el('span', { text: detail })),
    );
    const revision = file.revision;
    // Once the page is idle after its paint (WebKit may lack idle callbacks: then a task after
    // the next frame).
    const later = window.requestIdleCallback ?? ((run) => requestAnimationFrame(() => setTimeout(run, 0)));
    later(() => {
      if (file.revision !== revision) return;
      try {
        showFixButton();
      } catch (err) {
        toast(failureText(err));
      }
    });
  }

  // A refusal or a failure of the engine is said and changes nothing.
  function applyAutoFix() {
    let fixes = [];
    const refusal = file.change(renamed(file.name, '-fixed.ach'), (text) => {
      const fixed = autoFixAch(text);
      if (fixed.errors?.length && !fixed.changed) return { error: fixed.errors[0] };
      // A file without a File Control reports its re-appended padding as a change every time, so
      // the text itself decides.
      if (!fixed.changed || fixed.text === text) return null;
      fixes = fixed.fixes;
      return fixed;
    });
    if (refusal !== null) toast(refusal || `Fixed: ${fixes.join(' · ')}`);
  }

  banner.addEventListener('click', (event) => {
    if (event.target.closest('#autoFixBtn')) applyAutoFix();
  });
  return { draw };
}
