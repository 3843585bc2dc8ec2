// The page's one module: starts the page, or says why it cannot (the engine failed to load).
function showStartFailure(err) {
  console.error(err);
  const box = document.createElement('div');
  box.className = 'boot-error';
  box.setAttribute('role', 'alert');
  box.textContent = `ACH Quorvelle could not start: ${err instanceof Error ? err.message : String(err)}`;
  document.body.append(box);
}

let start = null;
try {
  ({ start } = await import('./app/start.js'));
  // Sections that put their functions on the shared hooks when they load.
  await Promise.all([import('./app/rawview.js'), import('./app/entry-editor.js'), import('./app/utilities.js')]);
} catch (err) {
  showStartFailure(err);
}
if (start) {
  try {
    await start();
  } catch (err) {
    showStartFailure(err);
  }
}
