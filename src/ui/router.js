// The screens and the moves between them. Each screen registers once: its id (the name the page
// uses for it), the id of its section in `main` and the `data-nav` value of its sidebar entry
// (both the id unless given: the document's older names for the Dashboard and the File
// Inspector stay), its caption, and optionally what opening it does and the shortcuts it takes
// while shown. Whoever wants the user on another screen asks the router.
export class Router extends EventTarget {
  #screens = new Map();
  #current = null;

  register(screen) {
    if (!screen?.id || this.#screens.has(screen.id)) throw new Error(`Screen ${screen?.id} cannot be registered`);
    screen = { section: screen.id, nav: screen.id, ...screen };
    if (!document.getElementById(screen.section)) throw new Error(`Screen ${screen.id} has no section`);
    this.#screens.set(screen.id, screen);
    for (const entry of document.querySelectorAll(`.nav-item[data-nav="${screen.nav}"]`)) {
      entry.addEventListener('click', () => this.open(screen.id));
    }
  }

  get current() {
    return this.#current;
  }

  // What the screen's sidebar entry does: the screen's own `open` (which may decline), else show it.
  open(id, params) {
    const screen = this.#screen(id);
    if (screen.open) screen.open(params);
    else this.show(id);
  }

  // Shows one screen and hides the others, marks its sidebar entry, sets the caption and scrolls
  // the workspace to the top unless told otherwise.
  show(id, { caption, scroll = true } = {}) {
    const screen = this.#screen(id);
    for (const other of this.#screens.values()) document.getElementById(other.section).hidden = other !== screen;
    for (const item of document.querySelectorAll('.nav-item'))
      item.classList.toggle('active', item.dataset.nav === screen.nav);
    document.querySelector('#fileName').textContent = caption ?? screen.caption();
    if (scroll) document.querySelector('main').scrollTop = 0;
    this.#current = id;
    this.dispatchEvent(new CustomEvent('show', { detail: { id } }));
  }

  // Writes a screen's caption again when it is the one shown (what the caption reads has changed).
  refreshCaption(id) {
    if (this.#current === id) document.querySelector('#fileName').textContent = this.#screen(id).caption();
  }

  // A shortcut key of the screen shown; true when it acted.
  shortcut(key) {
    const action = this.#current && this.#screens.get(this.#current).shortcuts?.[key];
    return action ? action() !== false : false;
  }

  #screen(id) {
    const screen = this.#screens.get(id);
    if (!screen) throw new Error(`No screen ${id}`);
    return screen;
  }
}
