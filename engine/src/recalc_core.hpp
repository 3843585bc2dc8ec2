// The recalculation's pass over records already fitted to 94 characters, wherever they are
// stored: the repair keeps its records in one flat text, the edits in separate strings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ach {

struct RecalcCounts {
  int64_t batchFixed = 0;
  bool fileControlFixed = false;
  std::vector<std::u16string> errors;
};

// Each pointer is the first of a record's 94 characters; control records are rewritten in place.
RecalcCounts recalcRecords(std::span<char16_t *const> records);

} // namespace ach
