// Folding any text to printable 7-bit ASCII, the way every text the file tools write into a
// record is folded. The fold is one table generated from ICU's NFKD data and compiled into
// both the native and the WebAssembly engine, so the page and the tests fold alike.
#pragma once

#include <string>
#include <string_view>

namespace ach {

// "ß" → "ss", "ẞ" → "SS", NFKD, combining marks U+0300..U+036F removed, every other code unit
// outside 0x20..0x7E → one space (a supplementary character, two code units, → two spaces).
std::u16string toAsciiSafe(std::u16string_view s);
void appendAsciiSafe(std::u16string &out, std::u16string_view s);

// The fold of one code point (lone surrogates included) appended to out; what the table says.
void appendFoldedCodePoint(std::u16string &out, char32_t cp);

// ASCII-only case changes: the file tools change case only of text already folded to ASCII, or
// match type words made of ASCII letters (see resolveTxCode).
char16_t asciiUpper(char16_t c);
char16_t asciiLower(char16_t c);
std::u16string asciiUpper(std::u16string_view s);
std::u16string asciiLower(std::u16string_view s);

} // namespace ach
