// The open-file model: loads, replacements and undo, the revision that tells a stale editor, the
// events the page redraws on, and the per-line lookups.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { OpenFile } from '../../src/model/open-file.js';

const sample = (name) => readFileSync(new URL(`../../src/samples/${name}`, import.meta.url), 'utf8');
const VALID = sample('valid-payroll.ach');
const BROKEN = sample('broken-payroll.ach');

function recorder(file) {
  const seen = [];
  file.addEventListener('change', (event) => seen.push([event.detail.cause, file.name, file.revision, file.undoDepth]));
  return seen;
}

test('load, replace and undo: names with texts, a growing revision, one event each', () => {
  const file = new OpenFile();
  assert.equal(file.loaded, false);
  assert.equal(file.undo(), false, 'nothing to undo before a load');
  const seen = recorder(file);

  file.load('a.ach', VALID);
  file.replace('b.ach', BROKEN);
  file.replace('c.ach', VALID);
  assert.equal(file.undo(), true);
  assert.deepEqual([file.name, file.text], ['b.ach', BROKEN]);
  assert.equal(file.analysis.summary.status, 'fail', 'the analysis follows the text');
  file.load('d.ach', BROKEN);
  assert.equal(file.undo(), false, 'a fresh load drops the history');
  assert.deepEqual(seen, [
    ['load', 'a.ach', 1, 0],
    ['replace', 'b.ach', 2, 1],
    ['replace', 'c.ach', 3, 2],
    ['undo', 'b.ach', 4, 1],
    ['load', 'd.ach', 5, 0],
  ]);
  assert.ok(file.checkedMs >= 1);
});

test('undo keeps the last 25 texts; an empty text is not kept', () => {
  const file = new OpenFile();
  file.load('empty.ach', '');
  file.replace('first.ach', VALID);
  assert.equal(file.undoDepth, 0, 'replacing an empty text keeps nothing to go back to');
  for (let i = 1; i <= 30; i++) file.replace(`change-${i}.ach`, i % 2 ? BROKEN : VALID);
  assert.equal(file.undoDepth, 25);
  while (file.undo());
  assert.equal(file.name, 'change-5.ach', 'the oldest kept is the 25th before the last');
});

test('per-line lookups follow the current text', () => {
  const file = new OpenFile();
  file.load('broken.ach', BROKEN);
  assert.deepEqual(
    file.issuesOn(4).map((i) => i.code),
    ['ROUTING_CHECK_DIGIT'],
  );
  assert.deepEqual(file.issuesOn(3), []);
  assert.deepEqual(
    [1, 2, 3, 8, 9, 12, 14].map((line) => file.secOf(line)),
    ['', 'PPD', 'PPD', 'PPD', 'CCD', 'CCD', ''],
  );
  file.replace('valid.ach', VALID);
  assert.deepEqual(file.issuesOn(4), []);
});

test("a replaced file's engine memory is used again, and its analysis still answers", async () => {
  const { engine } = await import('../../src/core/engine-module.js');
  const { analyzeAch, lineSeverity } = await import('../../src/core/ach.js');
  const facts = (a) => ({
    line4: a.lines[3],
    amounts: a.batches.map((b) => b.entries.map((e) => e.amountCents)),
    severity: [1, 2, 3, 4, 5, 6, 7].map((n) => lineSeverity(a, n)),
    issues: a.issues.map((i) => i.code),
  });
  const expected = facts(analyzeAch(VALID, { today: new Date() }));
  const big = BROKEN.repeat(4000);
  const file = new OpenFile();
  file.load('first.ach', VALID);
  const first = file.analysis; // nothing of it read yet
  // Every later load reuses the memory the one before it held: none of them grows it.
  file.load('big.ach', big);
  file.load('big.ach', big);
  const grown = engine.HEAPU8.buffer.byteLength;
  for (let i = 0; i < 4; i++) file.load('big.ach', big);
  assert.equal(engine.HEAPU8.buffer.byteLength, grown);

  // The first analysis, released long ago, answers from its own text, not from the memory that
  // now holds another.
  assert.deepEqual(facts(first), expected);
  assert.equal(file.analysis.lineCount, big.split('\n').length - (big.endsWith('\n') ? 1 : 0));
});

// The engine's analyze, failing once with err: an abort (the engine is replaced) or an error that
// passes through as it is (the same instance goes on).
async function failNextAnalysis(err) {
  const { engine } = await import('../../src/core/engine-module.js');
  const analyze = engine.analyze;
  engine.analyze = () => {
    engine.analyze = analyze;
    throw err;
  };
}

test('a load, replace or undo whose analysis fails throws and leaves the file as it was', async () => {
  const { ENGINE_FAILED } = await import('../../src/core/engine-module.js');
  const failures = [
    ['the engine aborts', () => new WebAssembly.RuntimeError('unreachable'), ENGINE_FAILED],
    ['an error passes through', () => new Error('out of patience'), 'out of patience'],
  ];
  const actions = [
    ['load', (file) => file.load('next.ach', VALID)],
    ['load of bytes', (file) => file.load('next.ach', new TextEncoder().encode(VALID))],
    ['replace', (file) => file.replace('next.ach', VALID)],
    ['undo', (file) => file.undo()],
  ];
  for (const [failure, makeError, message] of failures) {
    for (const [action, act] of actions) {
      const label = `${action}, ${failure}`;
      const file = new OpenFile();
      file.load('first.ach', VALID);
      const firstSummary = file.analysis.summary;
      file.replace('broken.ach', BROKEN);
      const before = [file.name, file.revision, file.undoDepth, file.checkedMs];
      const seen = recorder(file);
      await failNextAnalysis(makeError());
      assert.throws(() => act(file), { message }, label);
      assert.deepEqual(seen, [], `${label}: no change announced`);
      assert.deepEqual([file.name, file.revision, file.undoDepth, file.checkedMs], before, label);
      // The shown file, released before the failed analysis, answers from its own text.
      assert.equal(file.text, BROKEN, label);
      assert.equal(file.analysis.summary.status, 'fail', label);
      assert.deepEqual(
        file.issuesOn(4).map((i) => i.code),
        ['ROUTING_CHECK_DIGIT'],
        label,
      );
      assert.equal(file.secOf(9), 'CCD', label);
      // Its history is whole: one undo goes back to the first text.
      assert.equal(file.undo(), true, label);
      assert.deepEqual([file.name, file.text, file.undoDepth], ['first.ach', VALID, 0], label);
      assert.deepEqual(file.analysis.summary, firstSummary, label);
    }
  }
});
