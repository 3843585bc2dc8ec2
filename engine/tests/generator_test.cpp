// CSV → ACH generation: the file it writes, every message it can refuse with, and the readers of
// amounts and type words.
#include "ach/autofix.hpp"
#include "ach/fold.hpp"
#include "ach/generator.hpp"
#include "ach/recalc.hpp"
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

namespace {

const LocalDateTime NOW{2026, 11, 27, 9, 15};
const CivilDate TODAY{2026, 11, 27};

GeneratorConfig validConfig() {
  GeneratorConfig c;
  c.destRouting = u"021000021";
  c.destName = u"JPMorgan Chase";
  c.originId = u"1234567890";
  c.originName = u"Acme Widgets Inc";
  c.companyName = u"Acme Widgets Inc";
  c.companyId = u"1234567890";
  c.secCode = u"PPD";
  c.entryDesc = u"Payroll";
  c.effectiveDate = u"2026-12-01";
  return c;
}

using Rows = std::vector<std::vector<std::u16string>>;

std::vector<std::u16string> records(const std::u16string &text) {
  std::vector<std::u16string> out;
  for (auto l : splitRecords(text).lines)
    out.emplace_back(l);
  return out;
}

std::vector<std::string> strings(const std::vector<std::u16string> &v) {
  std::vector<std::string> out;
  for (const auto &s : v)
    out.push_back(s8(s));
  return out;
}

std::vector<std::string> issueCodes(const std::u16string &text) {
  std::vector<std::string> out;
  for (const auto &i : analyzeAch(text, {TODAY}).allIssues())
    out.emplace_back(i.code);
  return out;
}

} // namespace

TEST(Generator, SampleCsvMakesTheTenRecordFileThatPassesAndNeedsNoRepair) {
  CsvTable t = parseCsv(u16(SAMPLE_CSV));
  EXPECT_EQ(strings(t.headers), (std::vector<std::string>{"Name", "Routing", "Account", "Amount",
                                                          "Type", "ID", "Addenda"}));
  ASSERT_EQ(t.rows.size(), 5u);
  GeneratorResult r = csvToAch(t.rows, PAYEE_ROW_MAP, validConfig(), NOW);
  ASSERT_TRUE(r.errors.empty()) << s8(r.errors[0]);
  EXPECT_EQ(r.entryCount, 5);
  EXPECT_EQ(r.totalCreditCents, 245075 + 198320 + 312500 + 0 + 125000);
  EXPECT_EQ(r.totalDebitCents, 0);
  EXPECT_EQ(s8(r.summaryLabel), "5 entries \u00b7 CR $8,808.95 \u00b7 DR $0.00");

  auto recs = records(r.text);
  ASSERT_EQ(recs.size(), 10u);
  std::string types;
  for (const auto &l : recs) {
    EXPECT_EQ(l.size(), 94u);
    types += static_cast<char>(l[0]);
  }
  EXPECT_EQ(types, "1566666789");
  EXPECT_EQ(recs[0], u"101 021000021"
                     u"1234567890"
                     u"261127"
                     u"0915"
                     u"A094101" +
                         pad(u"JPMORGAN CHASE", 23) + pad(u"ACME WIDGETS INC", 23) + pad(u"", 8));
  EXPECT_EQ(s8(recs[1].substr(0, 4)), "5220");
  EXPECT_EQ(s8(recs[1].substr(50, 13)), "PPDPAYROLL   ");
  EXPECT_EQ(s8(recs[1].substr(69, 6)), "261201");
  EXPECT_EQ(recs[6][78], u'1'); // the vendor's entry has its addenda
  EXPECT_EQ(recs[7], u"705" + pad(u"INV 20931 NET30", 80) +
                         u"0001"
                         u"0000005");
  EXPECT_EQ(s8(recs[9].substr(0, 13)), "9000001000001");
  EXPECT_EQ(r.text.substr(r.text.size() - 2), u"\r\n");

  EXPECT_TRUE(issueCodes(r.text).empty());
  AutoFixResult fx = autoFixAch(r.text);
  EXPECT_TRUE(fx.fixes.empty());
  EXPECT_FALSE(fx.changed);
  EXPECT_EQ(fx.text, r.text);
}
