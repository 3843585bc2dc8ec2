// parseCsv on any text: no crash; no blank row and no untrimmed cell comes out, the flat grid and
// the table agree, and writing the table back with every cell quoted reads back the same table.
#include "ach/csv.hpp"
#include "ach/values.hpp"
#include "fuzz_text.hpp"

#include <cstdlib>

namespace {

std::u16string quotedCsv(const ach::CsvTable &t) {
  std::u16string out;
  auto row = [&](const std::vector<std::u16string> &cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i)
        out += u',';
      out += u'"';
      for (char16_t c : cells[i]) {
        if (c == u'"')
          out += u'"';
        out += c;
      }
      out += u'"';
    }
    out += u"\r\n";
  };
  row(t.headers);
  for (const auto &r : t.rows)
    row(r);
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace ach;
  const std::u16string text = fuzzText(data, size);
  CellGrid g = parseCsvGrid(text);
  CsvTable t = parseCsv(text);
  if (g.rowCount() != (t.headers.empty() && t.rows.empty() ? 0 : t.rows.size() + 1))
    abort();
  for (size_t r = 0; r < g.rowCount(); ++r) {
    const std::vector<std::u16string> &row = r == 0 ? t.headers : t.rows[r - 1];
    if (row.size() != g.cellCount(r))
      abort();
    bool any = false;
    for (size_t c = 0; c < row.size(); ++c) {
      if (g.cell(r, static_cast<int>(c)) != row[c])
        abort();
      if (trim(row[c]).size() != row[c].size())
        abort();
      any = any || !row[c].empty();
    }
    if (!any)
      abort();
  }
  if (g.rowCount() == 0)
    return 0;
  CsvTable again = parseCsv(quotedCsv(t));
  if (again.headers != t.headers || again.rows != t.rows)
    abort();
  return 0;
}
