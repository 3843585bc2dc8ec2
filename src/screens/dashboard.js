// The Dashboard: the home screen, from which files are opened and the Create ACH screens reached.
export const ID = 'dashboard';

export function createDashboard({ router, file }) {
  router.register({
    id: ID,
    section: 'empty',
    nav: 'home',
    caption: () => (file.loaded ? `${file.name} (loaded)` : 'Dashboard · Ready'),
  });
  const openers = [
    ['#startWizardBtn', 'createWizard', { step: 1 }],
    ['#wizJump1', 'createWizard', { step: 1 }],
    ['#wizJump2', 'createWizard', { step: 2 }],
    ['#step3Btn', 'createWizard', { step: 3 }],
    ['#payeesBtn2', 'payeeVault'],
    ['#csvGenBtn2', 'csvGen'],
  ];
  for (const [selector, screen, params] of openers) {
    document.querySelector(selector).addEventListener('click', () => router.open(screen, params));
  }
}
