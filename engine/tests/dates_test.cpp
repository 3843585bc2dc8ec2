// Dates the page's forms hold: YYYY-MM-DD texts, and the default effective date of a new file.
#include "ach/values.hpp"
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using ach::test::s8;

// Cases cover the leap rules (2000 is a leap year, 1900 is not), month and day limits, year 0000,
// unpadded or differently separated forms, and a trailing space, which is not trimmed.
TEST(Dates, IsoDatesExistOnTheCalendar) {
  const std::pair<const char16_t *, bool> cases[] = {
      {u"2026-12-01", true},   {u"2024-02-29", true},  {u"2000-02-29", true},
      {u"0001-01-01", true},   {u"9999-12-31", true},  {u"2026-02-29", false},
      {u"1900-02-29", false},  {u"2026-13-01", false}, {u"2026-00-10", false},
      {u"2026-04-31", false},  {u"0000-01-01", false}, {u"2026-1-01", false},
      {u"2026/12/01", false},  {u"261201", false},     {u"", false},
      {u"2026-12-01 ", false},
  };
  for (const auto &[text, valid] : cases)
    EXPECT_EQ(parseIsoDate(text).has_value(), valid) << s8(text);
}

// Input is milliseconds since the Unix epoch, and the result is the UTC calendar date of that
// instant plus one day. jan31 plus 23h59m is still 2026-01-31 in UTC, so the result is 2026-02-01.
// jan31 minus 1 ms falls on 2026-01-30, so the result is 2026-01-31.
TEST(Dates, DefaultEffectiveDateIsTheUtcDateADayAhead) {
  constexpr double HOUR = 3600000.0;
  const double jan31 = 1769817600000.0; // 2026-01-31T00:00Z
  const std::pair<double, const char *> cases[] = {
      {0.0, "1970-01-02"},
      {jan31, "2026-02-01"},
      {jan31 + 23 * HOUR + 59 * 60000.0, "2026-02-01"},
      {jan31 - 1, "2026-01-31"},
      {jan31 + 29 * 24 * HOUR, "2026-03-02"}, // 2026-03-01 is no leap day
      {1709164800000.0, "2024-03-01"},        // 2024-02-29T00:00Z
      {1798761599999.0, "2027-01-01"},        // 2026-12-31T23:59:59.999Z
      {-86400000.0, "1970-01-01"},
  };
  for (const auto &[ms, want] : cases)
    EXPECT_EQ(s8(defaultEffectiveDate(ms)), want) << ms;
}

// Only the shape is checked, so 2026-13-45 still gives 261345. The year keeps its last two digits,
// so 1999 gives 99.
TEST(Dates, ShapedDatesGiveTheirDigitsWithoutACalendarCheck) {
  const std::pair<const char16_t *, const char *> cases[] = {
      {u"2026-12-01", "261201"}, {u"2026-13-45", "261345"},
      {u"1999-01-02", "990102"}, {u"2026-1-01", nullptr},
      {u"2026-01-011", nullptr}, {u"2026/01/01", nullptr},
      {u"20260101", nullptr},    {u"", nullptr},
  };
  for (const auto &[text, want] : cases) {
    std::optional<std::u16string> got = yymmddOfIsoDay(text);
    // An empty result and a nullptr expectation both map to "none", so one comparison covers both
    // outcomes.
    EXPECT_EQ(got ? s8(*got) : std::string("none"), want ? want : "none") << s8(text);
  }
}
