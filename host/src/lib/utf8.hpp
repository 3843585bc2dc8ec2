// UTF-8 (RFC 3629) helpers shared by the JSON reader, the path rule and the file commands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace achq::utf8 {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool is_valid(std::string_view bytes);

// Decodes the code point at `pos` and advances `pos`; nullopt (and `pos` unchanged) when the
// bytes there are not a well-formed sequence.
std::optional<char32_t> decode_at(std::string_view bytes, std::size_t &pos);

// Decodes the code point that ends just before `end` and moves `end` back; nullopt when malformed.
std::optional<char32_t> decode_before(std::string_view bytes, std::size_t &end);

void append(std::string &out, char32_t code_point);

} // namespace achq::utf8
