// The generated fold table (fold_table.cpp): every code point from U+0080 whose ASCII fold is
// not the default one space per code unit, as runs of code points sharing one output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ach::detail {

struct FoldRange {
  uint32_t first, last;
  uint16_t offset; // into FOLD_POOL
  uint8_t length;  // 0 for the removed combining marks
};

extern const FoldRange FOLD_RANGES[];
extern const size_t FOLD_RANGE_COUNT;
extern const char FOLD_POOL[];

} // namespace ach::detail
