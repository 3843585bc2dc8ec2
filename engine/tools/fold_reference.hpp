// The ASCII fold computed straight from ICU: the source of the generated fold table and the
// reference the table is checked against. Native builds only.
#pragma once

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <string>

namespace ach::tools {

// "ß" → "ss", "ẞ" → "SS", NFKD, marks U+0300..U+036F removed, other units outside 0x20..0x7E → " ".
inline std::u16string referenceFold(const std::u16string &in) {
  std::u16string s;
  for (char16_t c : in) {
    if (c == 0x00DF)
      s += u"ss";
    else if (c == 0x1E9E)
      s += u"SS";
    else
      s += c;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfkd = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status))
    return u"<ICU NFKD unavailable>";
  icu::UnicodeString u(false, s.data(), static_cast<int32_t>(s.size()));
  icu::UnicodeString d = nfkd->normalize(u, status);
  if (U_FAILURE(status))
    return u"<ICU NFKD failed>";
  std::u16string out;
  for (int32_t i = 0; i < d.length(); ++i) {
    char16_t c = d.charAt(i);
    if (c >= 0x0300 && c <= 0x036F)
      continue;
    out += (c >= 0x20 && c <= 0x7E) ? c : u' ';
  }
  return out;
}

inline std::u16string codePointText(char32_t cp) {
  std::u16string s;
  if (cp < 0x10000) {
    s += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    s += static_cast<char16_t>(0xD800 + (cp >> 10));
    s += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
  return s;
}

// The fold of a code point that needs no table entry: printable ASCII stays, every other code
// unit becomes one space.
inline std::u16string defaultFold(char32_t cp) {
  if (cp >= 0x20 && cp <= 0x7E)
    return std::u16string(1, static_cast<char16_t>(cp));
  return std::u16string(cp < 0x10000 ? 1 : 2, u' ');
}

} // namespace ach::tools
