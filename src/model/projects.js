// The project store: the one road between the wizard's project list and storage. It keeps the
// list sealed under the vault passphrase in local storage (an auto-save 400 ms after the last
// change, one seal at a time, only while the vault is unlocked with a passphrase of 12 or more
// characters), opens the stored list after the vault is unlocked, and seals and opens project
// files. Nothing of a project is ever written unsealed.
//
// The wizard owns the list (`projects`, `activeProjectId`, `apply(project)`) and announces each
// change of the active project as `draft`, which is a save request; the vault state answers
// `unlocked` and `passphrase`. Announces:
//   `change`  the list or a listed project changed (redraw the project lists)
//   `notice`  detail { message }: a message for the user
//   `opened`  detail { project }: a project file was opened and its project made active
import { encryptVault, decryptVault } from '../core/vault.js';

export const PROJECTS_KEY = 'ach_quorvelle_projects_v1';
export const PROJECT_FILE_FORMAT = 'ach-quorvelle-project';
const PROJECT_FILE_VERSION = 2;
const SAVE_DELAY_MS = 400;
const AUTOSAVE_MIN_PASSPHRASE = 12;
const PURPOSE = { purpose: 'projects' };
// A save job's answer when an opening of the stored list began after its request.
const AFTER_OPENING = Symbol('after opening');

export const MESSAGES = {
  autosaveLocked: 'Unlock or create the encrypted Payee Vault to enable encrypted project auto-save.',
  autosaveShortPassphrase:
    'Change the vault passphrase to at least 12 characters to enable encrypted project auto-save.',
  saveFailed: (reason) => `Could not securely save projects: ${reason || 'storage error'}`,
  cannotUnlock: (reason) => `Saved projects could not be unlocked: ${reason || 'invalid data'}`,
  cannotLoad: (reason) => `Could not load projects: ${reason || 'error'}`,
  notAProjectList: 'the stored text is not a saved project list.',
  fileSaveLocked: 'Unlock the encrypted Payee Vault before saving an encrypted .achproj file.',
  fileOpenLocked: 'Unlock the encrypted Payee Vault before opening this encrypted project.',
  invalidProjectFile: 'Invalid .achproj project file',
  cannotOpen: (reason) => `Could not open project: ${reason || 'invalid file'}`,
  storageFull:
    'storage is full. Save large projects as .achproj files (Save Project), delete them here, and change a project to save again.',
  replaceUnreadable: {
    message:
      'Replace the saved projects that could not be opened? They will be lost; only the projects shown now will be saved.',
    replaceLabel: 'Replace saved projects',
    keepLabel: 'Keep saved projects',
  },
  unreadableKept:
    'The saved projects that could not be opened were kept. Your changes are held in this window only and are not saved.',
};

// A project file that parses but holds no project (no object with a recipients list); its
// message is shown on its own, not as a failure to open.
export class InvalidProjectFileError extends Error {
  constructor() {
    super(MESSAGES.invalidProjectFile);
    this.name = 'InvalidProjectFileError';
  }
}

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

// The members a recipient is made of; whatever else a file or a stored list carries is left
// behind when it is read. A project's texts are those of a new project (`base` below).
const RECIPIENT_TEXTS = ['name', 'routing', 'account', 'amount', 'type', 'id', 'addenda'];

// A text as a text and a number as its text; anything else (a list, an object, null) is not one.
function textOr(value, fallback) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return fallback;
}

function recipientOf(value) {
  const r = {};
  for (const k of RECIPIENT_TEXTS) r[k] = textOr(value[k], '');
  return r;
}

// A project read from a file or from storage, rebuilt from its known members over `base` (a new
// project's values): texts stay texts, a recipient that is not an object is dropped, and nothing
// of the source is kept by reference, so no value of it can be nested deeper than the rebuilt one.
// `filePath` is never taken from the source: the caller says where the project lives.
export function projectFrom(value, base, { filePath = null, updatedAt } = {}) {
  const p = { ...base };
  const id = value.id === 0 ? '' : textOr(value.id, '');
  p.id = id || base.id;
  p.step = projectStep(value);
  for (const [k, fallback] of Object.entries(base)) {
    if (typeof fallback === 'string' && k !== 'id' && k !== 'updatedAt' && Object.hasOwn(value, k))
      p[k] = textOr(value[k], fallback);
  }
  if (typeof value.balanced === 'boolean') p.balanced = value.balanced;
  p.recipients = Array.isArray(value.recipients) ? value.recipients.filter(isObject).map(recipientOf) : [];
  p.filePath = filePath;
  p.updatedAt = updatedAt ?? textOr(value.updatedAt, base.updatedAt);
  return p;
}

// The step a project is shown at: a whole number from 1 to 3, anything else 1.
export function projectStep(project) {
  const step = project?.step;
  return Number.isInteger(step) && step >= 1 && step <= 3 ? step : 1;
}

// The default file name for saving a project: path characters made "-", a final ".ach" dropped,
// ".achproj" added unless the name already ends so.
export function projectFileName(project) {
  const name = String(project?.projectName || 'ach-project')
    .trim()
    .replace(/[\\/:*?"<>|]+/g, '-')
    .replace(/\.ach$/i, '');
  const base = name || 'ach-project';
  return /\.achproj$/i.test(base) ? base : `${base}.achproj`;
}

// What a stored or opened text is: a sealed envelope (version 1 or 2), an unsealed list of an
// earlier version (an object with a projects list and no ciphertext), or neither.
function classify(value) {
  if (!isObject(value)) return 'other';
  if (value.v === 1 || value.v === 2) return 'sealed';
  if (!('ct' in value) && Array.isArray(value.projects)) return 'legacy';
  return 'other';
}

// The projects of a stored list, rebuilt as an opened file's are; the path a project was saved
// to is the store's own record and stays.
function listedProjects(content, defaultProject) {
  const list = Array.isArray(content?.projects) ? content.projects.filter(isObject) : [];
  return list.map((value, i) =>
    projectFrom(value, defaultProject(i + 1), {
      filePath: typeof value.filePath === 'string' && value.filePath ? value.filePath : null,
    }),
  );
}

// Local storage refuses a write that would pass its quota with a QuotaExceededError (code 22;
// NS_ERROR_DOM_QUOTA_REACHED, 1014, in Gecko).
function storageFull(err) {
  return err?.name === 'QuotaExceededError' || err?.name === 'NS_ERROR_DOM_QUOTA_REACHED' || err?.code === 22;
}

// The list as far as the user can change it: everything but the snapshot times.
function fingerprint(projects) {
  return JSON.stringify(projects, (key, value) => (key === 'updatedAt' ? undefined : value));
}

export class ProjectStore extends EventTarget {
  #wizard;
  #vault;
  #storage;
  #defaultProject;
  #now;
  #delay;

  // The auto-save: a chain of jobs, each starting when the one before it has ended; the pending
  // timer, the store it will seal and the callers waiting for that one save.
  #chain = Promise.resolve();
  #timer = 0;
  #pending = null;
  #waiting = [];
  // Whether a refusal notice has been shown since the last accepted request.
  #noticeShown = false;
  // Set while storage holds a text that could not be opened: it is not written over until the
  // list differs from this fingerprint, i.e. until the user has changed a project, and then only
  // once the user has agreed (`#replaceAnswer`, asked once: a promise of true or false).
  #unreadableGuard = null;
  #replaceAnswer = null;
  // While the stored list is being opened: save requests wait for it, so that nothing is written
  // over the stored list before it has been read.
  #opening = null;
  // Counts the openings begun: a save requested before the latest one holds a list that the
  // opening has since replaced, and is asked again of the list it left.
  #openings = 0;
  #pendingOpenings = 0;
  #ask;

  // `ask(question)` asks the user before stored projects are replaced: a promise of true to go
  // ahead. Without it the stored text is always kept.
  constructor({
    wizard,
    vault,
    defaultProject,
    storage,
    now = () => new Date(),
    delayMs = SAVE_DELAY_MS,
    ask = () => Promise.resolve(false),
  }) {
    super();
    this.#ask = ask;
    this.#wizard = wizard;
    this.#vault = vault;
    this.#defaultProject = defaultProject;
    this.#storage = storage ?? null;
    this.#now = now;
    this.#delay = delayMs;
    wizard.addEventListener('draft', () => {
      this.persist();
      this.#changed();
    });
  }

  get projects() {
    return this.#wizard.projects;
  }

  // Local storage is looked up at each use: merely reaching it can fail.
  #store() {
    return this.#storage ?? globalThis.localStorage;
  }

  get activeProject() {
    const id = this.#wizard.activeProjectId;
    return this.#wizard.projects.find((p) => p.id === id) ?? null;
  }

  // The passphrase the vault holds while unlocked, else ''.
  get #passphrase() {
    const vault = this.#vault;
    return vault.unlocked && typeof vault.passphrase === 'string' ? vault.passphrase : '';
  }

  get vaultOpen() {
    return this.#passphrase !== '';
  }

  #notice(message) {
    this.dispatchEvent(new CustomEvent('notice', { detail: { message } }));
  }

  #changed() {
    this.dispatchEvent(new CustomEvent('change'));
  }

  #refuse(message) {
    if (!this.#noticeShown) {
      this.#noticeShown = true;
      this.#notice(message);
    }
    return Promise.resolve(false);
  }

  #fresh() {
    const project = this.#defaultProject(1);
    this.#wizard.projects = [project];
    this.#wizard.apply(project);
    return project;
  }

  // ---- the auto-save ------------------------------------------------------------------------

  // A save request: answers true once the list is stored, false when refused, not written or
  // failed. Never rejects.
  persist() {
    const passphrase = this.#passphrase;
    if (!passphrase) return this.#refuse(MESSAGES.autosaveLocked);
    if (passphrase.length < AUTOSAVE_MIN_PASSPHRASE) return this.#refuse(MESSAGES.autosaveShortPassphrase);
    // Asked again once the opening has ended, of the list it leaves in memory.
    if (this.#opening) return this.#opening.then(() => this.persist());
    if (this.#unreadableGuard !== null) {
      if (fingerprint(this.#wizard.projects) === this.#unreadableGuard) return Promise.resolve(false);
      return this.#askToReplace().then((agreed) => agreed && this.persist());
    }
    this.#noticeShown = false;
    // The list object itself: changes made to it before the seal writes it out are included.
    this.#pendingOpenings = this.#openings;
    this.#pending = {
      activeId: this.#wizard.activeProjectId,
      projects: this.#wizard.projects,
      updatedAt: this.#now().toISOString(),
    };
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => this.#startSave(), this.#delay);
    return new Promise((resolve) => this.#waiting.push(resolve));
  }

  // Once per failed opening: whether the stored text that could not be opened may be replaced.
  // Declined, every later request is answered false until the next opening or lock.
  #askToReplace() {
    if (this.#replaceAnswer === null) {
      const guard = this.#unreadableGuard;
      this.#replaceAnswer = Promise.resolve(this.#ask(MESSAGES.replaceUnreadable))
        .catch(() => false)
        .then((agreed) => {
          // A lock or another opening meanwhile settled the question otherwise.
          if (this.#unreadableGuard !== guard) return false;
          if (agreed === true) {
            this.#unreadableGuard = null;
            this.#replaceAnswer = null;
            return true;
          }
          this.#notice(MESSAGES.unreadableKept);
          return false;
        });
    }
    return this.#replaceAnswer;
  }

  #startSave() {
    const payload = this.#pending;
    const waiting = this.#waiting;
    this.#timer = 0;
    this.#pending = null;
    this.#waiting = [];
    const passphrase = this.#passphrase;
    const openings = this.#pendingOpenings;
    const job = this.#chain.then(() => this.#write(payload, passphrase, openings)).catch(() => false);
    this.#chain = job;
    job.then((stored) => {
      const answer = stored === AFTER_OPENING ? this.persist() : Promise.resolve(stored);
      answer.then((result) => {
        for (const reply of waiting) reply(result);
      });
    });
  }

  // An opening of the stored list has begun since the save was requested.
  #openedSince(openings) {
    return this.#opening !== null || this.#openings !== openings;
  }

  // The vault still open under the passphrase noted when the timer ended.
  #stillOpenWith(passphrase) {
    return passphrase !== '' && this.#passphrase === passphrase;
  }

  async #write(payload, passphrase, openings) {
    if (!this.#stillOpenWith(passphrase)) return false;
    if (this.#openedSince(openings)) return AFTER_OPENING;
    let text;
    try {
      text = await encryptVault(payload, passphrase, PURPOSE);
    } catch (err) {
      this.#notice(MESSAGES.saveFailed(err?.message));
      return false;
    }
    if (!this.#stillOpenWith(passphrase)) return false;
    if (this.#openedSince(openings)) return AFTER_OPENING;
    try {
      this.#store().setItem(PROJECTS_KEY, text);
    } catch (err) {
      this.#notice(MESSAGES.saveFailed(storageFull(err) ? MESSAGES.storageFull : err?.message));
      return false;
    }
    return true;
  }

  // The vault is being locked or reset: nothing pending is written, every waiting caller hears
  // false, and one fresh default project replaces the list. Stored text stays as it is.
  dropForLock() {
    clearTimeout(this.#timer);
    this.#timer = 0;
    this.#pending = null;
    const waiting = this.#waiting;
    this.#waiting = [];
    for (const answer of waiting) answer(false);
    this.#unreadableGuard = null;
    this.#replaceAnswer = null;
    this.#fresh();
    this.#changed();
  }

  // ---- a change of the vault passphrase -----------------------------------------------------

  // The stored list (or, with none stored, the list in memory) sealed under the new passphrase,
  // without writing anything: { before: the stored text or null, text: the sealed text or null
  // when there is nothing to re-seal }. Fails with the reader's or the envelope's message.
  async sealForNewPassphrase(oldPassphrase, newPassphrase) {
    const before = this.#store().getItem(PROJECTS_KEY);
    const stored = before === null || before === undefined || before === '' ? null : before;
    let content;
    if (stored !== null) {
      // Read as the store itself reads it: a version-1 envelope is opened like a version-2 one,
      // and only a legacy list is taken as it stands.
      const value = JSON.parse(stored);
      const kind = classify(value);
      if (kind === 'other') return { before: stored, text: null };
      content = kind === 'sealed' ? await decryptVault(stored, oldPassphrase, PURPOSE) : value;
      if (!Array.isArray(content?.projects)) return { before: stored, text: null };
    } else if (this.#wizard.projects.length > 0) {
      content = {
        activeId: this.#wizard.activeProjectId,
        projects: this.#wizard.projects,
        updatedAt: this.#now().toISOString(),
      };
    } else {
      return { before: null, text: null };
    }
    return { before: stored, text: await encryptVault(content, newPassphrase, PURPOSE) };
  }

  // Puts a text under the store's key, or removes it for null. A failure reaches the caller.
  writeStored(text) {
    if (text === null) this.#store().removeItem(PROJECTS_KEY);
    else this.#store().setItem(PROJECTS_KEY, text);
  }

  // ---- the stored list ----------------------------------------------------------------------

  // Fills the list from storage, or with one default project. Run at start-up and after the
  // vault is unlocked, created or restored; resolves once any save it requested has answered.
  async load() {
    this.#openings += 1;
    this.#unreadableGuard = null;
    this.#replaceAnswer = null;
    let stored;
    try {
      stored = this.#store().getItem(PROJECTS_KEY);
    } catch (err) {
      this.#notice(MESSAGES.cannotLoad(err?.message));
      if (this.#wizard.projects.length === 0) this.#fresh();
      this.#changed();
      return;
    }
    if (stored === null || stored === undefined || stored === '') {
      if (this.#wizard.projects.length > 0) {
        this.#changed();
        await this.persist();
      } else {
        this.#fresh();
        this.#changed();
      }
      return;
    }
    // Locked: the stored text is neither read further nor changed.
    if (!this.vaultOpen) {
      this.#fresh();
      this.#changed();
      return;
    }
    const opening = this.#openStored(stored);
    this.#opening = opening;
    let opened;
    try {
      opened = await opening;
    } finally {
      if (this.#opening === opening) this.#opening = null;
    }
    if (!opened) {
      this.#fresh();
      this.#unreadableGuard = fingerprint(this.#wizard.projects);
      this.#changed();
      return;
    }
    const list = listedProjects(opened.content, this.#defaultProject);
    if (list.length === 0) list.push(this.#defaultProject(1));
    this.#wizard.projects = list;
    this.#wizard.apply(list.find((p) => p.id === opened.content.activeId) ?? list[0]);
    this.#changed();
    // Anything but a current envelope is sealed anew (refused, with its notice, under a short
    // passphrase; the old text then stays).
    if (opened.resave) await this.persist();
  }

  // { content, resave } of the stored text, or null once the failure has been reported.
  async #openStored(stored) {
    let value;
    try {
      value = JSON.parse(stored);
    } catch (err) {
      this.#notice(MESSAGES.cannotLoad(err?.message));
      return null;
    }
    const kind = classify(value);
    if (kind === 'legacy') return { content: value, resave: true };
    if (kind === 'other') {
      this.#notice(MESSAGES.cannotLoad(MESSAGES.notAProjectList));
      return null;
    }
    try {
      const content = await decryptVault(stored, this.#passphrase, PURPOSE);
      if (!isObject(content)) throw new Error(MESSAGES.notAProjectList);
      return { content, resave: value.v !== 2 };
    } catch (err) {
      this.#notice(MESSAGES.cannotUnlock(err?.message));
      return null;
    }
  }

  // ---- changing the list --------------------------------------------------------------------

  // A new default project at the front, made active.
  create() {
    const project = this.#defaultProject(this.#wizard.projects.length + 1);
    return this.#putFirst(project);
  }

  // A project made elsewhere (a converted file) at the front, made active.
  add(project) {
    return this.#putFirst(project);
  }

  #putFirst(project) {
    this.#wizard.projects.unshift(project);
    this.#wizard.apply(project);
    this.persist();
    this.#changed();
    return project;
  }

  // Removes a project; the list is never left empty. Answers whether the active one went.
  remove(id) {
    const list = this.#wizard.projects;
    const wasActive = id === this.#wizard.activeProjectId;
    for (let i = list.length - 1; i >= 0; i--) if (list[i].id === id) list.splice(i, 1);
    if (list.length === 0) {
      const project = this.#defaultProject(1);
      list.push(project);
      this.#wizard.apply(project);
    } else if (wasActive) {
      this.#wizard.apply(list[0]);
    }
    this.persist();
    this.#changed();
    return wasActive;
  }

  // Makes a listed project active; answers it, or null when none has that id.
  switchTo(id) {
    const project = this.#wizard.projects.find((p) => p.id === id);
    if (!project) return null;
    this.#wizard.apply(project);
    this.persist();
    this.#changed();
    return project;
  }

  // ---- project files ------------------------------------------------------------------------

  // The sealed text of a project file. Fails with the seal's message (a passphrase under 12
  // characters fails after its key derivation).
  async sealProjectFile(project) {
    const passphrase = this.#passphrase;
    if (!passphrase) throw new Error(MESSAGES.fileSaveLocked);
    const file = { format: PROJECT_FILE_FORMAT, version: PROJECT_FILE_VERSION, project };
    return encryptVault(file, passphrase, {
      ...PURPOSE,
      allowLegacyPassphrase: passphrase.length < AUTOSAVE_MIN_PASSPHRASE,
    });
  }

  // A project file was written to `path`: only now does the project remember it.
  markSaved(id, path) {
    const project = this.#wizard.projects.find((p) => p.id === id);
    if (!project) return;
    project.filePath = path;
    project.updatedAt = this.#now().toISOString();
    this.persist();
    this.#changed();
  }

  // Opens the text of a project file (sealed or plain) and lists its project: in place of a
  // listed project with the same id, else first; makes it active and answers it. `path` is the
  // file's path when it was chosen through the host. Fails with the reader's or the envelope's
  // message, or InvalidProjectFileError; the list is then unchanged.
  async openProjectText(text, path = null) {
    const value = JSON.parse(text);
    let content = value;
    if (classify(value) === 'sealed') {
      const passphrase = this.#passphrase;
      if (!passphrase) throw new Error(MESSAGES.fileOpenLocked);
      content = await decryptVault(text, passphrase, PURPOSE);
    }
    const inner = isObject(content) && content.format === PROJECT_FILE_FORMAT ? content.project : undefined;
    const fileProject =
      inner !== undefined && inner !== null && inner !== false && inner !== 0 && inner !== '' ? inner : content;
    if (!isObject(fileProject) || !Array.isArray(fileProject.recipients)) throw new InvalidProjectFileError();

    // Only the host's own open dialog says where a project file lives: a path written inside the
    // file, sealed or not, could name any file the user can write.
    const project = projectFrom(fileProject, this.#defaultProject(this.#wizard.projects.length + 1), {
      filePath: path || null,
      updatedAt: this.#now().toISOString(),
    });
    const list = this.#wizard.projects;
    const at = list.findIndex((p) => p.id === project.id);
    if (at >= 0) list[at] = project;
    else list.unshift(project);
    this.#wizard.apply(project);
    this.persist();
    this.#changed();
    return project;
  }

  // Opens a project file's text and reports the outcome: `opened`, or a notice. Never fails.
  async openFile(text, path = null) {
    try {
      const project = await this.openProjectText(text, path);
      this.dispatchEvent(new CustomEvent('opened', { detail: { project } }));
      return project;
    } catch (err) {
      this.#notice(err instanceof InvalidProjectFileError ? err.message : MESSAGES.cannotOpen(err?.message));
      return null;
    }
  }
}
