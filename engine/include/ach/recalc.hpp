// How the file tools fit lines into records, and the control recalculation that ends every repair
// and edit. Every ACH text the file tools produce has one shape: records of exactly 94
// characters, each followed by CR LF, Batch Control and File Control records recomputed, and
// padding records of 94 nines to a multiple of 10 records.
#pragma once

#include "ach/record.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ach {

// How many records a line holds: a line whose length is a whole multiple of 94 (above 94) and
// whose every 94-character piece begins with a record type (1, 5, 6, 7, 8 or 9) is that many
// records glued together, a line break lost; any other line is one record, fitted by cutting or
// filling. Every writer that fits records takes a line's records through this one rule, so none
// cuts a glued record away.
size_t gluedRecordCount(std::u16string_view line);
// Calls f with each record the line holds: its 94-character pieces when records are glued on
// it, else the whole line (still to be fitted).
template <typename F> void forEachRecord(std::u16string_view line, F &&f) {
  const size_t k = gluedRecordCount(line);
  if (k == 1) {
    f(line);
    return;
  }
  for (size_t j = 0; j < k; ++j)
    f(line.substr(j * RECORD_LENGTH, RECORD_LENGTH));
}
// True when the text is one or more "9" characters and nothing else.
bool isAllNines(std::u16string_view s);
// True when the text is exactly 94 "9" characters (a padding record).
bool isPaddingRecord(std::u16string_view s);

// Upper-cases (a-z only) every AN field of the layout whose key is not in skip.
// Returns whether the line changed.
bool uppercaseLayoutFields(std::span<char16_t> line, const Layout &layout,
                           std::span<const std::string_view> skip = {});
inline bool uppercaseLayoutFields(std::u16string &line, const Layout &layout,
                                  std::span<const std::string_view> skip = {}) {
  return uppercaseLayoutFields(std::span<char16_t>(line.data(), line.size()), layout, skip);
}

struct RecalcResult {
  std::vector<std::u16string> body; // every record 94 characters, padding appended
  int64_t batchFixed = 0;           // Batch Control records whose text changed
  bool fileControlFixed = false;    // a File Control record's text changed
  int64_t padAdded = 0;             // padding records appended
  // A control record whose recomputed count or total is wider than its field is left as it was,
  // with one message here; empty in every ordinary file.
  std::vector<std::u16string> errors;
};

// Recomputes every Batch Control (count, hash, totals, and the header's service class, company
// id, ODFI and batch number) and every File Control (batch count, block count, count, hash,
// totals, blank reserve), then appends padding to a multiple of 10 records. With
// stripTrailingPadFirst, padding records after the File Control are dropped first (the edits
// pass the records as split from their input; the repair has dropped them already).
// Counted as the checker counts: the batch count is the number of Batch Headers before the File
// Control, and an addenda counts only once its batch has an entry.
RecalcResult recalcControlsAndPad(std::vector<std::u16string> lines,
                                  bool stripTrailingPadFirst = false);

// The records joined in the one shape: each followed by CR LF.
std::u16string joinRecords(const std::vector<std::u16string> &body);

} // namespace ach
