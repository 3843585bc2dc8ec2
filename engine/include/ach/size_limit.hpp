// The largest text a file tool writes. It equals the largest file the program opens, so every
// result can be saved and opened again; a tool whose result would be larger refuses with
// tooLargeMessage() and leaves its input as it was. Short lines can grow almost fifty-fold
// when fitted to 94-character records, so writers check the size they are about to reach before
// they allocate it, not after.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ach {

// In bytes as saved (UTF-8): 200 MiB.
inline constexpr size_t MAX_RESULT_BYTES = 209'715'200;
// A text written by the tools is 94 characters and CR LF per record.
inline constexpr size_t RECORD_STRIDE = 96;

std::u16string tooLargeMessage();
// Whether n records, once padded to whole blocks of ten, would pass the limit. n counts records,
// not bytes, so it is checked before the records are written.
bool recordsTooLarge(size_t records);
// Whether the text would be saved as more than MAX_RESULT_BYTES (its UTF-8 length).
bool textTooLarge(std::u16string_view text);

} // namespace ach
