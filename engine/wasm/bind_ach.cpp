// The checker for the page. The text goes in once, written by JavaScript straight into a
// buffer the analysis then adopts; what comes back are views of the analysis's compact arrays
// and small objects built on request (one record, one issue), never the whole analysis at once.
#include "ach/analysis.hpp"
#include "ach/autofix.hpp"
#include "ach/csv_export.hpp"
#include "boundary.hpp"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>

using namespace emscripten;
using boundary::TextBuffer;

namespace {

// Widens the engine's UTF-8 table texts through ach::u16 so embind hands them to JavaScript as
// UTF-16 strings; in this file only codeTables uses it, for labels and descriptions.
std::u16string fromU8(std::string_view s) {
  return ach::u16(s);
}

// Builds one plain object per issue, so the page reads fields instead of calling back into wasm;
// line, start, end and field are set only when present and are absent (undefined) otherwise.
val issueObject(const ach::Issue &i) {
  val o = val::object();
  o.set("severity", std::string(ach::severityName(i.severity)));
  o.set("code", std::string(i.code));
  o.set("message", i.message);
  if (i.line)
    o.set("line", *i.line);
  // A set start is taken to mean end and field are set as well: all three are dereferenced
  // together.
  if (i.start) {
    o.set("start", *i.start);
    o.set("end", *i.end);
    o.set("field", std::string(*i.field));
  }
  return o;
}

// Owns the analysis handed over by analyze. The mutable members are scratch storage behind the
// views and texts the const methods return, so each call to record, lineIssues, repairOutcome or
// an export replaces what the previous call left there.
class Analysis {
public:
  // The analysis is moved in, so its text and arrays live as long as this handle.
  explicit Analysis(ach::AchAnalysis a) : a_(std::move(a)) {}

  // Counts and sums pass through boundary::number, while the two line numbers and the truncation
  // flag go to embind as they are; computed is set only when the analysis has file totals, so the
  // page sees it missing otherwise.
  val meta() const {
    val o = val::object();
    o.set("lineEnding", std::string(ach::lineEndingName(a_.lineEnding())));
    o.set("lineCount", boundary::number(a_.lineCount()));
    o.set("paddingLines", boundary::number(a_.paddingLines));
    o.set("fileHeaderLine", a_.fileHeaderLine);
    o.set("fileControlLine", a_.fileControlLine);
    o.set("issueCount", boundary::number(a_.issues.size()));
    o.set("issuesTruncated", a_.issuesTruncated);
    const ach::AchSummary &s = a_.summary;
    val sum = val::object();
    sum.set("status", std::string(s.status));
    sum.set("errors", boundary::number(s.errors));
    sum.set("warnings", boundary::number(s.warnings));
    sum.set("infos", boundary::number(s.infos));
    sum.set("batchCount", boundary::number(s.batchCount));
    sum.set("entryCount", boundary::number(s.entryCount));
    sum.set("addendaCount", boundary::number(s.addendaCount));
    sum.set("creditCount", boundary::number(s.creditCount));
    sum.set("debitCount", boundary::number(s.debitCount));
    sum.set("prenotes", boundary::number(s.prenotes));
    sum.set("totalCreditCents", boundary::number(s.totalCreditCents));
    sum.set("totalDebitCents", boundary::number(s.totalDebitCents));
    sum.set("netCents", boundary::number(s.netCents));
    o.set("summary", sum);
    if (a_.computed) {
      const ach::FileTotals &t = *a_.computed;
      val c = val::object();
      c.set("batchCount", boundary::number(t.batchCount));
      c.set("blockCount", boundary::number(t.blockCount));
      c.set("entryAddendaCount", boundary::number(t.entryAddendaCount));
      c.set("entryHash", boundary::number(t.entryHash));
      c.set("totalDebit", boundary::number(t.totalDebit));
      c.set("totalCredit", boundary::number(t.totalCredit));
      o.set("computed", c);
    }
    return o;
  }

  // Views into wasm memory: valid until the memory grows; the facade re-fetches them then.
  val lineStarts() const { return boundary::flatView(a_.index.starts); }
  val batches() const { return boundary::flatView(a_.batches); }
  val entries() const { return boundary::flatView(a_.entries); }
  val addendaLines() const { return boundary::flatView(a_.addendaLines); }
  // The offset just past line i in UTF-16 units: the line view's distance from the start of
  // a_.text plus its length, e.g. a view beginning at 96 with 94 units gives 190; this relies on
  // index.line returning a view into a_.text itself.
  uint32_t lineEnd(uint32_t i) const {
    std::u16string_view l = a_.index.line(a_.text, i);
    return static_cast<uint32_t>(l.data() - a_.text.data() + l.size());
  }

  val issue(uint32_t k) const { return issueObject(a_.issue(k)); }
  // Where the stored errors, warnings and infos start, and where the infos end.
  val severityBounds() const { return boundary::list(a_.severityBounds()); }
  // Indexes of the stored issues on a line, in the analysis's order: a view valid until the
  // next call.
  val lineIssues(uint32_t lineNo) const {
    // Kept in a member so the view returned next stays backed after this call returns.
    lineIssues_ = a_.issuesOnLine(lineNo);
    return boundary::flatView(lineIssues_);
  }
  std::u16string lineSecCode(uint32_t lineNo) const { return a_.secCodeOfLine(lineNo); }
  // What the repair would do to the analysed text, without handing its result out: 0 nothing,
  // 1 a change, 2 a refusal (its message is the repair's first error).
  int repairOutcome() const {
    // A change takes precedence over errors: when the repair both changes the text and reports
    // errors, the outcome is 1 and repairError_ keeps whatever an earlier call stored.
    ach::RepairCheck r = ach::checkRepair(a_.text);
    if (r.changed)
      return 1;
    // repairError_ is refreshed only here, so repairError() matches this analysis only right after
    // repairOutcome returned 2.
    if (!r.errors.empty()) {
      repairError_ = r.errors.front();
      return 2;
    }
    return 0;
  }
  std::u16string repairError() const { return repairError_; }
  // Gives only the line of stored issue k, without building the object that issue(k) does.
  uint32_t issueLine(uint32_t k) const { return a_.issues[k].line; }

  // The record on a line, normalised to 94 characters, with its layout chosen by the checker
  // (or the one asked for); trimmed spans land in spans().
  std::u16string record(uint32_t lineNo, int layoutId) const {
    // A negative layoutId leaves the choice to the analysis; any other value is cast to a LayoutId
    // and forces that layout.
    ach::Record r = layoutId < 0
                        ? a_.record(lineNo)
                        : a_.record(lineNo, ach::layout(static_cast<ach::LayoutId>(layoutId)));
    // Spans are refilled before returning so spans() describes this record and not an earlier one.
    fillSpans(r);
    return std::u16string(r.view());
  }
  // Returns -1 unless the analysis chose a layout and ach::layoutForLine also finds one for the
  // normalised text.
  int recordLayout(uint32_t lineNo) const {
    ach::Record r = a_.record(lineNo);
    return r.layout && ach::layoutForLine(r.view()) ? static_cast<int>(r.layout->id) : -1;
  }
  val spans() const { return boundary::flatView(spans_); }

  // NaN marks an entry whose amount could not be read, so the page can tell it from a real zero.
  double entryAmount(uint32_t e) const {
    auto v = a_.entryValues(e).amountCents;
    return v ? static_cast<double>(*v) : std::numeric_limits<double>::quiet_NaN();
  }
  int entryLayout(uint32_t e) const { return static_cast<int>(a_.entryLayout(e).id); }
  int addendaLayout(uint32_t i) const { return static_cast<int>(a_.addendaLayout(i).id); }
  val batchEffectiveDate(uint32_t b) const {
    return boundary::civilDateOut(a_.batchEffectiveDate(b));
  }
  // Null when the analysis has no computed totals for batch b.
  val batchComputed(uint32_t b) const {
    auto t = a_.batchComputed(b);
    if (!t)
      return val::null();
    val c = val::object();
    c.set("entryAddendaCount", boundary::number(t->entryAddendaCount));
    c.set("entryHash", boundary::number(t->entryHash));
    c.set("totalDebit", boundary::number(t->totalDebit));
    c.set("totalCredit", boundary::number(t->totalCredit));
    c.set("entryCount", boundary::number(t->entryCount));
    return c;
  }

  // Not bound to JavaScript below; it gives C++ callers the analysis itself.
  const ach::AchAnalysis &analysis() const { return a_; }

  // Exports are handed out as views that JavaScript decodes at once.
  val entriesCsv(bool mask) const {
    // Both exports share out_ and bytes_, so a second export replaces the text behind the first
    // export's view.
    out_ = ach::entriesToCsv(a_, {mask});
    return boundary::textView(out_, bytes_);
  }
  val issuesCsv() const {
    out_ = ach::issuesToCsv(a_);
    return boundary::textView(out_, bytes_);
  }

private:
  // Two offsets per field of the layout, start and end of the trimmed value measured from the
  // start of the record's text; e.g. a field whose trimmed value begins 3 units in and is 5 units
  // long adds 3 and 8. A record without a layout leaves the list empty.
  void fillSpans(const ach::Record &r) const {
    spans_.clear();
    if (!r.layout)
      return;
    for (size_t i = 0; i < r.layout->fields.size(); ++i) {
      std::u16string_view t = r.trimmed(static_cast<int>(i));
      auto from = static_cast<uint32_t>(t.data() - r.text.data());
      spans_.push_back(from);
      spans_.push_back(from + static_cast<uint32_t>(t.size()));
    }
  }
  ach::AchAnalysis a_;
  // Start and end pairs from the last record() call, read back through spans().
  mutable std::vector<uint32_t> spans_;
  mutable std::vector<uint32_t> lineIssues_;
  mutable std::u16string repairError_;
  // The last export's text, with bytes_ passed to boundary::textView alongside it.
  mutable std::u16string out_;
  mutable std::string bytes_;
};

// today: the caller's local date, or null.
std::unique_ptr<Analysis> analyze(TextBuffer &buf, const val &today) {
  // The text is taken from buf and adopted by the analysis; JavaScript owns the returned handle
  // and must delete it to free that memory.
  ach::AnalyzeOptions o;
  o.today = boundary::civilDateIn(today);
  return std::make_unique<Analysis>(ach::analyzeAch(buf.take(), o));
}

// splitRecords: offsets into the caller's text, and the issues of splitting.
val splitRecords(const TextBuffer &buf) {
  // Reads a view of the buffer without taking its text, so the caller's buffer stays usable
  // afterwards.
  const std::u16string_view text = buf.view();
  ach::LineIndex idx = ach::indexLines(text);
  // Both arrays are created on the JavaScript side and filled one element at a time, so unlike the
  // Analysis views they stay valid when wasm memory grows.
  val starts = val::global("Uint32Array").new_(idx.size());
  val ends = val::global("Uint32Array").new_(idx.size());
  for (size_t i = 0; i < idx.size(); ++i) {
    std::u16string_view l = idx.line(text, i);
    auto s = static_cast<uint32_t>(l.data() - text.data());
    starts.set(i, s);
    ends.set(i, s + static_cast<uint32_t>(l.size()));
  }
  val o = val::object();
  o.set("starts", starts);
  o.set("ends", ends);
  o.set("lineEnding", std::string(ach::lineEndingName(idx.ending)));
  o.set("bom", idx.bom);
  o.set("noBreaks", idx.noBreaks);
  return o;
}

val splitIssues(bool bom, bool noBreaks) {
  // The two issues of splitting, rendered by the engine.
  std::u16string probe;
  if (bom)
    probe += u'\uFEFF';
  // Ninety-five units with no line break, one more than the 94 of a normalised record.
  if (noBreaks)
    probe.append(95, u'1');
  val issues = val::array();
  for (const ach::Issue &i : ach::splitRecords(probe).issues)
    issues.call<void>("push", issueObject(i));
  return issues;
}

// The layouts, each at its id's position, with the name the page knows it by.
val layoutTables() {
  // Field start and end are passed exactly as FieldDef holds them, so the page works with the same
  // column positions the engine uses.
  val out = val::array();
  for (const ach::Layout &l : ach::allLayouts()) {
    val fields = val::array();
    for (const ach::FieldDef &f : l.fields) {
      val o = val::object();
      o.set("key", std::string(f.key));
      o.set("label", std::string(f.label));
      o.set("start", f.start);
      o.set("end", f.end);
      o.set("type", std::string(ach::fieldTypeName(f.type)));
      fields.call<void>("push", o);
    }
    val lo = val::object();
    lo.set("name", std::string(l.name));
    lo.set("fields", fields);
    out.set(static_cast<int>(l.id), lo); // at its id: the page names layouts by position
  }
  return out;
}

// Transaction codes go out as objects; service class, SEC and return reason codes go out as [code,
// description] pairs; the two SEC lists go out as plain lists; record names are keyed by the
// record-type characters.
val codeTables() {
  val o = val::object();
  val tx = val::array();
  for (const auto &r : ach::transactionCodes()) {
    val row = val::object();
    row.set("code", std::string(r.code));
    row.set("label", fromU8(r.label));
    row.set("account", std::string(r.account));
    row.set("direction", std::string(ach::directionName(r.direction)));
    row.set("kind", std::string(ach::kindName(r.kind)));
    tx.call<void>("push", row);
  }
  o.set("transactionCodes", tx);
  auto pairs = [](std::span<const ach::CodeDescription> t) {
    val a = val::array();
    for (const auto &r : t) {
      val row = val::array();
      row.call<void>("push", std::string(r.code));
      row.call<void>("push", fromU8(r.description));
      a.call<void>("push", row);
    }
    return a;
  };
  o.set("serviceClassCodes", pairs(ach::serviceClassCodes()));
  o.set("secCodes", pairs(ach::secCodes()));
  o.set("returnReasonCodes", pairs(ach::returnReasonCodes()));
  o.set("singleAddendaSec", boundary::list(ach::singleAddendaSec()));
  o.set("debitOnlySec", boundary::list(ach::debitOnlySec()));
  val recordNames = val::object();
  // Each record-type character is an ASCII digit, so narrowing it to a one-character key loses
  // nothing.
  for (char16_t c : std::u16string_view(u"156789"))
    recordNames.set(std::string(1, static_cast<char>(c)), std::string(ach::recordName(c)));
  o.set("recordNames", recordNames);
  return o;
}

// Returns -1 when the engine finds no layout for the line under the given SEC code.
int layoutForLine(const std::u16string &line, const std::u16string &sec) {
  const ach::Layout *l = ach::layoutForLine(line, sec);
  return l ? static_cast<int>(l->id) : -1;
}

// From here on, thin wrappers that let embind convert JavaScript strings and numbers to the
// engine's types. The only reshaping is parseYYMMDD returning a date object and isIsoDate reducing
// the parse to yes or no.
int abaCheckDigit(const std::u16string &d8) {
  return ach::abaCheckDigit(d8);
}
bool isValidRouting(const std::u16string &r) {
  return ach::isValidRouting(r);
}
val parseYYMMDD(const std::u16string &s) {
  return boundary::civilDateOut(ach::parseYYMMDD(s));
}
std::u16string formatMoney(double cents) {
  return ach::formatMoney(cents);
}
bool isIsoDate(const std::u16string &s) {
  return ach::parseIsoDate(s).has_value();
}
std::u16string defaultEffectiveDate(double epochMs) {
  return ach::defaultEffectiveDate(epochMs);
}
std::u16string maskAccount(const std::u16string &s) {
  return ach::maskAccount(s);
}

} // namespace

// No constructor is bound for Analysis, so JavaScript gets instances only from analyze.
EMSCRIPTEN_BINDINGS(ach_checker) {
  class_<Analysis>("Analysis")
      .function("meta", &Analysis::meta)
      .function("lineStarts", &Analysis::lineStarts)
      .function("lineEnd", &Analysis::lineEnd)
      .function("batches", &Analysis::batches)
      .function("entries", &Analysis::entries)
      .function("addendaLines", &Analysis::addendaLines)
      .function("issue", &Analysis::issue)
      .function("issueLine", &Analysis::issueLine)
      .function("severityBounds", &Analysis::severityBounds)
      .function("lineIssues", &Analysis::lineIssues)
      .function("lineSecCode", &Analysis::lineSecCode)
      .function("repairOutcome", &Analysis::repairOutcome)
      .function("repairError", &Analysis::repairError)
      .function("record", &Analysis::record)
      .function("recordLayout", &Analysis::recordLayout)
      .function("spans", &Analysis::spans)
      .function("entryAmount", &Analysis::entryAmount)
      .function("entryLayout", &Analysis::entryLayout)
      .function("addendaLayout", &Analysis::addendaLayout)
      .function("batchEffectiveDate", &Analysis::batchEffectiveDate)
      .function("batchComputed", &Analysis::batchComputed)
      .function("entriesCsv", &Analysis::entriesCsv)
      .function("issuesCsv", &Analysis::issuesCsv);
  function("analyze", &analyze);
  function("splitRecords", &splitRecords);
  function("splitIssues", &splitIssues);
  function("layoutTables", &layoutTables);
  function("codeTables", &codeTables);
  function("layoutForLine", &layoutForLine);
  function("abaCheckDigit", &abaCheckDigit);
  function("isValidRouting", &isValidRouting);
  function("parseYYMMDD", &parseYYMMDD);
  function("formatMoney", &formatMoney);
  function("isIsoDate", &isIsoDate);
  function("defaultEffectiveDate", &defaultEffectiveDate);
  function("maskAccount", &maskAccount);
}
