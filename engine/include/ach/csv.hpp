// Reading comma-separated payment lists: quoted cells, any line ending, blank rows skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ach {

// Rows of cells kept flat: every cell's text one after another, where each cell ends in the
// text, and where each row ends in the cells. Large lists cost three allocations, not millions.
struct CellGrid {
  std::u16string text;
  std::vector<uint32_t> cellEnds; // offset in text just past each cell
  std::vector<uint32_t> rowEnds;  // index in cellEnds just past each row's last cell

  size_t rowCount() const { return rowEnds.size(); }
  size_t cellCount(size_t row) const { return rowEnds[row] - (row ? rowEnds[row - 1] : 0); }
  // The cell at column col of the row; empty text beyond the row's end or for a negative col.
  std::u16string_view cell(size_t row, int col) const;
  void addCell(std::u16string_view s);
  void endRow() { rowEnds.push_back(static_cast<uint32_t>(cellEnds.size())); }
};

struct CsvTable {
  std::vector<std::u16string> headers;
  std::vector<std::vector<std::u16string>> rows;
};

// Every non-blank row of the text, its cells trimmed; the first is the header row.
CellGrid parseCsvGrid(std::u16string_view text);
CsvTable parseCsv(std::u16string_view text);

} // namespace ach
