// The File Inspector's state and the page's other module-level values, shared by every section.

export const ROW_H = 22;
export const MAX_ENTRY_ROWS = 250;
export const MAX_UNDO = 25;
export const MAX_FILE_BYTES = 209715200;

// The bridge the desktop host puts into the page before any script runs; absent in a browser.
export const hostBridge = globalThis.hostBridge ?? null;

export const state = {
  fileName: '',
  rawText: '',
  undoStack: [],
  result: null,
  mask: true,
  selectedLine: 0,
  highlight: null,
  lineIssues: new Map(),
  lineSec: [],
  search: '',
};

// Drawing bookkeeping: the entries table is stale until drawn for the current file.
export const view = {
  entriesDirty: false,
  searchTimer: null,
  toastTimer: null,
  dragDepth: 0,
};
