// Reading CSV payment lists: quoting, line endings, trimming and blank rows.
#include "ach/csv.hpp"
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

namespace {
using Table = std::vector<std::vector<std::string>>;

// Every kept row, the header row first.
Table rowsOf(std::u16string_view text) {
  // parseCsv returns the header row apart from the data rows; rowsOf puts them back into one table
  // with the header first, so each case states its whole expected output in one literal.
  CsvTable t = parseCsv(text);
  Table out;
  // When parsing keeps nothing, the result is an empty table rather than one empty header row,
  // which is what the "empty" and "blank only" cases expect.
  if (t.headers.empty() && t.rows.empty())
    return out;
  // Each UTF-16 cell goes through s8, so results compare with narrow literals and print readably
  // on failure.
  auto conv = [](const std::vector<std::u16string> &r) {
    std::vector<std::string> o;
    for (const auto &c : r)
      o.push_back(s8(c));
    return o;
  };
  out.push_back(conv(t.headers));
  for (const auto &r : t.rows)
    out.push_back(conv(r));
  return out;
}
} // namespace

TEST(ParseCsv, QuotingLineEndingsTrimmingAndBlankRows) {
  struct Case {
    const char *name;
    std::u16string text;
    Table rows;
  };
  const std::vector<Case> cases = {
      {"empty", u"", {}},
      {"blank only", u" \r\n,,\n\t", {}},
      {"header only", u"a,b\n", {{"a", "b"}}},
      {"byte-order mark", u"\uFEFFa,b", {{"a", "b"}}},
      {"every line ending", u"h\r\n1\n2\r3", {{"h"}, {"1"}, {"2"}, {"3"}}},
      {"quoted comma, line break and doubled quote",
       u"h\n\"a,b\",\"c\r\nd\",\"say \"\"hi\"\"\"",
       {{"h"}, {"a,b", "c\r\nd", "say \"hi\""}}},
      {"spaces inside the quotes trimmed", u"h\n\"  x  \",\u3000y\u00a0", {{"h"}, {"x", "y"}}},
      {"a quote joins text around it", u"h\nab\"c,d\"ef,g", {{"h"}, {"abc,def", "g"}}},
      {"blank rows anywhere", u"\n\nh\n\n , \n1\n\n2\n", {{"h"}, {"1"}, {"2"}}},
      {"unclosed quote runs to the end", u"h\n\"a,b\nc", {{"h"}, {"a,b\nc"}}},
      {"ragged rows", u"a,b,c\n1\n1,2,3,4", {{"a", "b", "c"}, {"1"}, {"1", "2", "3", "4"}}},
      {"empty cells kept", u"a,,c\n,2,", {{"a", "", "c"}, {"", "2", ""}}},
  };
  // The case name is streamed into the failure message, and EXPECT_EQ does not stop the loop, so
  // every failing case is reported in one run.
  for (const Case &c : cases)
    EXPECT_EQ(rowsOf(c.text), c.rows) << c.name;
}
