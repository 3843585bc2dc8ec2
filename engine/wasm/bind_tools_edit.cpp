// Entry edits, merge, reversal and pain.001 for the page. Whole texts go in through a buffer
// that JavaScript fills in engine memory (ASCII as bytes, widened in place); every text that
// comes back is a view of engine memory held by a result handle, decoded by the facade at once,
// after which the facade frees the handle.
#include "ach/edit.hpp"
#include "ach/pain001.hpp"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <memory>

using namespace emscripten;

namespace {

// A text written by JavaScript into engine memory: reserve n units, then either fill them or
// write n ASCII bytes at the start and widen them in place.
class UnitBuffer {
public:
  size_t reserve(size_t n) {
    text_.assign(n, u'\0');
    return reinterpret_cast<size_t>(text_.data());
  }
  void widenAscii(size_t n) {
    if (n > text_.size())
      return;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text_.data());
    // Back to front: unit i takes bytes 2i and 2i+1, which no later step still has to read.
    for (size_t i = n; i-- > 0;)
      text_[i] = bytes[i];
  }
  std::u16string_view view() const { return text_; }

private:
  std::u16string text_;
};

val unitsOf(const std::u16string &s) {
  return val(typed_memory_view(s.size(), reinterpret_cast<const uint16_t *>(s.data())));
}

val textList(const std::vector<std::u16string> &v) {
  val a = val::array();
  for (const auto &s : v)
    a.call<void>("push", s);
  return a;
}

// One result: a text, and what else the operation reports.
class ToolResult {
public:
  val text() const { return unitsOf(text_); }
  // The text as UTF-8 bytes, for a text without unpaired surrogates (the XML document): the
  // page decodes ASCII bytes much faster than UTF-16 units.
  val textUtf8() {
    utf8_ = ach::utf8(text_);
    return val(typed_memory_view(utf8_.size(), reinterpret_cast<const uint8_t *>(utf8_.data())));
  }
  val error() const { return error_ ? val(*error_) : val::undefined(); }
  val errors() const { return textList(errors_); }
  val warnings() const { return textList(warnings_); }
  double count(int which) const { return static_cast<double>(counts_[which]); }

  std::u16string text_;
  std::string utf8_;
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
int64_t wholeNumber(double v) {
  return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15 ? static_cast<int64_t>(v)
                                                                       : 0;
}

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

std::unique_ptr<ToolResult> updateAchEntry(const UnitBuffer &text, double line, const val &patch) {
  return edited(ach::updateAchEntry(text.view(), wholeNumber(line), patchOf(patch)));
}

std::unique_ptr<ToolResult> addAchEntry(const UnitBuffer &text, const val &entry,
                                        double batchIndex) {
  return edited(ach::addAchEntry(text.view(), patchOf(entry), wholeNumber(batchIndex)));
}

std::unique_ptr<ToolResult> updateAchRawLine(const UnitBuffer &text, double line,
                                             const val &patches) {
  std::vector<ach::FieldPatch> list;
  const unsigned n = patches["length"].as<unsigned>();
  list.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    val p = patches[i];
    ach::FieldPatch f;
    f.start = p["start"].as<double>();
    f.end = p["end"].as<double>();
    f.value = p["value"].as<std::u16string>();
    f.padChar = p["padChar"].as<std::u16string>();
    f.alignRight = p["alignRight"].as<bool>();
    list.push_back(std::move(f));
  }
  return edited(ach::updateAchRawLine(text.view(), wholeNumber(line), list));
}

std::unique_ptr<ToolResult> deleteAchEntry(const UnitBuffer &text, double line) {
  return edited(ach::deleteAchEntry(text.view(), wholeNumber(line)));
}

// All texts in one buffer, one after another; ends says where each one ends.
std::unique_ptr<ToolResult> mergeAchFiles(const UnitBuffer &all, const val &ends) {
  std::vector<std::u16string_view> list;
  const std::u16string_view text = all.view();
  const unsigned n = ends["length"].as<unsigned>();
  list.reserve(n);
  size_t from = 0;
  for (unsigned i = 0; i < n; ++i) {
    const double e = ends[i].as<double>();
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

std::unique_ptr<ToolResult> reverseAchFile(const UnitBuffer &text) {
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

std::unique_ptr<ToolResult> pain001ToAch(const UnitBuffer &xml, const val &now) {
  ach::LocalDateTime t{now["year"].as<int>(), now["month"].as<int>(), now["day"].as<int>(),
                       now["hour"].as<int>(), now["minute"].as<int>()};
  ach::Pain001ImportResult r = ach::pain001ToAch(xml.view(), t);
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
std::unique_ptr<ToolResult> achToPain001(const UnitBuffer &records, bool maskAccounts,
                                         const val &fileName, const val &now) {
  ach::Pain001ExportOptions o;
  o.maskAccounts = maskAccounts;
  if (fileName.isString())
    o.fileName = fileName.as<std::u16string>();
  ach::UtcDateTime t{now["year"].as<int>(), now["month"].as<int>(),  now["day"].as<int>(),
                     now["hour"].as<int>(), now["minute"].as<int>(), now["second"].as<int>()};
  auto out = std::make_unique<ToolResult>();
  ach::Pain001ExportCounts counts;
  out->text_ = ach::achToPain001(ach::analyzeAch(std::u16string(records.view())), o, t, &counts);
  out->counts_[0] = counts.transfers;
  out->counts_[1] = counts.debitsLeftOut;
  out->error_ = std::move(counts.error);
  return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(ach_tools_edit) {
  class_<UnitBuffer>("UnitBuffer")
      .constructor<>()
      .function("reserve", &UnitBuffer::reserve)
      .function("widenAscii", &UnitBuffer::widenAscii);
  class_<ToolResult>("ToolResult")
      .function("text", &ToolResult::text)
      .function("textUtf8", &ToolResult::textUtf8)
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
