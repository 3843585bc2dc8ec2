// The Create ACH wizard.
export function createCreateWizard({ router }) {
  router.register({ id: 'createWizard', caption: () => 'Create ACH File' });
}
