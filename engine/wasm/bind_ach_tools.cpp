// The file tools for the page: repair, ASCII folding, CSV reading and ACH generation. Texts
// cross through the boundary's buffer and views; rows travel flat (one text of all cells, where
// each cell and row ends).
#include "ach/autofix.hpp"
#include "ach/fold.hpp"
#include "ach/generator.hpp"
#include "boundary.hpp"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>

using namespace emscripten;

namespace {

using boundary::TextBuffer;

class AutoFix {
public:
  explicit AutoFix(ach::AutoFixResult r, bool same) : r_(std::move(r)), same_(same) {}
  val text() { return boundary::textView(r_.text, bytes_); }
  bool sameAsInput() const { return same_; }
  val fixes() const { return boundary::list(r_.fixes); }
  val errors() const { return boundary::list(r_.errors); }
  bool changed() const { return r_.changed; }

private:
  ach::AutoFixResult r_;
  bool same_;
  std::string bytes_;
};

std::unique_ptr<AutoFix> autoFixAch(const TextBuffer &in) {
  ach::AutoFixResult r = ach::autoFixAch(in.view());
  bool same = r.text == in.view();
  return std::make_unique<AutoFix>(std::move(r), same);
}

// A text handed out as a view (embind's own decoding is per unit and slow on long texts).
class Units {
public:
  explicit Units(std::u16string s) : s_(std::move(s)) {}
  val view() { return boundary::textView(s_, bytes_); }

private:
  std::u16string s_;
  std::string bytes_;
};

std::unique_ptr<Units> toAsciiSafe(const TextBuffer &in) {
  return std::make_unique<Units>(ach::toAsciiSafe(in.view()));
}

// Rows written by JavaScript into engine memory: the text of every cell from a TextBuffer, then
// where each cell and row ends into the two arrays reserved here.
class Grid {
public:
  void adoptText(TextBuffer &text) { g_.text = text.take(); }
  size_t reserveCells(size_t n) {
    g_.cellEnds.assign(n, 0);
    return reinterpret_cast<size_t>(g_.cellEnds.data());
  }
  size_t reserveRows(size_t n) {
    g_.rowEnds.assign(n, 0);
    return reinterpret_cast<size_t>(g_.rowEnds.data());
  }
  // Views for reading a grid back (parseCsv).
  val text() { return boundary::textView(g_.text, bytes_); }
  val cellEnds() const { return boundary::flatView(g_.cellEnds); }
  val rowEnds() const { return boundary::flatView(g_.rowEnds); }

  ach::CellGrid g_;
  std::string bytes_;
};

// Well-formed offsets whatever JavaScript wrote: ends ascending and within bounds.
void clampGrid(ach::CellGrid &g) {
  uint32_t prev = 0;
  for (uint32_t &e : g.cellEnds)
    prev = e = std::min<uint32_t>(std::max(e, prev), g.text.size());
  prev = 0;
  for (uint32_t &e : g.rowEnds)
    prev = e = std::min<uint32_t>(std::max(e, prev), static_cast<uint32_t>(g.cellEnds.size()));
}

std::unique_ptr<Grid> parseCsv(const TextBuffer &in) {
  auto g = std::make_unique<Grid>();
  g->g_ = ach::parseCsvGrid(in.view());
  return g;
}

class Generated {
public:
  explicit Generated(ach::GeneratorResult r) : r_(std::move(r)) {}
  val text() { return boundary::textView(r_.text, bytes_); }
  val errors() const { return boundary::list(r_.errors); }
  double entryCount() const { return boundary::number(r_.entryCount); }
  double totalCreditCents() const { return boundary::number(r_.totalCreditCents); }
  double totalDebitCents() const { return boundary::number(r_.totalDebitCents); }
  std::u16string summaryLabel() const { return r_.summaryLabel; }

private:
  ach::GeneratorResult r_;
  std::string bytes_;
};

std::unique_ptr<Generated> csvToAch(Grid &rows, const ach::CsvColumnMap &map,
                                    const ach::GeneratorConfig &cfg,
                                    const ach::LocalDateTime &now) {
  clampGrid(rows.g_);
  return std::make_unique<Generated>(ach::csvToAch(rows.g_, map, cfg, now));
}

std::unique_ptr<Generated> buildPrenoteBatch(Grid &rows, const ach::GeneratorConfig &cfg,
                                             const ach::LocalDateTime &now) {
  clampGrid(rows.g_);
  return std::make_unique<Generated>(ach::buildPrenoteBatch(rows.g_, cfg, now));
}

val bankPresets() {
  val a = val::array();
  for (const ach::BankPreset &p : ach::bankPresets()) {
    val o = val::object();
    o.set("key", std::string(p.key));
    o.set("label", std::string(p.label));
    o.set("destRouting", std::string(p.destRouting));
    o.set("destName", std::string(p.destName));
    o.set("balancedOffset", p.balancedOffset);
    a.call<void>("push", o);
  }
  return a;
}

// Short texts typed or read from a cell: embind's own string crossing is fine for these.
val parseValidDollarInput(const std::u16string &raw) {
  std::optional<std::u16string> v = ach::parseValidDollarInput(raw);
  return v ? val(*v) : val::null();
}

// The transaction code the generator writes for a type text (22 for empty text), or null.
val resolveTxCode(const std::u16string &raw) {
  std::optional<std::string_view> c = ach::resolveTxCode(raw, "22");
  return c ? val(std::string(*c)) : val::null();
}

std::string sampleCsv() {
  return std::string(ach::SAMPLE_CSV);
}

} // namespace

EMSCRIPTEN_BINDINGS(ach_tools) {
  class_<AutoFix>("AutoFix")
      .function("text", &AutoFix::text)
      .function("sameAsInput", &AutoFix::sameAsInput)
      .function("fixes", &AutoFix::fixes)
      .function("errors", &AutoFix::errors)
      .function("changed", &AutoFix::changed);
  class_<Units>("Units").function("view", &Units::view);
  class_<Grid>("Grid")
      .constructor<>()
      .function("adoptText", &Grid::adoptText)
      .function("reserveCells", &Grid::reserveCells)
      .function("reserveRows", &Grid::reserveRows)
      .function("text", &Grid::text)
      .function("cellEnds", &Grid::cellEnds)
      .function("rowEnds", &Grid::rowEnds);
  class_<Generated>("Generated")
      .function("text", &Generated::text)
      .function("errors", &Generated::errors)
      .function("entryCount", &Generated::entryCount)
      .function("totalCreditCents", &Generated::totalCreditCents)
      .function("totalDebitCents", &Generated::totalDebitCents)
      .function("summaryLabel", &Generated::summaryLabel);
  function("autoFixAch", &autoFixAch);
  function("toAsciiSafe", &toAsciiSafe);
  function("parseCsv", &parseCsv);
  function("csvToAch", &csvToAch);
  function("buildPrenoteBatch", &buildPrenoteBatch);
  function("bankPresets", &bankPresets);
  function("sampleCsv", &sampleCsv);
  function("parseValidDollarInput", &parseValidDollarInput);
  function("resolveTxCode", &resolveTxCode);
}
