// Amounts given to the writers, read into whole cents by one rule: the text a user types or a
// list holds ("$1,234.56"), and the number of cents a caller of the edits passes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ach {

// The largest amount one entry's ten-digit field holds: $99,999,999.99.
inline constexpr int64_t MAX_ENTRY_CENTS = 9'999'999'999;

struct Cents {
  enum Status : uint8_t { Ok, Invalid, TooLarge } status;
  int64_t value;
};

// Amount text to cents: "$" and white space anywhere, commas only as thousands separators
// ("1,234.56"), at most two decimals, not negative (a "-0" reads as 0), at most
// MAX_ENTRY_CENTS.
Cents parseCents(std::u16string_view raw);

// A typed dollar amount as the two-decimal text that payees, recipients and the entry editor
// hold ("1,250.5" -> "1250.50"): the reading of parseCents without any sign, the text written
// from the cents so it never takes exponent form; none for anything parseCents refuses and for
// any "-".
std::optional<std::u16string> parseValidDollarInput(std::u16string_view raw);

// A number of cents as the edits take it (a JavaScript number): finite and not below zero
// (Invalid otherwise), rounded to whole cents with halves up, at most MAX_ENTRY_CENTS once
// rounded (TooLarge otherwise).
Cents centsOfNumber(double cents);

} // namespace ach
