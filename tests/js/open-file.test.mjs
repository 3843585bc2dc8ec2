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
