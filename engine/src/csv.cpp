/*
 * Splits CSV text into a grid of trimmed cells, stored as one shared buffer with end offsets per
 * cell and per row. It then copies the grid into header and row strings for callers that want
 * owned values. Quoted fields may hold commas, line breaks and doubled quotes, and blank rows are
 * dropped.
 */
#include "ach/csv.hpp"

#include "ach/values.hpp"

namespace ach {

std::u16string_view CellGrid::cell(size_t row, int col) const {
  if (col < 0 || row >= rowEnds.size() || static_cast<size_t>(col) >= cellCount(row))
    return {};
  // rowEnds holds running cell counts. For rows [a, bc] and [d] (cellEnds 1,3,4; rowEnds 2,3),
  // cell(1,0) is cell 2, spanning offsets 3 to 4, which gives "d".
  size_t c = (row ? rowEnds[row - 1] : 0) + static_cast<size_t>(col);
  size_t from = c ? cellEnds[c - 1] : 0;
  return std::u16string_view(text).substr(from, cellEnds[c] - from);
}

void CellGrid::addCell(std::u16string_view s) {
  text += s;
  cellEnds.push_back(static_cast<uint32_t>(text.size()));
}

CellGrid parseCsvGrid(std::u16string_view text) {
  CellGrid g;
  if (!text.empty() && text[0] == 0xFEFF)
    text.remove_prefix(1);
  // Offsets are 32-bit, like the line index of the checker.
  if (text.size() > 0xFFFFFFF0u)
    text = text.substr(0, 0xFFFFFFF0u);
  g.text.reserve(text.size());
  std::u16string cell;
  size_t rowStart = 0; // first cell of the row being read
  bool rowHasText = false;
  auto endCell = [&] {
    std::u16string_view t = trim(cell);
    rowHasText = rowHasText || !t.empty();
    g.addCell(t);
    cell.clear();
  };
  auto endRow = [&] {
    endCell();
    if (rowHasText) {
      g.endRow();
    } else { // a blank row leaves no trace
      // The buffer and offsets roll back to where this row began, so a line like ",," or a
      // trailing newline adds no row.
      g.text.resize(rowStart ? g.cellEnds[rowStart - 1] : 0);
      g.cellEnds.resize(rowStart);
    }
    rowStart = g.cellEnds.size();
    rowHasText = false;
  };

  bool quoting = false;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (quoting) {
      if (c != u'"') {
        cell += c;
      } else if (i + 1 < n && text[i + 1] == u'"') {
        cell += u'"';
        ++i;
      } else {
        quoting = false;
      }
    } else if (c == u'"') {
      quoting = true;
    } else if (c == u',') {
      endCell();
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
        ++i;
      endRow();
    } else {
      cell += c;
    }
  }
  endRow();
  return g;
}

CsvTable parseCsv(std::u16string_view text) {
  CellGrid g = parseCsvGrid(text);
  CsvTable t;
  if (g.rowCount() == 0)
    return t;
  auto rowOf = [&](size_t r) {
    std::vector<std::u16string> row;
    row.reserve(g.cellCount(r));
    for (size_t c = 0; c < g.cellCount(r); ++c)
      row.emplace_back(g.cell(r, static_cast<int>(c)));
    return row;
  };
  t.headers = rowOf(0);
  t.rows.reserve(g.rowCount() - 1);
  for (size_t r = 1; r < g.rowCount(); ++r)
    t.rows.push_back(rowOf(r));
  return t;
}

} // namespace ach
