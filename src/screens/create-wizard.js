// The Create ACH wizard.
export function createCreateWizard({ router }) {
  router.register({ id: 'createWizard', nav: 'create', caption: () => 'Create ACH File' });
}
