// Value helpers shared by the checker and the file tools: routing numbers, dates, money,
// account masking, digits and trimming. All texts are UTF-16.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ach {

struct CivilDate {
  int year;
  int month; // 1..12
  int day;   // 1..31
  friend auto operator<=>(const CivilDate &, const CivilDate &) = default;
};

// Sum of the eight digits (the first eight of a longer text) times 3, 7, 1, 3, 7, 1, 3, 7;
// (10 - sum mod 10) mod 10.
int abaCheckDigit(std::u16string_view d8);
// Nine digits exactly, the ninth the check digit of the first eight.
bool isValidRouting(std::u16string_view r9);

// Exactly six digits forming a real date of 2000..2099.
std::optional<CivilDate> parseYYMMDD(std::u16string_view yymmdd);
bool isValidDate(int year, int month, int day);
int weekday(const CivilDate &d); // 0 Sunday .. 6 Saturday
std::u16string isoDate(const CivilDate &d);
// A date written YYYY-MM-DD that exists on the calendar (years 0001 to 9999), as a date field
// holds one.
std::optional<CivilDate> parseIsoDate(std::u16string_view s);
// The year, month and day digits of a text shaped YYYY-MM-DD (four, two and two digits joined by
// dashes, nothing else); no calendar check.
struct IsoDayDigits {
  std::u16string_view year, month, day;
};
std::optional<IsoDayDigits> isoDayDigits(std::u16string_view s);
// A text shaped YYYY-MM-DD as YYMMDD (the year's last two digits); no calendar check.
std::optional<std::u16string> yymmddOfIsoDay(std::u16string_view s);
// The length of a YYYY-MM-DD date.
inline constexpr size_t ISO_DAY_LENGTH = 10;
// The default effective date of a new file: the UTC calendar date 24 hours after the moment
// given (milliseconds since 1970-01-01T00:00Z), as YYYY-MM-DD.
std::u16string defaultEffectiveDate(double epochMs);

// "$1,234.56", "-$2.50", "—" for a value that is not finite.
std::u16string formatMoney(double cents);
// Two maskings, for two readers. On the screen and in the entries CSV: trimmed; beyond four
// characters, min(len - 4, 8) bullets and the last four, so the length is not shown.
std::u16string maskAccount(std::u16string_view s);
// In the pain.001 XML: one ASCII '*' per hidden character and the last four, so the document
// stays ASCII and the identifier keeps its length; four characters or fewer stay as they are.
std::u16string maskAccountForXml(std::u16string_view s);

inline bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool isDigits(std::u16string_view s);
// The digits of a text, everything else dropped ("021-000 021" -> "021000021").
std::u16string digitsOf(std::u16string_view s);
// The value of an all-digit text (leading zeros allowed); nothing otherwise or on overflow.
std::optional<int64_t> toInt(std::u16string_view s);

bool isTrimSpace(char16_t c);
std::u16string_view trim(std::u16string_view s);
bool isBlank(std::u16string_view s);

// UTF-8 literal text to UTF-16 (the engine's own texts are UTF-8 in the source).
std::u16string u16(std::string_view utf8);
void appendUtf8(std::u16string &out, std::string_view utf8);
void appendInt(std::u16string &out, int64_t v);
// UTF-16 to UTF-8 (lone surrogates become U+FFFD); for tests and native callers.
std::string utf8(std::u16string_view s);

} // namespace ach
