// The file tools for the page: repair, ASCII folding, CSV reading and ACH generation. Long texts
// go in written by JavaScript straight into engine memory (as bytes when ASCII, widened here)
// and come back as views that the facade decodes at once (as bytes when ASCII, which every text
// the tools write is); rows travel flat (one text of all cells, where each cell and row ends).
#include "ach/autofix.hpp"
#include "ach/fold.hpp"
#include "ach/generator.hpp"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>

using namespace emscripten;

namespace {

val unitsView(const std::u16string &s) {
  return val(typed_memory_view(s.size(), reinterpret_cast<const uint16_t *>(s.data())));
}

val stringList(const std::vector<std::u16string> &v) {
  val a = val::array();
  for (const auto &s : v)
    a.call<void>("push", s);
  return a;
}

// A text JavaScript writes into engine memory: unit by unit, or as n ASCII bytes at the front of
// the buffer, widened here in place from the back so no byte is overwritten before it is read.
struct InText {
  std::u16string text;
  size_t reserve(size_t n) {
    text.assign(n, u'\0');
    return reinterpret_cast<size_t>(text.data());
  }
  void widenAscii(size_t n) {
    if (n > text.size())
      return;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    for (size_t i = n; i-- > 0;)
      text[i] = bytes[i];
  }
};

// The text as bytes when every unit is ASCII (kept in out), else null: the facade decodes bytes
// far faster than units.
val asciiBytes(const std::u16string &s, std::string &out) {
  for (char16_t c : s)
    if (c > 0x7F)
      return val::null();
  out.assign(s.begin(), s.end());
  return val(typed_memory_view(out.size(), reinterpret_cast<const uint8_t *>(out.data())));
}

class AutoFix {
public:
  explicit AutoFix(ach::AutoFixResult r, bool same) : r_(std::move(r)), same_(same) {}
  val text() const { return unitsView(r_.text); }
  val asciiText() { return asciiBytes(r_.text, bytes_); }
  bool sameAsInput() const { return same_; }
  val fixes() const { return stringList(r_.fixes); }
  val errors() const { return stringList(r_.errors); }
  bool changed() const { return r_.changed; }

private:
  ach::AutoFixResult r_;
  bool same_;
  std::string bytes_;
};

std::unique_ptr<AutoFix> autoFixAch(const InText &in) {
  ach::AutoFixResult r = ach::autoFixAch(in.text);
  bool same = r.text == in.text;
  return std::make_unique<AutoFix>(std::move(r), same);
}

// A text handed out as a view (embind's own decoding is per unit and slow on long texts).
class Units {
public:
  explicit Units(std::u16string s) : s_(std::move(s)) {}
  val view() const { return unitsView(s_); }

private:
  std::u16string s_;
};

std::unique_ptr<Units> toAsciiSafe(const InText &in) {
  return std::make_unique<Units>(ach::toAsciiSafe(in.text));
}

// Rows written by JavaScript straight into engine memory: reserve, then fill the three arrays.
class Grid {
public:
  size_t reserveText(size_t n) {
    g_.text.assign(n, u'\0');
    return reinterpret_cast<size_t>(g_.text.data());
  }
  void widenAscii(size_t n) {
    if (n > g_.text.size())
      return;
    const auto *bytes = reinterpret_cast<const unsigned char *>(g_.text.data());
    for (size_t i = n; i-- > 0;)
      g_.text[i] = bytes[i];
  }
  size_t reserveCells(size_t n) {
    g_.cellEnds.assign(n, 0);
    return reinterpret_cast<size_t>(g_.cellEnds.data());
  }
  size_t reserveRows(size_t n) {
    g_.rowEnds.assign(n, 0);
    return reinterpret_cast<size_t>(g_.rowEnds.data());
  }
  // Views for reading a grid back (parseCsv).
  val text() const { return unitsView(g_.text); }
  val asciiText() { return asciiBytes(g_.text, bytes_); }
  val cellEnds() const { return val(typed_memory_view(g_.cellEnds.size(), g_.cellEnds.data())); }
  val rowEnds() const { return val(typed_memory_view(g_.rowEnds.size(), g_.rowEnds.data())); }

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

std::unique_ptr<Grid> parseCsv(const InText &in) {
  auto g = std::make_unique<Grid>();
  g->g_ = ach::parseCsvGrid(in.text);
  return g;
}

class Generated {
public:
  explicit Generated(ach::GeneratorResult r) : r_(std::move(r)) {}
  val text() const { return unitsView(r_.text); }
  val asciiText() { return asciiBytes(r_.text, bytes_); }
  val errors() const { return stringList(r_.errors); }
  double entryCount() const { return static_cast<double>(r_.entryCount); }
  double totalCreditCents() const { return static_cast<double>(r_.totalCreditCents); }
  double totalDebitCents() const { return static_cast<double>(r_.totalDebitCents); }
  std::u16string summaryLabel() const { return r_.summaryLabel; }

private:
  ach::GeneratorResult r_;
  std::string bytes_;
};

// The facade passes every member as a string (balancedOffset as a boolean).
ach::GeneratorConfig configOf(const val &c) {
  ach::GeneratorConfig g;
  auto s = [&](const char *k) { return c[k].as<std::u16string>(); };
  g.destRouting = s("destRouting");
  g.destName = s("destName");
  g.originId = s("originId");
  g.originName = s("originName");
  g.companyName = s("companyName");
  g.companyId = s("companyId");
  g.secCode = s("secCode");
  g.entryDesc = s("entryDesc");
  g.effectiveDate = s("effectiveDate");
  g.balancedOffset = c["balancedOffset"].as<bool>();
  g.offsetRouting = s("offsetRouting");
  g.offsetAccount = s("offsetAccount");
  return g;
}

ach::LocalDateTime nowOf(const val &n) {
  return {n["year"].as<int>(), n["month"].as<int>(), n["day"].as<int>(), n["hour"].as<int>(),
          n["minute"].as<int>()};
}

std::unique_ptr<Generated> csvToAch(Grid &rows, const val &map, const val &cfg, const val &now) {
  clampGrid(rows.g_);
  ach::CsvColumnMap m;
  m.nameCol = map["nameCol"].as<int>();
  m.routingCol = map["routingCol"].as<int>();
  m.accountCol = map["accountCol"].as<int>();
  m.amountCol = map["amountCol"].as<int>();
  m.typeCol = map["typeCol"].as<int>();
  m.idCol = map["idCol"].as<int>();
  m.addendaCol = map["addendaCol"].as<int>();
  return std::make_unique<Generated>(ach::csvToAch(rows.g_, m, configOf(cfg), nowOf(now)));
}

std::unique_ptr<Generated> buildPrenoteBatch(Grid &rows, const val &cfg, const val &now) {
  clampGrid(rows.g_);
  return std::make_unique<Generated>(ach::buildPrenoteBatch(rows.g_, configOf(cfg), nowOf(now)));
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
  class_<InText>("ToolsText")
      .constructor<>()
      .function("reserve", &InText::reserve)
      .function("widenAscii", &InText::widenAscii);
  class_<AutoFix>("AutoFix")
      .function("text", &AutoFix::text)
      .function("asciiText", &AutoFix::asciiText)
      .function("sameAsInput", &AutoFix::sameAsInput)
      .function("fixes", &AutoFix::fixes)
      .function("errors", &AutoFix::errors)
      .function("changed", &AutoFix::changed);
  class_<Units>("Units").function("view", &Units::view);
  class_<Grid>("Grid")
      .constructor<>()
      .function("reserveText", &Grid::reserveText)
      .function("widenAscii", &Grid::widenAscii)
      .function("reserveCells", &Grid::reserveCells)
      .function("reserveRows", &Grid::reserveRows)
      .function("text", &Grid::text)
      .function("asciiText", &Grid::asciiText)
      .function("cellEnds", &Grid::cellEnds)
      .function("rowEnds", &Grid::rowEnds);
  class_<Generated>("Generated")
      .function("text", &Generated::text)
      .function("asciiText", &Generated::asciiText)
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
