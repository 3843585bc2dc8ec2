// The payee vault as the rest of the page sees it: locked, or unlocked with its payees. It starts
// locked, and counts as created only when a sealed vault is stored. Announces each change as a
// `change` event.
const VAULT_STORAGE_KEY = 'ach_quorvelle_vault_v1';

export class VaultState extends EventTarget {
  #unlocked = false;
  #payees = [];

  get unlocked() {
    return this.#unlocked;
  }

  get payees() {
    return this.#payees;
  }

  // Whether a sealed vault is stored (storage that cannot be read holds none).
  get stored() {
    try {
      return localStorage.getItem(VAULT_STORAGE_KEY) !== null;
    } catch {
      return false;
    }
  }
}
