// What the user chose for the whole page: whether account numbers are masked on screen and in
// exports. Announces each change as a `change` event.
export class Preferences extends EventTarget {
  #mask = true;

  get mask() {
    return this.#mask;
  }

  setMask(on) {
    if (this.#mask === Boolean(on)) return;
    this.#mask = Boolean(on);
    this.dispatchEvent(new CustomEvent('change', { detail: { key: 'mask' } }));
  }
}
