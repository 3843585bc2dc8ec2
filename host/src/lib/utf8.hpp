// UTF-8 (RFC 3629) helpers shared by the asset serving, the file commands and the shell.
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
// bytes there are not a well-formed sequence. (GLib's g_utf8_get_char_validated refuses U+0000,
// which a path or a request may hold.)
std::optional<char32_t> decode_at(std::string_view bytes, std::size_t &pos);

// Decodes the code point that ends just before `end` and moves `end` back; nullopt when malformed.
std::optional<char32_t> decode_before(std::string_view bytes, std::size_t &end);

} // namespace achq::utf8
