// Reports what the host's policy and serving allowed, for the end-to-end test to read.
import { moduleLoaded } from './modules/probe.js';

async function streamWasm() {
  const { instance } = await WebAssembly.instantiateStreaming(fetch('probe.wasm'));
  return instance.exports.add(2, 3);
}

async function loadEngine() {
  const found = await fetch('core/engine.js');
  const text = await found.text();
  // A request for a missing file gets the start page; then there is no engine in this build.
  if (text.startsWith('<!doctype html>')) return 'absent';
  const factory = (await import('./core/engine.js')).default;
  const engine = await factory();
  return typeof engine === 'object' && engine !== null ? 'loaded' : 'not an object';
}

function evalRuns() {
  try {
    return (0, eval)('1 + 1') === 2;
  } catch {
    return false;
  }
}

const settle = (promise) =>
  promise.then(
    (value) => value,
    (error) => `failed: ${error}`,
  );

window.probeReport = (async () => ({
  module: moduleLoaded,
  inlineScriptRan: window.inlineScriptRan === true,
  evalRan: evalRuns(),
  wasm: await settle(streamWasm()),
  engine: await settle(loadEngine()),
  bridge: typeof window.hostBridge,
  size: [window.innerWidth, window.innerHeight],
  secure: window.isSecureContext,
  origin: window.location.origin,
}))();
window.probeReport.then((report) => {
  document.getElementById('status').textContent = JSON.stringify(report);
});

// Tells a test that watches from outside (it cannot read the page) how far the page has come:
// a file in the program's current folder.
const tell = (name) => window.hostBridge?.invoke('save_text_file', { path: name, contents: name });

// Stands in for the page's guard of unsaved work.
window.addEventListener('beforeunload', (event) => {
  if (window.unsavedWork) {
    event.preventDefault();
    event.returnValue = '';
    tell('probe-asked.txt');
  }
});
// A press makes unsaved work, and then keeps the page busy for 3 s, as checking a large file
// does: a close that arrives meanwhile must wait for the page's answer.
document.addEventListener('mousedown', () => {
  window.unsavedWork = true;
  tell('probe-guarding.txt');
  setTimeout(() => {
    const end = Date.now() + 3000;
    while (Date.now() < end);
  }, 0);
});

tell('probe-ready.txt');
