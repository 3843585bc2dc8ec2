// The payee vault screen.
export function createPayeeVault({ router }) {
  router.register({ id: 'payeeVault', nav: 'payees', caption: () => 'Encrypted Payee Address Book' });
}
