// The repair: the fixes it reports, the shape it writes, and that a repaired text is stable.
#include "ach/autofix.hpp"
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

namespace {

std::vector<std::string> fixes(const AutoFixResult &r) {
  std::vector<std::string> out;
  for (const auto &f : r.fixes)
    out.push_back(s8(f));
  return out;
}

} // namespace

TEST(AutoFix, ValidSampleIsLeftAlone) {
  std::u16string t = readSample("valid-payroll.ach");
  AutoFixResult r = autoFixAch(t);
  EXPECT_TRUE(r.fixes.empty());
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.text, t);
}

TEST(AutoFix, BrokenSampleGetsItsFourFixesAndThenPasses) {
  AutoFixResult r = autoFixAch(readSample("broken-payroll.ach"));
  EXPECT_EQ(fixes(r),
            (std::vector<std::string>{"Padded/trimmed 1 record(s) to 94 characters",
                                      "Uppercased alphanumeric text in 1 record(s)",
                                      "Recalculated 1 Batch Control record(s)",
                                      "Recalculated File Control totals and block count"}));
  EXPECT_TRUE(r.changed);
  AutoFixResult again = autoFixAch(r.text);
  EXPECT_TRUE(again.fixes.empty());
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(again.text, r.text);
  // What is left is what the repair does not touch: the check digit and the prenote amount.
  AchAnalysis a = analyzeAch(r.text, {CivilDate{2026, 12, 1}});
  std::vector<std::string> codes;
  for (const auto &i : a.allIssues())
    codes.emplace_back(i.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"ROUTING_CHECK_DIGIT", "PRENOTE_AMOUNT"}));
}
