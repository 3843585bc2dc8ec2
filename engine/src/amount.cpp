/*
 * Turns typed dollar amounts into whole cents with a status of Ok, Invalid or TooLarge, and turns
 * numbers into cents the same way. parseCents does the text checks and the limits.
 * parseValidDollarInput reuses it and rewrites an accepted amount as plain digits, a dot and two
 * decimals. centsOfNumber applies the same upper bound to a numeric value after rounding it to
 * whole cents.
 */
#include "ach/amount.hpp"

#include "ach/values.hpp"

#include <algorithm>
#include <cmath>

namespace ach {

namespace {
// Significant integer digits are counted before toInt is called, so the conversion and the
// multiplication by 100 stay inside int64 range.
constexpr size_t MAX_AMOUNT_DIGITS = 12; // beyond this the text is too large anyway
} // namespace

Cents parseCents(std::u16string_view raw) {
  // Spaces are dropped anywhere in the text, not only at its ends, so "$1 234" is read as "1234".
  std::u16string s;
  for (char16_t c : raw)
    if (c != u'$' && !isTrimSpace(c))
      s += c;
  std::u16string_view v = s;
  bool negative = false;
  if (!v.empty() && v[0] == u'-') {
    negative = true;
    v.remove_prefix(1);
  }
  std::u16string_view whole = v, frac;
  if (size_t dot = v.find(u'.'); dot != std::u16string_view::npos) {
    whole = v.substr(0, dot);
    frac = v.substr(dot + 1);
    // "12." and "1.234" are rejected, while "12.5" means 12 dollars 50 cents.
    if (frac.empty() || frac.size() > 2 || !isDigits(frac))
      return {Cents::Invalid, 0};
  }
  // Commas only as thousands separators: 1-3 digits, then groups of exactly three.
  std::u16string digits;
  size_t group = 0;
  bool grouped = false;
  // The scan runs right to left, so group counts the digits since the last comma. For "1,234,567"
  // each comma follows exactly three digits and the lead group has one. "12,34" fails at its
  // comma, and "1234,567" fails when the lead group reaches four digits.
  for (size_t i = whole.size(); i-- > 0;) {
    char16_t c = whole[i];
    if (c == u',') {
      if (group != 3)
        return {Cents::Invalid, 0};
      grouped = true;
      group = 0;
      continue;
    }
    if (!isDigit(c))
      return {Cents::Invalid, 0};
    digits += c;
    ++group;
    if (grouped && group > 3)
      return {Cents::Invalid, 0};
  }
  std::reverse(digits.begin(), digits.end());
  // This catches an empty amount (".50" alone) and a leading comma (",123"), which ends the scan
  // with group at 0.
  if (digits.empty() || group == 0)
    return {Cents::Invalid, 0};
  size_t lead = digits.find_first_not_of(u'0');
  std::u16string_view significant = lead == std::u16string::npos
                                        ? std::u16string_view{}
                                        : std::u16string_view(digits).substr(lead);
  int64_t fracCents = 0;
  if (!frac.empty())
    fracCents = (frac[0] - u'0') * 10 + (frac.size() == 2 ? frac[1] - u'0' : 0);
  if (significant.size() > MAX_AMOUNT_DIGITS)
    return {negative ? Cents::Invalid : Cents::TooLarge, 0};
  int64_t cents = (significant.empty() ? 0 : *toInt(significant)) * 100 + fracCents;
  // "-0" and "-0.00" pass and give 0 cents.
  if (negative && cents != 0)
    return {Cents::Invalid, 0};
  if (cents > MAX_ENTRY_CENTS)
    return {Cents::TooLarge, 0};
  return {Cents::Ok, cents};
}

std::optional<std::u16string> parseValidDollarInput(std::u16string_view raw) {
  // Any minus sign is refused here, even one on a zero amount. For example, "$1,234.5" gives
  // 123450 cents, which is written as "1234.50".
  if (raw.find(u'-') != std::u16string_view::npos)
    return std::nullopt;
  const Cents c = parseCents(raw);
  if (c.status != Cents::Ok)
    return std::nullopt;
  std::u16string out;
  appendInt(out, c.value / 100);
  out += u'.';
  out += static_cast<char16_t>(u'0' + c.value % 100 / 10);
  out += static_cast<char16_t>(u'0' + c.value % 10);
  return out;
}

Cents centsOfNumber(double v) {
  if (!std::isfinite(v) || v < 0)
    return {Cents::Invalid, 0};
  // Halves round up, so 12.5 gives 13 cents; negative and non-finite values were turned away
  // above.
  const double rounded = std::floor(v + 0.5);
  if (rounded > static_cast<double>(MAX_ENTRY_CENTS))
    return {Cents::TooLarge, 0};
  return {Cents::Ok, static_cast<int64_t>(rounded)};
}

} // namespace ach
