/*
 * Folds UTF-16 text to printable ASCII. Printable ASCII passes through and other ASCII becomes a
 * space. Higher code points take their range's pool text from the generated table, which may be
 * empty, and unlisted ones become one space per UTF-16 code unit. appendAsciiSafe joins surrogate
 * pairs before folding, and the case helpers change only ASCII letters.
 */
#include "ach/fold.hpp"

#include "fold_table.hpp"

#include <algorithm>

namespace ach {

void appendFoldedCodePoint(std::u16string &out, char32_t cp) {
  if (cp < 0x80) {
    out += (cp >= 0x20 && cp <= 0x7E) ? static_cast<char16_t>(cp) : u' ';
    return;
  }
  const detail::FoldRange *end = detail::FOLD_RANGES + detail::FOLD_RANGE_COUNT;
  // upper_bound finds the first range starting above cp, so the range before it is the only one
  // that can hold cp; this needs FOLD_RANGES sorted by first and non-overlapping.
  const detail::FoldRange *r =
      std::upper_bound(detail::FOLD_RANGES, end, cp,
                       [](char32_t v, const detail::FoldRange &fr) { return v < fr.first; });
  if (r != detail::FOLD_RANGES && cp <= (r - 1)->last) {
    const detail::FoldRange &fr = *(r - 1);
    for (int i = 0; i < fr.length; ++i)
      out += static_cast<char16_t>(detail::FOLD_POOL[fr.offset + i]);
    return;
  }
  // Unlisted code points give one space per code unit, so U+1F600, a surrogate pair, gives two.
  out.append(cp < 0x10000 ? 1 : 2, u' ');
}

void appendAsciiSafe(std::u16string &out, std::u16string_view s) {
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t c = s[i];
    if (c >= 0x20 && c <= 0x7E) {
      out += c;
      continue;
    }
    char32_t cp = c;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; an unpaired surrogate is folded
      // as its own value.
      cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    appendFoldedCodePoint(out, cp);
  }
}

std::u16string toAsciiSafe(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  appendAsciiSafe(out, s);
  return out;
}

char16_t asciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}
char16_t asciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

std::u16string asciiUpper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t &c : out)
    c = asciiUpper(c);
  return out;
}

std::u16string asciiLower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t &c : out)
    c = asciiLower(c);
  return out;
}

} // namespace ach
