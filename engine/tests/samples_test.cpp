// The two sample files, analysed end to end: the stated results of each.
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

namespace {
// BEFORE is passed as today and equals the sample's effective date, so nothing is in the past.
// AFTER is one day later, so each Batch Header's date becomes a past date.
const CivilDate BEFORE{2026, 12, 1};
const CivilDate AFTER{2026, 12, 2};

// One expected issue: its code, its line and its start and end columns. An issue with no line or
// columns is written as 0 here, as in the LINE_LENGTH case with 0, 0.
struct Expected {
  std::string code;
  uint32_t line;
  int start, end;
};

// Compares issues by position in the order allIssues returns them, so the order of want matters.
// The size check is an ASSERT so that the indexing below stays in range.
void expectIssues(const AchAnalysis &a, const std::vector<Expected> &want) {
  auto got = a.allIssues();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].code, want[i].code);
    EXPECT_EQ(got[i].line.value_or(0), want[i].line);
    EXPECT_EQ(got[i].start.value_or(0), want[i].start);
    EXPECT_EQ(got[i].end.value_or(0), want[i].end);
  }
}
} // namespace

TEST(Samples, ValidPasses) {
  AchAnalysis a = analyzeAch(readSample("valid-payroll.ach"), {BEFORE});
  EXPECT_EQ(a.lineEnding(), LineEnding::CRLF);
  EXPECT_EQ(a.lineCount(), 20u);
  // 14 records plus 6 padding lines make 20 lines, which is the two blocks of ten counted below.
  EXPECT_EQ(a.paddingLines, 6u);
  ASSERT_EQ(a.batches.size(), 2u);
  EXPECT_TRUE(a.issues.empty());
  const AchSummary &s = a.summary;
  EXPECT_EQ(s.status, "pass");
  EXPECT_EQ(s.batchCount, 2);
  EXPECT_EQ(s.entryCount, 7);
  EXPECT_EQ(s.addendaCount, 1);
  EXPECT_EQ(s.creditCount, 6);
  EXPECT_EQ(s.debitCount, 1);
  EXPECT_EQ(s.prenotes, 1);
  EXPECT_EQ(s.totalCreditCents, 2093540);
  EXPECT_EQ(s.totalDebitCents, 1250000);
  // Net is credits minus debits: 2,093,540 - 1,250,000 = 843,540.
  EXPECT_EQ(s.netCents, 843540);

  auto b1 = a.batchComputed(0), b2 = a.batchComputed(1);
  ASSERT_TRUE(b1 && b2);
  EXPECT_EQ(b1->entryAddendaCount, 5);
  EXPECT_EQ(b1->entryHash, 64507177);
  EXPECT_EQ(b1->totalDebit, 0);
  EXPECT_EQ(b1->totalCredit, 843540);
  // Batch 1 has 5 entries and no addenda, and batch 2 has 2 entries and 1 addenda, giving the 7
  // entries and 1 addenda in the summary.
  EXPECT_EQ(b1->entryCount, 5);
  EXPECT_EQ(b2->entryAddendaCount, 3);
  EXPECT_EQ(b2->entryHash, 4700961);
  EXPECT_EQ(b2->totalDebit, 1250000);
  EXPECT_EQ(b2->totalCredit, 1250000);
  EXPECT_EQ(b2->entryCount, 2);
  ASSERT_TRUE(a.computed);
  EXPECT_EQ(a.computed->batchCount, 2);
  EXPECT_EQ(a.computed->blockCount, 2);
  EXPECT_EQ(a.computed->entryAddendaCount, 8);
  // The file's figures add the two batches': hashes 64,507,177 + 4,700,961 = 69,208,138, and
  // counts 5 + 3 = 8.
  EXPECT_EQ(a.computed->entryHash, 69208138);
  EXPECT_EQ(a.computed->totalDebit, 1250000);
  EXPECT_EQ(a.computed->totalCredit, 2093540);

  EXPECT_EQ(a.batchEffectiveDate(0), (CivilDate{2026, 12, 1}));
  EntryValues v = a.entryValues(0);
  ASSERT_NE(v.tx, nullptr);
  EXPECT_EQ(v.tx->code, "22");
  EXPECT_EQ(v.routing, u"021000021");
  EXPECT_EQ(v.amountCents, 245075);
}

TEST(Samples, ValidWithLaterTodayWarnsTwice) {
  AchAnalysis a = analyzeAch(readSample("valid-payroll.ach"), {AFTER});
  EXPECT_EQ(a.summary.status, "warn");
  expectIssues(a, {{"EFFECTIVE_BEFORE_TODAY", 2, 70, 75}, {"EFFECTIVE_BEFORE_TODAY", 9, 70, 75}});
  EXPECT_EQ(s8(a.issue(0).message), "Effective Entry Date 2026-12-01 is in the past.");
}

TEST(Samples, BrokenFailsWithItsFiveErrorsAndOneWarning) {
  AchAnalysis a = analyzeAch(readSample("broken-payroll.ach"), {BEFORE});
  EXPECT_EQ(a.summary.status, "fail");
  EXPECT_EQ(a.summary.errors, 5);
  EXPECT_EQ(a.summary.warnings, 1);
  expectIssues(a, {{"LINE_LENGTH", 1, 0, 0},
                   {"ROUTING_CHECK_DIGIT", 4, 4, 12},
                   {"PRENOTE_AMOUNT", 7, 30, 39},
                   {"BC_CREDIT", 8, 33, 44},
                   {"FC_CREDIT", 14, 44, 55},
                   {"LOWERCASE", 6, 55, 76}});
  auto is = a.allIssues();
  EXPECT_EQ(s8(is[0].message), "Record is 79 characters long; every record must be exactly 94. "
                               "Trailing spaces may have been stripped by a text editor or "
                               "spreadsheet.");
  EXPECT_EQ(s8(is[1].message), "Routing number 111000615 fails the ABA check digit (expected 4). "
                               "This entry will be rejected.");
  EXPECT_EQ(is[1].field, "Routing Number");
  EXPECT_EQ(s8(is[2].message),
            "Transaction code 23 (Checking credit prenote) must have a zero amount.");
  // Both controls and the summary total are off by the same 200 cents: 2,093,740 against
  // 2,093,540.
  EXPECT_EQ(s8(is[3].message), "Total Credit is $8,435.40 but the records add up to $8,437.40.");
  EXPECT_EQ(is[3].field, "Total Credit Entry Dollar Amount");
  EXPECT_EQ(s8(is[4].message), "Total Credit is $20,935.40 but the records add up to $20,937.40.");
  EXPECT_EQ(is[5].field, "Receiver Name");
  EXPECT_EQ(s8(is[5].message), "Receiver Name contains lowercase letters; some banks only accept "
                               "uppercase.");
  EXPECT_EQ(a.summary.totalCreditCents, 2093740);
  EXPECT_EQ(a.summary.netCents, 843740);
  EXPECT_EQ(a.summary.entryCount, 7);
  EXPECT_EQ(a.summary.prenotes, 1);
}

TEST(Samples, BrokenWithLaterTodayOrdersWarningsByLine) {
  AchAnalysis a = analyzeAch(readSample("broken-payroll.ach"), {AFTER});
  auto is = a.allIssues();
  std::vector<std::pair<std::string, uint32_t>> warnings;
  for (const auto &i : is)
    if (i.severity == Severity::Warning)
      warnings.emplace_back(std::string(i.code), *i.line);
  EXPECT_EQ(warnings,
            (std::vector<std::pair<std::string, uint32_t>>{
                {"EFFECTIVE_BEFORE_TODAY", 2}, {"LOWERCASE", 6}, {"EFFECTIVE_BEFORE_TODAY", 9}}));
}
