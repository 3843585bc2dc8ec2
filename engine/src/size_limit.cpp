#include "ach/size_limit.hpp"

#include "ach/layouts.hpp"
#include "ach/values.hpp"

namespace ach {

std::u16string tooLargeMessage() {
  return u16("The result would be larger than 200 MB, the largest file this program opens. "
             "Nothing was changed.");
}

bool recordsTooLarge(size_t records) {
  const size_t block = static_cast<size_t>(BLOCKING_FACTOR);
  const size_t padded = (records + block - 1) / block * block;
  return padded > MAX_RESULT_BYTES / RECORD_STRIDE;
}

bool textTooLarge(std::u16string_view text) {
  // Every unit is at least one byte and at most three.
  if (text.size() > MAX_RESULT_BYTES)
    return true;
  if (text.size() <= MAX_RESULT_BYTES / 3)
    return false;
  size_t bytes = 0;
  for (char16_t c : text)
    bytes += c < 0x80 ? 1 : c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? 2 : 3; // a pair: 4 bytes
  return bytes > MAX_RESULT_BYTES;
}

} // namespace ach
