// Turns fuzzer bytes into a UTF-16 text: the first byte picks one unit per byte (mostly
// ASCII records, where the interesting paths are) or one unit per byte pair (any UTF-16,
// lone surrogates and NULs included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::u16string fuzzText(const uint8_t *data, size_t size) {
  std::u16string t;
  if (size == 0)
    return t;
  if ((data[0] & 1) == 0) {
    t.reserve(size - 1);
    for (size_t i = 1; i < size; ++i)
      t += static_cast<char16_t>(data[i]);
  } else {
    for (size_t i = 1; i + 1 < size; i += 2)
      t += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  return t;
}
