// The checker for the page: splitRecords, analyzeAch and the value helpers, backed by the
// WebAssembly engine. The analysis keeps compact arrays inside the engine; records, entries and
// issues become objects when first touched.
import {
  engine,
  engineGeneration,
  guarded,
  lazyList,
  textIn,
  withText,
  textOut,
  bytesBuffer,
  fileText,
  take,
  asText,
  civilDate,
  dateOf,
  BATCH_RECORD,
  ENTRY_RECORD,
  LAYOUT_ID,
  ANALYSIS,
} from './engine-module.js';
import { LAYOUTS } from './layouts.js';

// The text an analysis was made from.
export { sourceText } from './engine-module.js';
import { TRANSACTION_CODES } from './codes.js';

const num = (v) => (typeof v === 'number' ? v : NaN);

export const abaCheckDigit = guarded((d8) => engine.abaCheckDigit(asText(d8)));
export const isValidRouting = guarded((r9) => typeof r9 === 'string' && engine.isValidRouting(r9));
export const parseYYMMDD = guarded((yymmdd) =>
  typeof yymmdd === 'string' ? dateOf(engine.parseYYMMDD(yymmdd)) : null,
);
export const formatMoney = guarded((cents) => engine.formatMoney(num(cents)));
// A real calendar date written YYYY-MM-DD, as a date field holds one.
export const isIsoDate = guarded((text) => typeof text === 'string' && engine.isIsoDate(text));
// The UTC date 24 hours after a moment (milliseconds; now when not given), YYYY-MM-DD.
export const defaultEffectiveDate = guarded((nowMs = Date.now()) =>
  engine.defaultEffectiveDate(Number.isFinite(nowMs) ? nowMs : Date.now()),
);
export const maskAccount = guarded((s) => engine.maskAccount(asText(s)));

export const splitRecords = guarded((text) => {
  text = asText(text);
  const r = withText(text, (b) => engine.splitRecords(b));
  const lines = [];
  for (let i = 0; i < r.starts.length; i++) lines.push(text.slice(r.starts[i], r.ends[i]));
  return { lines, lineEnding: r.lineEnding, issues: engine.splitIssues(r.bom, r.noBreaks) };
});

// Engine handles are freed when nothing of their analysis is reachable any more; a handle of an
// instance since replaced is left to go with that instance.
const handles = new FinalizationRegistry(({ h, generation }) => {
  if (generation === engineGeneration()) h.delete();
});

function analyzeIn(buf, today) {
  return take(buf, (b) => engine.analyze(b, today));
}

// Holds an analysis's handle for every object made from it. After the engine was replaced the
// text is analysed again by the new instance on first use, so a file already shown keeps working.
// A text had as a file's ASCII bytes is decoded only when something first asks for it.
function analysisOwner(handle, source, today) {
  let h = handle;
  let generation = engineGeneration();
  let released = false;
  let text = typeof source === 'string' ? source : null;
  let bytes = text === null ? source : null;
  const owner = {
    get text() {
      if (text === null) {
        text = fileText(bytes);
        bytes = null;
      }
      return text;
    },
    // Units start..end of the text; from ASCII bytes, those bytes alone are decoded.
    slice(start, end) {
      return text === null ? fileText(bytes.subarray(start, end)) : text.slice(start, end);
    },
    get h() {
      if (released || generation !== engineGeneration()) {
        h = analyzeIn(textIn(owner.text), today);
        generation = engineGeneration();
        released = false;
        handles.register(owner, { h, generation }, owner);
      }
      return h;
    },
    // Frees the engine's memory of this analysis now; a later use analyses the text again.
    release() {
      if (released) return;
      handles.unregister(owner);
      if (generation === engineGeneration()) h.delete();
      released = true;
    },
  };
  handles.register(owner, { h, generation }, owner);
  return owner;
}

// Frees an analysis's engine memory at once, instead of when the analysis is no longer
// reachable: a replaced file's analysis would otherwise hold hundreds of megabytes of engine
// memory until the collector runs. Anything still holding the analysis keeps working; its next
// question to the engine analyses the text again.
export const releaseAnalysis = guarded((analysis) => {
  const owner = analysis && analysis[OWNER];
  if (owner) owner.release();
});

export const analyzeAch = guarded((text, options = {}) => {
  text = asText(text);
  const today = civilDate(options && options.today);
  return buildAnalysis(analysisOwner(analyzeIn(textIn(text), today), text, today));
});

// The same for a file's bytes (UTF-8, a leading byte-order mark dropped, as File.text() reads
// them): an ASCII file goes to the engine as it is, without becoming a string first.
export const analyzeAchBytes = guarded((bytes, options = {}) => {
  const buf = bytesBuffer(bytes);
  if (!buf) return analyzeAch(fileText(bytes), options);
  const today = civilDate(options && options.today);
  return buildAnalysis(analysisOwner(analyzeIn(buf, today), bytes, today));
});

function buildAnalysis(owner) {
  // Every closure below reaches the engine through owner, which keeps the handle alive for as
  // long as any list or object of this analysis is reachable.
  const meta = owner.h.meta();
  // Views into engine memory go stale when it grows, or when the analysis was released and
  // made again; fetch them again then.
  const view = (get) => {
    let v = get();
    let madeBy = owner.h;
    return () => {
      const h = owner.h;
      if (v.buffer === engine.HEAPU16.buffer && madeBy === h) return v;
      madeBy = h;
      return (v = get());
    };
  };
  const starts = view(() => owner.h.lineStarts());
  const batchRecs = view(() => owner.h.batches());
  const entryRecs = view(() => owner.h.entries());
  const addendaLines = view(() => owner.h.addendaLines());

  const parse = (lineNo, layoutIndex, withLine = true) => {
    const rec = owner.h.record(lineNo, layoutIndex);
    const spans = owner.h.spans();
    const fields = LAYOUTS[layoutIndex];
    const out = withLine ? { line: lineNo } : {};
    const raw = {};
    for (let i = 0; i < fields.length; i++) {
      const f = fields[i];
      raw[f.key] = rec.slice(f.start - 1, f.end);
      out[f.key] = rec.slice(spans[2 * i], spans[2 * i + 1]);
    }
    out.raw = raw;
    return out;
  };

  // Members of the compact batch and entry records.
  const batchAt = (b, member) => batchRecs()[BATCH_RECORD.stride * b + BATCH_RECORD[member]];
  const entryAt = (e, member) => entryRecs()[ENTRY_RECORD.stride * e + ENTRY_RECORD[member]];

  const entryCount = entryRecs().length / ENTRY_RECORD.stride;
  const addendaTotal = addendaLines().length;
  const addendaEnd = (e) => (e + 1 < entryCount ? entryAt(e + 1, 'firstAddenda') : addendaTotal);

  const makeEntry = (e) => {
    const entry = parse(entryAt(e, 'line'), owner.h.entryLayout(e));
    const first = entryAt(e, 'firstAddenda');
    entry.addenda = lazyList(addendaEnd(e) - first, (k) =>
      parse(addendaLines()[first + k], owner.h.addendaLayout(first + k)),
    );
    entry.tx = TRANSACTION_CODES[entry.raw.transactionCode] ?? null;
    entry.routing = entry.raw.rdfiId + entry.raw.checkDigit;
    entry.amountCents = owner.h.entryAmount(e);
    hold(entry, owner);
    return entry;
  };

  const batchCount = batchRecs().length / BATCH_RECORD.stride;
  const makeBatch = (b) => {
    const line = batchAt(b, 'headerLine');
    const firstEntry = batchAt(b, 'firstEntry');
    const controlLine = batchAt(b, 'controlLine');
    const end = b + 1 < batchCount ? batchAt(b + 1, 'firstEntry') : entryCount;
    const batch = {
      line,
      header: parse(line, LAYOUT_ID.BATCH_HEADER, false),
      entries: lazyList(end - firstEntry, (k) => makeEntry(firstEntry + k)),
      control: controlLine ? parse(controlLine, LAYOUT_ID.BATCH_CONTROL) : null,
    };
    const eff = dateOf(owner.h.batchEffectiveDate(b));
    if (eff) batch.effectiveDate = eff;
    // The batch's own totals take a pass over its entries: worked out on first reading, and
    // present only on a batch that has a control record.
    if (controlLine) {
      Object.defineProperty(batch, 'computed', {
        get() {
          const value = owner.h.batchComputed(b);
          Object.defineProperty(batch, 'computed', { value, writable: true, enumerable: true, configurable: true });
          return value;
        },
        enumerable: true,
        configurable: true,
      });
    }
    hold(batch, owner);
    return batch;
  };

  const analysis = {
    lineEnding: meta.lineEnding,
    lines: lazyList(meta.lineCount, (i) => owner.slice(starts()[i], owner.h.lineEnd(i))),
    lineCount: meta.lineCount,
    fileHeader: meta.fileHeaderLine ? parse(meta.fileHeaderLine, LAYOUT_ID.FILE_HEADER) : null,
    batches: lazyList(batchCount, makeBatch),
    fileControl: meta.fileControlLine ? parse(meta.fileControlLine, LAYOUT_ID.FILE_CONTROL) : null,
    paddingLines: meta.paddingLines,
    issues: lazyList(meta.issueCount, (k) => owner.h.issue(k)),
  };
  if (meta.computed) analysis.computed = meta.computed;
  analysis.summary = meta.summary;
  hold(analysis, owner);
  return analysis;
}

export const entriesToCsv = guarded((analysis, options = {}) =>
  textOut(handleOf(analysis).entriesCsv(Boolean(options && options.maskAccounts))),
);

export const issuesToCsv = guarded((analysis) => textOut(handleOf(analysis).issuesCsv()));

// Lookups for the rows being drawn, answered by the engine without walking every issue.
const SEVERITIES = ['error', 'warning', 'info'];

// The stored issues grouped by severity, in the analysis's order: for each group its severity,
// the index of its first issue in analysis.issues, how many are stored and how many the
// analysis counted (more than stored when the analysis kept only the first findings).
export const issueGroups = guarded((analysis) => {
  const bounds = handleOf(analysis).severityBounds();
  const { errors, warnings, infos } = analysis.summary;
  const counted = [errors, warnings, infos];
  return SEVERITIES.map((severity, i) => ({
    severity,
    first: bounds[i],
    stored: bounds[i + 1] - bounds[i],
    counted: counted[i],
  }));
});

// The issues stored for a line (1-based), in the analysis's order; empty for none.
export const issuesOnLine = guarded((analysis, line) => {
  if (!Number.isInteger(line) || line < 1) return [];
  // Copied: making an issue may grow engine memory, which detaches a view.
  const indexes = handleOf(analysis).lineIssues(line).slice();
  const out = new Array(indexes.length);
  for (let i = 0; i < indexes.length; i++) out[i] = analysis.issues[indexes[i]];
  return out;
});

// The worst severity stored for a line ('error', 'warning' or 'info'), or '' for none, without
// making any issue object.
export const lineSeverity = guarded((analysis, line) => {
  if (!Number.isInteger(line) || line < 1) return '';
  const h = handleOf(analysis);
  const indexes = h.lineIssues(line);
  if (indexes.length === 0) return '';
  const first = indexes[0]; // the worst: issues are sorted by severity
  const bounds = h.severityBounds();
  return first < bounds[1] ? 'error' : first < bounds[2] ? 'warning' : 'info';
});

// The trimmed SEC code of the batch a line belongs to, or '' outside every batch.
export const lineSecCode = guarded((analysis, line) =>
  Number.isInteger(line) && line >= 1 ? handleOf(analysis).lineSecCode(line) : '',
);

function handleOf(analysis) {
  const owner = analysis && analysis[OWNER];
  if (!owner) throw new TypeError('not an analysis from analyzeAch');
  return owner.h;
}

// Keeps the engine handle alive as long as any object of the analysis is.
const OWNER = ANALYSIS;
const hold = (obj, owner) => Object.defineProperty(obj, OWNER, { value: owner });
