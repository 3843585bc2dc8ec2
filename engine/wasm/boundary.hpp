// The one crossing between the engine and the page's JavaScript; src/core/engine-module.js is
// its other side. Everything that is not ACH logic but the shape of a value on the way across
// lives here, once:
//  - whole texts in: a TextBuffer that JavaScript fills in engine memory;
//  - whole texts out: a view of engine memory, as UTF-8 bytes or as UTF-16 units;
//  - lists, compact record arrays and dates;
//  - the constants JavaScript reads instead of writing numbers of its own: record length,
//    blocking factor, where each member of a compact record sits, layout ids (by name, in the
//    layout tables), and the members of the structs declared as embind value objects.
// Short texts (a line, a code, a typed amount) cross as embind's own std::u16string.
#pragma once

#include "ach/values.hpp"

#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace boundary {

using emscripten::val;

// A whole text in. JavaScript reserves n UTF-16 units and writes them there, or, for an ASCII
// text (every ACH file that follows the rules), writes it as n bytes at the front of the buffer
// (with its native encoder, or a file's own bytes), and the engine widens those bytes to units
// in place.
class TextBuffer {
public:
  // The address JavaScript writes n UTF-16 units to.
  size_t reserve(size_t n);
  void widenAscii(size_t n);
  // JavaScript copied a file's n bytes to the front of the buffer: widened when every byte is
  // ASCII, when they are the text's units; false otherwise (the caller decodes the bytes).
  bool widenAsciiBytes(size_t n);

  std::u16string_view view() const { return text_; }
  std::u16string take() { return std::move(text_); }

private:
  std::u16string text_;
};

// A whole text out, valid until engine memory next grows; the facade decodes it at once. A text
// without unpaired surrogates crosses as UTF-8 bytes written into `bytes` (the page decodes
// those far faster than units); any other text as a view of its own UTF-16 units.
val textView(std::u16string_view text, std::string &bytes);

// Lists: any range of texts or numbers out as a JavaScript array; an array in as a vector of
// one type (numbers, texts or a value object), read item by item.
inline val item(const std::u16string &s) {
  return val(s);
}
inline val item(std::string_view s) {
  return val(std::string(s));
}
template <typename N>
requires std::is_arithmetic_v<N> val item(N n) {
  return val(static_cast<double>(n));
}

template <typename Range> val list(const Range &items) {
  val a = val::array();
  for (const auto &x : items)
    a.call<void>("push", item(x));
  return a;
}

template <typename T> std::vector<T> listIn(const val &array) {
  std::vector<T> out;
  const auto n = array["length"].as<unsigned>();
  out.reserve(n);
  for (unsigned i = 0; i < n; ++i)
    out.push_back(array[i].as<T>());
  return out;
}

// A vector of 32-bit values or of records made only of them, as one flat Uint32Array view
// (valid until engine memory grows). A record's members follow each other: STRIDE<T> values per
// record, at the offsets constants() names.
template <typename T> inline constexpr uint32_t STRIDE = sizeof(T) / sizeof(uint32_t);

template <typename T> val flatView(const std::vector<T> &v) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(uint32_t) == 0);
  return val(emscripten::typed_memory_view(v.size() * STRIDE<T>,
                                           reinterpret_cast<const uint32_t *>(v.data())));
}

// Dates: { year, month, day } (the CivilDate value object), or null for none.
std::optional<ach::CivilDate> civilDateIn(const val &v);
val civilDateOut(const std::optional<ach::CivilDate> &d);

// A number from JavaScript as a whole number; anything else (a fraction, NaN, an infinity, a
// value beyond 2^53) as 0, which names no line or batch.
int64_t wholeNumber(double v);

// A JavaScript number from an engine count or sum of cents (exact up to 2^53).
template <typename I>
requires std::is_integral_v<I>
double number(I v) {
  return static_cast<double>(v);
}

} // namespace boundary
