// The payee vault screen.
export function createPayeeVault({ router }) {
  router.register({ id: 'payeeVault', caption: () => 'Encrypted Payee Address Book' });
}
