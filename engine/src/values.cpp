/*
 * Value helpers over UTF-16 text: routing check digits, date parsing and checking, weekdays and
 * dates computed from day counts, and money and account display. It also has digit tests, integer
 * parsing that cannot overflow, Unicode-aware trimming, and conversion between UTF-8 and UTF-16.
 * Each function works on its arguments alone.
 */
#include "ach/values.hpp"

#include <cmath>
#include <utility>

namespace ach {

// The weights 3, 7, 1 repeat over the first eight digits, and the check digit brings the sum up to
// a multiple of ten: 12345670 sums to 94, giving 6.
int abaCheckDigit(std::u16string_view d8) {
  static constexpr int W[8] = {3, 7, 1, 3, 7, 1, 3, 7};
  int sum = 0;
  for (size_t i = 0; i < 8 && i < d8.size(); ++i)
    sum += (d8[i] - u'0') * W[i];
  return (10 - sum % 10) % 10;
}

bool isValidRouting(std::u16string_view r9) {
  return r9.size() == 9 && isDigits(r9) && abaCheckDigit(r9) == r9[8] - u'0';
}

bool isValidDate(int y, int m, int d) {
  static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1)
    return false;
  // Gregorian leap rule: 2000 is leap, 1900 is not.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int max = DAYS[m - 1] + (m == 2 && leap ? 1 : 0);
  return d <= max;
}

std::optional<CivilDate> parseYYMMDD(std::u16string_view s) {
  if (s.size() != 6 || !isDigits(s))
    return std::nullopt;
  auto two = [&](size_t i) { return (s[i] - u'0') * 10 + (s[i + 1] - u'0'); };
  // Two-digit years are read as 2000 to 2099.
  CivilDate d{2000 + two(0), two(2), two(4)};
  if (!isValidDate(d.year, d.month, d.day))
    return std::nullopt;
  return d;
}

int weekday(const CivilDate &d) {
  // Days since 1970-01-01 (a Thursday), by the civil-from-days inverse.
  int y = d.year - (d.month <= 2 ? 1 : 0);
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int mp = (d.month + 9) % 12;
  int doy = (153 * mp + 2) / 5 + d.day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  long days = static_cast<long>(era) * 146097 + doe - 719468;
  // Adding 11 keeps a negative remainder positive and shifts Thursday to 4: 2000-03-01 gives 11017
  // days, 11017 % 7 is 6, and (6 + 11) % 7 is 3, a Wednesday, with 0 for Sunday.
  return static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 is weekday 4
}

std::optional<IsoDayDigits> isoDayDigits(std::u16string_view s) {
  IsoDayDigits d;
  const std::pair<std::u16string_view *, size_t> parts[] = {
      {&d.year, 4}, {&d.month, 2}, {&d.day, 2}};
  // Requires exactly YYYY-MM-DD, four, two and two digits joined by hyphens with nothing after;
  // the parts are views into s, so s must outlive the result.
  for (const auto &[part, width] : parts) {
    if (part != &d.year) {
      if (s.empty() || s.front() != u'-')
        return std::nullopt;
      s.remove_prefix(1);
    }
    if (s.size() < width || !isDigits(s.substr(0, width)))
      return std::nullopt;
    *part = s.substr(0, width);
    s.remove_prefix(width);
  }
  if (!s.empty())
    return std::nullopt;
  return d;
}

std::optional<std::u16string> yymmddOfIsoDay(std::u16string_view s) {
  std::optional<IsoDayDigits> d = isoDayDigits(s);
  if (!d)
    return std::nullopt;
  // Keeps only the last two year digits, so YYYY-MM-DD becomes YYMMDD.
  std::u16string out(d->year.substr(d->year.size() - 2));
  out += d->month;
  out += d->day;
  return out;
}

std::optional<CivilDate> parseIsoDate(std::u16string_view s) {
  const std::optional<IsoDayDigits> digits = isoDayDigits(s);
  if (!digits)
    return std::nullopt;
  CivilDate date{static_cast<int>(*toInt(digits->year)), static_cast<int>(*toInt(digits->month)),
                 static_cast<int>(*toInt(digits->day))};
  // Year 0000 and impossible days are refused; the toInt results are present because every part
  // was checked as digits.
  if (date.year < 1 || !isValidDate(date.year, date.month, date.day))
    return std::nullopt;
  return date;
}

std::u16string defaultEffectiveDate(double epochMs) {
  constexpr double DAY_MS = 86400000.0;
  // Days since 1970-01-01 of the day after, then the civil date by the days-to-civil algorithm.
  const int64_t z = static_cast<int64_t>(std::floor(epochMs / DAY_MS)) + 1 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return isoDate({year, month, day});
}

std::u16string isoDate(const CivilDate &d) {
  std::u16string out;
  auto pad = [&](int v, int width) {
    std::u16string t;
    appendInt(t, v);
    // Left-pads with zeros to width; a longer number is kept whole.
    while (static_cast<int>(t.size()) < width)
      t.insert(t.begin(), u'0');
    out += t;
  };
  pad(d.year, 4);
  out += u'-';
  pad(d.month, 2);
  out += u'-';
  pad(d.day, 2);
  return out;
}

std::u16string formatMoney(double cents) {
  if (!std::isfinite(cents))
    return u"\u2014";
  bool negative = cents < 0;
  // Rounds once to whole cents: 123456789.5 becomes 123456790, printed as $1,234,567.90.
  double rounded = std::floor(cents + 0.5); // halves toward positive infinity
  double abs = std::fabs(rounded);
  // Money values stay far below 2^63 cents; clamp anyway so the cast is defined.
  if (abs > 9.2e18)
    abs = 9.2e18;
  auto v = static_cast<uint64_t>(abs);
  uint64_t dollars = v / 100, c = v % 100;
  std::u16string digits;
  appendInt(digits, static_cast<int64_t>(dollars));
  std::u16string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose count of remaining digits is a multiple of three.
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += u',';
    grouped += digits[i];
  }
  std::u16string out;
  if (negative)
    out += u'-';
  out += u'$';
  out += grouped;
  out += u'.';
  out += static_cast<char16_t>(u'0' + c / 10);
  out += static_cast<char16_t>(u'0' + c % 10);
  return out;
}

std::u16string maskAccount(std::u16string_view s) {
  std::u16string_view t = trim(s);
  if (t.size() <= 4)
    return std::u16string(t);
  // Shows the last four characters of the trimmed value behind at most eight bullets, so a long
  // number does not reveal its length.
  size_t bullets = std::min<size_t>(t.size() - 4, 8);
  std::u16string out(bullets, u'\u2022');
  out += t.substr(t.size() - 4);
  return out;
}

std::u16string maskAccountForXml(std::u16string_view s) {
  if (s.size() <= 4)
    return std::u16string(s);
  // Unlike maskAccount this does not trim, and it hides every character but the last four with one
  // asterisk each.
  std::u16string out(s.size() - 4, u'*');
  out += s.substr(s.size() - 4);
  return out;
}

bool isDigits(std::u16string_view s) {
  if (s.empty())
    return false;
  for (char16_t c : s)
    if (!isDigit(c))
      return false;
  return true;
}

std::u16string digitsOf(std::u16string_view s) {
  std::u16string d;
  for (char16_t c : s)
    if (isDigit(c))
      d += c;
  return d;
}

std::optional<int64_t> toInt(std::u16string_view s) {
  if (s.empty())
    return std::nullopt;
  int64_t v = 0;
  // Eighteen digits stay below 10^18, which fits int64_t; longer strings check the bound before
  // each step, and leading zeros are accepted either way.
  if (s.size() <= 18) { // cannot overflow
    for (char16_t c : s) {
      if (!isDigit(c))
        return std::nullopt;
      v = v * 10 + (c - u'0');
    }
    return v;
  }
  if (!isDigits(s))
    return std::nullopt;
  for (char16_t c : s) {
    if (v > (INT64_MAX - 9) / 10)
      return std::nullopt;
    v = v * 10 + (c - u'0');
  }
  return v;
}

bool isTrimSpace(char16_t c) {
  if (c == 0x20)
    return true;
  if (c < 0x80)
    return c >= 0x09 && c <= 0x0D;
  // Besides ASCII space and tab through carriage return, the Unicode space separators, line and
  // paragraph separators and the byte-order mark count as space.
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::u16string_view trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isTrimSpace(s[b]))
    ++b;
  while (e > b && isTrimSpace(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

bool isBlank(std::u16string_view s) {
  return trim(s).empty();
}

void appendUtf8(std::u16string &out, std::string_view s) {
  // The lead byte picks a length of one to four, and each following byte adds its low six bits.
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      n = 3;
    } else {
      cp = c & 0x07;
      n = 4;
    }
    for (int k = 1; k < n && i + k < s.size(); ++k)
      cp = (cp << 6) | (s[i + k] & 0x3F);
    i += n;
    // Code points above 0xFFFF become a surrogate pair: U+1F600 gives D83D then DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
}

std::u16string u16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  appendUtf8(out, s);
  return out;
}

void appendInt(std::u16string &out, int64_t v) {
  char16_t buf[24];
  int n = 0;
  // Negating in unsigned arithmetic gives the magnitude of INT64_MIN as well; digits are collected
  // backwards in buf, which holds all twenty.
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    buf[n++] = static_cast<char16_t>(u'0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0)
    out += u'-';
  while (n)
    out += buf[--n];
}

std::string utf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // A valid surrogate pair is joined into one code point, and a lone surrogate becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80)
      out += static_cast<char>(cp);
    else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

} // namespace ach
