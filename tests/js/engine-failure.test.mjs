// Large results and failures inside the engine: a writer refuses a result larger than the
// largest file the program opens with one message, and after any failure every facade function
// keeps working, an analysis made before included.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import * as ach from '../../src/core/ach.js';
import * as tools from '../../src/core/ach-tools.js';
import { layoutForLine } from '../../src/core/layouts.js';
import { engine, ENGINE_FAILED } from '../../src/core/engine-module.js';

const sample = (name) => readFileSync(new URL(`../../src/samples/${name}`, import.meta.url), 'utf8');
const TOO_LARGE = 'The result would be larger than 200 MB, the largest file this program opens. Nothing was changed.';
const NOW = new Date(2026, 10, 27, 9, 15);
const CONFIG = {
  destRouting: '021000021',
  destName: 'Bank',
  originId: '1234567890',
  originName: 'Acme',
  companyName: 'Acme',
  companyId: '1234567890',
  secCode: 'PPD',
  entryDesc: 'Payroll',
  effectiveDate: '2026-12-01',
  balancedOffset: false,
  offsetRouting: '',
  offsetAccount: '',
};
const MAP = { nameCol: 0, routingCol: 1, accountCol: 2, amountCol: 3, typeCol: 4, idCol: 5, addendaCol: 6 };

// One call of every facade function on the samples, each checked against a known answer.
function everyFacadeWorks() {
  const valid = sample('valid-payroll.ach');
  const broken = sample('broken-payroll.ach');
  assert.equal(ach.abaCheckDigit('02100002'), 1);
  assert.equal(ach.isValidRouting('021000021'), true);
  assert.equal(ach.parseYYMMDD('261201').getTime(), Date.UTC(2026, 11, 1));
  assert.equal(ach.formatMoney(123456), '$1,234.56');
  assert.equal(ach.maskAccount('123456789'), '•••••6789');
  assert.equal(ach.splitRecords(valid).lines.length, 20);
  assert.equal(layoutForLine(valid.slice(0, 94), '').length, 13);

  const a = ach.analyzeAch(broken, { today: new Date(2026, 11, 1) });
  assert.equal(a.summary.status, 'fail');
  assert.deepEqual(a.issues.map((i) => i.code).slice(0, 2), ['LINE_LENGTH', 'ROUTING_CHECK_DIGIT']);
  assert.match(ach.issuesToCsv(a), /^Severity,/);
  assert.match(ach.entriesToCsv(a, { maskAccounts: true }), /^Batch,/);
  const groups = ach.issueGroups(a);
  assert.deepEqual(
    groups.map((g) => [g.severity, g.stored, g.counted]),
    [
      ['error', a.summary.errors, a.summary.errors],
      ['warning', a.summary.warnings, a.summary.warnings],
      ['info', a.summary.infos, a.summary.infos],
    ],
  );
  const line = a.issues[0].line;
  assert.deepEqual(
    ach.issuesOnLine(a, line).map((i) => i.code),
    a.issues.filter((i) => i.line === line).map((i) => i.code),
  );
  assert.equal(ach.lineSeverity(a, line), 'error');
  assert.equal(ach.lineSecCode(a, 3), 'PPD');
  assert.deepEqual(tools.repairCheck(a), { changes: true });
  assert.deepEqual(tools.repairCheck(ach.analyzeAch(valid)), { changes: false });

  assert.equal(tools.toAsciiSafe('Jos\u00e9'), 'Jose');
  assert.equal(tools.autoFixAch(broken).fixes.length, 4);
  assert.deepEqual(tools.parseCsv('a,b\n1,2').rows, [['1', '2']]);
  const rows = [['Ann', '021000021', '12345', '10.00', 'credit', '', '']];
  assert.equal(tools.csvToAch(rows, MAP, CONFIG, NOW).entryCount, 1);
  assert.equal(tools.buildPrenoteBatch(rows, CONFIG, NOW).entryCount, 1);
  const entryLine = ach.analyzeAch(valid).batches[0].entries[0].line;
  assert.equal(tools.updateAchEntry(valid, entryLine, { receiverName: 'Zed' }).error, undefined);
  const added = tools.addAchEntry(valid, {
    transactionCode: '22',
    routing: '021000021',
    account: '1',
    amountCents: 100,
    receiverName: 'New',
  });
  assert.equal(added.error, undefined);
  assert.equal(tools.updateAchRawLine(valid, entryLine, [{ start: 55, end: 76, value: 'X' }]).error, undefined);
  assert.notEqual(tools.deleteAchEntry(valid, entryLine).text, valid);
  assert.equal(tools.mergeAchFiles([valid, valid]).batchCount, 4);
  assert.ok(tools.reverseAchFile(valid).flippedCount > 0);
  const xml = tools.achToPain001(ach.analyzeAch(valid), {}, NOW);
  assert.match(xml, /<NbOfTxs>\d+<\/NbOfTxs>/);
  assert.equal(tools.pain001ToAch(xml, NOW).errors.length, 0);
}

test('every writer refuses a result past 200 MiB with one message and keeps the text', () => {
  // "1" on each line grows 48-fold when written as 94-character records.
  const text = '1\n'.repeat(2_184_534);
  const fix = tools.autoFixAch(text);
  assert.deepEqual(fix.errors, [TOO_LARGE]);
  assert.equal(fix.changed, false);
  assert.deepEqual(fix.fixes, []);
  assert.ok(fix.text === text, 'no repaired text: the input comes back');

  const a = ach.analyzeAch(text);
  assert.equal(a.lineCount, 2_184_534);
  assert.deepEqual(tools.repairCheck(a), { changes: false, error: TOO_LARGE });

  for (const r of [
    tools.updateAchRawLine(text, 1, [{ start: 2, end: 2, value: '5' }]),
    tools.updateAchEntry(text, 1, {}),
    tools.deleteAchEntry(text, 1),
    tools.reverseAchFile(text),
  ]) {
    assert.equal(r.error, TOO_LARGE);
    assert.ok(r.text === text);
  }
  const rows = Array.from({ length: 2_184_534 }, () => ['A']);
  const gen = tools.csvToAch(rows, MAP, CONFIG, NOW);
  assert.deepEqual(gen.errors, [TOO_LARGE]);
  assert.equal(gen.text, '');
  const half = `${'1\n5\n'}${'6\n'.repeat(1_092_270)}8\n9\n`;
  assert.deepEqual(tools.mergeAchFiles([half, half]).errors, [TOO_LARGE]);

  everyFacadeWorks();
});

test('after a failure inside the engine, every facade function works and old analyses answer', () => {
  const before = ach.analyzeAch(sample('broken-payroll.ach'), { today: new Date(2026, 11, 1) });
  const firstLine = before.issues[0].line;
  // What an abort looks like from JavaScript (out of memory in the engine, say).
  const failing = engine;
  failing.analyze = () => {
    throw new WebAssembly.RuntimeError('Aborted(OOM)');
  };
  assert.throws(() => ach.analyzeAch(sample('valid-payroll.ach')), { message: ENGINE_FAILED });
  assert.notEqual(engine, failing, 'a new instance took its place');

  // The analysis made before is made again by the new instance on first use: items not yet
  // touched come out as a fresh analysis gives them.
  const fresh = ach.analyzeAch(sample('broken-payroll.ach'), { today: new Date(2026, 11, 1) });
  const last = before.issues.length - 1;
  assert.ok(last > 1);
  assert.deepEqual(before.issues[last], fresh.issues[last]);
  assert.equal(ach.lineSeverity(before, firstLine), 'error');
  assert.ok(before.batches[0].entries[0].raw.receiverName.length > 0);
  everyFacadeWorks();
});
