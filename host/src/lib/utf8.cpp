#include "utf8.hpp"

#include <glib.h>

namespace achq::utf8 {

namespace {

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

} // namespace

std::optional<char32_t> decode_at(std::string_view bytes, std::size_t &pos) {
  if (pos >= bytes.size())
    return std::nullopt;
  const auto b0 = static_cast<unsigned char>(bytes[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t length;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() - pos < length)
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[pos + i]);
    if (!is_continuation(b))
      return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return std::nullopt;
  pos += length;
  return cp;
}

std::optional<char32_t> decode_before(std::string_view bytes, std::size_t &end) {
  std::size_t start = end;
  // A sequence is at most four bytes: step back over continuation bytes to its lead byte.
  while (start > 0 && end - start < 4) {
    --start;
    if (!is_continuation(static_cast<unsigned char>(bytes[start])))
      break;
  }
  std::size_t pos = start;
  auto cp = decode_at(bytes, pos);
  if (!cp || pos != end)
    return std::nullopt;
  end = start;
  return cp;
}

bool is_valid(std::string_view bytes) {
  // GLib refuses NUL bytes, which are well-formed UTF-8 and which a file may hold (the checker
  // reports them): validate the runs between them.
  std::size_t from = 0;
  while (from < bytes.size()) {
    std::size_t to = bytes.find('\0', from);
    if (to == std::string_view::npos)
      to = bytes.size();
    if (!g_utf8_validate_len(bytes.data() + from, to - from, nullptr))
      return false;
    for (from = to; from < bytes.size() && bytes[from] == '\0'; ++from) {
    }
  }
  return true;
}

} // namespace achq::utf8
