// The automatic repair of an ACH text: byte-order mark, line endings, characters, case, record
// lengths, misplaced padding, control records and block padding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ach {

struct AutoFixResult {
  std::u16string text;                // the repaired text; the input itself when it has no records
  std::vector<std::u16string> fixes;  // one message per kind of fix made, in step order
  bool changed = false;               // a fix was made and the text differs from the input
  std::vector<std::u16string> errors; // control values too wide to write (see RecalcResult)
};

AutoFixResult autoFixAch(std::u16string_view text);

// What autoFixAch would answer for `changed` and `errors`, found without writing the repaired
// text.
struct RepairCheck {
  bool changed = false;
  std::vector<std::u16string> errors;
};
RepairCheck checkRepair(std::u16string_view text);

struct LineIndex;
// How many lines the repair keeps whatever else the text holds: those with a printable character
// other than a blank or "9" among their first 94. Checked against the size limit before writing.
size_t recordsKeptByRepair(std::u16string_view text, const LineIndex &idx);

} // namespace ach
