// The file tools module, loaded on its own so that the page still opens and checks files
// when it cannot be loaded: the features that need it (auto-fix, pain.001 import) stay off.
let loaded = null;
try {
  loaded = await import('../core/ach-tools.js');
} catch (err) {
  console.warn('File tools unavailable:', err);
}

export const tools = loaded;
