// The Create ACH wizard: step 1 the bank and company, step 2 the recipients, step 3 the review
// with the buttons that make the file. The Wizard model holds the active project; this screen
// writes what the user types into it and draws what it announces.
import { BANK_PRESETS } from '../../core/ach-tools.js';
import { typeForPurpose } from '../../model/wizard.js';
import { $, el } from '../../ui/dom.js';
import { createRecipients } from './recipients.js';
import { createReview } from './review.js';
import { createProjectControls } from './projects.js';

export const ID = 'createWizard';

// Each step-1 control and the project member it holds.
const FORM_FIELDS = {
  wProjectName: 'projectName',
  wPurpose: 'purpose',
  wPreset: 'preset',
  wCompanyName: 'companyName',
  wCompanyId: 'companyId',
  wDestRouting: 'destRouting',
  wDestName: 'destName',
  wEffDate: 'effDate',
  wOffsetRouting: 'offsetRouting',
  wOffsetAccount: 'offsetAccount',
};
const CARDS = ['#wizStep1', '#wizStep2', '#wizStep3'];

export function createWizardScreen({ router, file, prefs, wizard, vault, projects }) {
  router.register({
    id: ID,
    nav: 'create',
    caption: () => `${wizard.fileName()} · Guided Wizard`,
    // Opening shows the wizard at a step without checking step 1.
    open(params) {
      router.show(ID);
      wizard.setStep(params?.step ?? 1);
    },
    shortcuts: {
      s: () => {
        controls.save();
        return true;
      },
    },
  });
  const controls = createProjectControls({ id: ID, router, file, wizard, projects });

  $('#wPreset').replaceChildren(
    ...Object.entries(BANK_PRESETS).map(([key, p]) => el('option', { value: key, text: p.label })),
  );

  // ---- step 1: the form mirrors the active project

  const addType = $('#wrType');
  function showForm() {
    for (const [id, key] of Object.entries(FORM_FIELDS)) {
      const control = document.getElementById(id);
      if (control.value !== wizard.form[key]) control.value = wizard.form[key];
    }
    $('#wBalanced').checked = wizard.form.balanced;
    $('#wOffsetFields').hidden = !wizard.form.balanced;
  }

  for (const [id, key] of Object.entries(FORM_FIELDS)) {
    const control = document.getElementById(id);
    control.addEventListener('input', () => wizard.update({ [key]: control.value }));
  }
  $('#wPurpose').addEventListener('change', (event) => {
    addType.value = typeForPurpose(event.target.value);
    wizard.update({ purpose: event.target.value });
  });
  $('#wPreset').addEventListener('change', (event) => {
    if (wizard.applyPreset(event.target.value)) showForm();
  });
  $('#wBalanced').addEventListener('input', (event) => wizard.update({ balanced: event.target.checked }));
  $('#wBalanced').addEventListener('change', (event) => {
    $('#wOffsetFields').hidden = !event.target.checked;
  });

  wizard.addEventListener('draft', () => router.refreshCaption(ID));

  // ---- steps

  const step1Err = $('#wStep1Err');
  function showStep1Error(message) {
    step1Err.replaceChildren(el('div', { class: 'err', text: message }));
  }

  const recipients = createRecipients({ router, prefs, wizard, vault });
  const review = createReview({ file, wizard });

  // Another project: its values, its recipients, and the add form's type for its purpose.
  wizard.addEventListener('apply', () => {
    showForm();
    addType.value = typeForPurpose(wizard.form.purpose);
    recipients.draw();
  });

  wizard.addEventListener('step', () => {
    const step = wizard.step;
    CARDS.forEach((card, i) => {
      $(card).hidden = i + 1 !== step;
    });
    for (const button of document.querySelectorAll('#wizStepper .wiz-step')) {
      const n = Number(button.dataset.wstep);
      button.classList.toggle('active', n === step);
      button.classList.toggle('done', n < step);
    }
    $('main').scrollTop = 0;
    if (step === 2) recipients.draw();
    if (step === 3) review.draw();
  });

  // The stepper checks step 1 before leaving it; a failure shows step 1 with the message.
  for (const button of document.querySelectorAll('#wizStepper .wiz-step')) {
    button.addEventListener('click', () => {
      const step = Number(button.dataset.wstep);
      const message = step > 1 ? wizard.validateStep1() : '';
      if (message) {
        showStep1Error(message);
        wizard.setStep(1);
      } else wizard.setStep(step);
    });
  }
  $('#wNext1Btn').addEventListener('click', () => {
    const message = wizard.validateStep1();
    if (message) {
      showStep1Error(message);
      return;
    }
    step1Err.replaceChildren();
    wizard.setStep(2);
  });
  $('#wBack2Btn').addEventListener('click', () => wizard.setStep(1));
  $('#wNext2Btn').addEventListener('click', () => wizard.setStep(3));
  $('#wBack3Btn').addEventListener('click', () => wizard.setStep(2));
  $('#wizCloseBtn').addEventListener('click', () => router.open('dashboard'));
}
