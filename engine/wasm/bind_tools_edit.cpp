// Entry edits, merge, reversal and pain.001 for the page. Whole texts go in through the
// boundary's buffer; every text that comes back is a view of engine memory held by a result
// handle, decoded by the facade at once, after which the facade frees the handle.
#include "ach/edit.hpp"
#include "ach/pain001.hpp"
#include "boundary.hpp"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>

using namespace emscripten;

namespace {

using boundary::TextBuffer;
using boundary::wholeNumber;

// One result: a text, and what else the operation reports.
class ToolResult {
public:
  val text() { return boundary::textView(text_, bytes_); }
  val error() const { return error_ ? val(*error_) : val::undefined(); }
  val errors() const { return boundary::list(errors_); }
  val warnings() const { return boundary::list(warnings_); }
  double count(int which) const { return boundary::number(counts_[which]); }

  std::u16string text_;
  std::string bytes_;
  std::optional<std::u16string> error_;
  std::vector<std::u16string> errors_, warnings_;
  int64_t counts_[2] = {0, 0};
};

std::unique_ptr<ToolResult> edited(ach::EditResult r) {
  auto out = std::make_unique<ToolResult>();
  out->text_ = std::move(r.text);
  out->error_ = std::move(r.error);
  return out;
}

// The facade hands over numbers as numbers and texts as strings; a line or batch number that is
// not a whole number arrives as 0 and so names no record.
ach::EntryPatch patchOf(const val &p) {
  ach::EntryPatch e;
  auto text = [&](const char *k, std::optional<std::u16string> &dst) {
    val v = p[k];
    if (v.isString())
      dst = v.as<std::u16string>();
  };
  text("transactionCode", e.transactionCode);
  text("routing", e.routing);
  text("account", e.account);
  text("receiverName", e.receiverName);
  text("identificationNumber", e.identificationNumber);
  val amount = p["amountCents"];
  if (amount.isNumber())
    e.amountCents = amount.as<double>();
  return e;
}

std::unique_ptr<ToolResult> updateAchEntry(const TextBuffer &text, double line, const val &patch) {
  return edited(ach::updateAchEntry(text.view(), wholeNumber(line), patchOf(patch)));
}

std::unique_ptr<ToolResult> addAchEntry(const TextBuffer &text, const val &entry,
                                        double batchIndex) {
  return edited(ach::addAchEntry(text.view(), patchOf(entry), wholeNumber(batchIndex)));
}

std::unique_ptr<ToolResult> updateAchRawLine(const TextBuffer &text, double line,
                                             const val &patches) {
  return edited(ach::updateAchRawLine(text.view(), wholeNumber(line),
                                      boundary::listIn<ach::FieldPatch>(patches)));
}

std::unique_ptr<ToolResult> deleteAchEntry(const TextBuffer &text, double line) {
  return edited(ach::deleteAchEntry(text.view(), wholeNumber(line)));
}

// All texts in one buffer, one after another; ends says where each one ends.
std::unique_ptr<ToolResult> mergeAchFiles(const TextBuffer &all, const val &ends) {
  std::vector<std::u16string_view> list;
  const std::u16string_view text = all.view();
  const std::vector<double> endList = boundary::listIn<double>(ends);
  list.reserve(endList.size());
  size_t from = 0;
  for (const double e : endList) {
    size_t end = from;
    if (e > static_cast<double>(from)) // NaN and anything before `from` leave an empty text
      end = e >= static_cast<double>(text.size()) ? text.size() : static_cast<size_t>(e);
    list.push_back(text.substr(from, end - from));
    from = end;
  }
  ach::MergeResult m = ach::mergeAchFiles(list);
  auto out = std::make_unique<ToolResult>();
  out->text_ = std::move(m.text);
  out->errors_ = std::move(m.errors);
  out->counts_[0] = m.batchCount;
  return out;
}

std::unique_ptr<ToolResult> reverseAchFile(const TextBuffer &text) {
  ach::ReversalResult r = ach::reverseAchFile(text.view());
  auto out = std::make_unique<ToolResult>();
  out->text_ = std::move(r.text);
  out->error_ = std::move(r.error);
  out->counts_[0] = r.flippedCount;
  return out;
}

val reversalTxMap() {
  val o = val::object();
  for (const ach::ReversalPair &p : ach::reversalTxMap())
    o.set(std::u16string(p.code), std::u16string(p.reversing));
  return o;
}

std::unique_ptr<ToolResult> pain001ToAch(const TextBuffer &xml, const ach::LocalDateTime &now) {
  ach::Pain001ImportResult r = ach::pain001ToAch(xml.view(), now);
  auto out = std::make_unique<ToolResult>();
  out->text_ = std::move(r.text);
  out->errors_ = std::move(r.errors);
  out->warnings_ = std::move(r.warnings);
  out->counts_[0] = r.meta.batches;
  out->counts_[1] = r.meta.entries;
  return out;
}

// The analysis is rebuilt here from the records the page's analysis holds: the export reads
// fields only, and records give the same fields whatever line breaks joined them.
std::unique_ptr<ToolResult> achToPain001(const TextBuffer &records, bool maskAccounts,
                                         const val &fileName, const ach::UtcDateTime &now) {
  ach::Pain001ExportOptions o;
  o.maskAccounts = maskAccounts;
  if (fileName.isString())
    o.fileName = fileName.as<std::u16string>();
  auto out = std::make_unique<ToolResult>();
  ach::Pain001ExportCounts counts;
  out->text_ = ach::achToPain001(ach::analyzeAch(std::u16string(records.view())), o, now, &counts);
  out->counts_[0] = counts.transfers;
  out->counts_[1] = counts.debitsLeftOut;
  out->error_ = std::move(counts.error);
  return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(ach_tools_edit) {
  class_<ToolResult>("ToolResult")
      .function("text", &ToolResult::text)
      .function("error", &ToolResult::error)
      .function("errors", &ToolResult::errors)
      .function("warnings", &ToolResult::warnings)
      .function("count", &ToolResult::count);
  function("updateAchEntry", &updateAchEntry);
  function("addAchEntry", &addAchEntry);
  function("updateAchRawLine", &updateAchRawLine);
  function("deleteAchEntry", &deleteAchEntry);
  function("mergeAchFiles", &mergeAchFiles);
  function("reverseAchFile", &reverseAchFile);
  function("reversalTxMap", &reversalTxMap);
  function("pain001ToAch", &pain001ToAch);
  function("achToPain001", &achToPain001);
}
