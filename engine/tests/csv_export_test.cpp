// The entries and issues CSV exports.
#include "ach/csv_export.hpp"
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

namespace {
// The CSV is split at CR LF only, so a line break quoted inside a cell does not start a row. The
// final expectation fails when text follows the last CR LF; that text is not returned as a row.
std::vector<std::string> rows(const std::u16string &csv) {
  std::vector<std::string> out;
  std::string s = s8(csv);
  size_t from = 0;
  for (size_t at; (at = s.find("\r\n", from)) != std::string::npos; from = at + 2)
    out.push_back(s.substr(from, at - from));
  EXPECT_EQ(from, s.size()) << "every row ends in CR LF";
  return out;
}
} // namespace

TEST(CsvExport, IssuesOfTheBrokenSampleByteExact) {
  AchAnalysis a = analyzeAch(readSample("broken-payroll.ach"), {CivilDate{2026, 12, 1}});
  EXPECT_EQ(
      s8(issuesToCsv(a)),
      "Severity,Line,Field,Positions,Code,Message\r\n"
      "error,1,,,LINE_LENGTH,Record is 79 characters long; every record must be exactly 94. "
      "Trailing spaces may have been stripped by a text editor or spreadsheet.\r\n"
      "error,4,Routing Number,4-12,ROUTING_CHECK_DIGIT,Routing number 111000615 fails the ABA "
      "check digit (expected 4). This entry will be rejected.\r\n"
      "error,7,Amount,30-39,PRENOTE_AMOUNT,Transaction code 23 (Checking credit prenote) must "
      "have a zero amount.\r\n"
      "error,8,Total Credit Entry Dollar Amount,33-44,BC_CREDIT,\"Total Credit is $8,435.40 but "
      "the records add up to $8,437.40.\"\r\n"
      "error,14,Total Credit Entry Dollar Amount,44-55,FC_CREDIT,\"Total Credit is $20,935.40 "
      "but the records add up to $20,937.40.\"\r\n"
      "warning,6,Receiver Name,55-76,LOWERCASE,Receiver Name contains lowercase letters; some "
      "banks only accept uppercase.\r\n");
  // A one-character text has no File Control. That issue has empty Line, Field and Positions
  // cells.
  AchAnalysis noControl = analyzeAch(u"1");
  bool sawNoLine = false;
  for (const auto &r : rows(issuesToCsv(noControl)))
    if (r.find("NO_FILE_CONTROL") != std::string::npos) {
      EXPECT_EQ(r, "error,,,,NO_FILE_CONTROL,No File Control (record type 9) found.");
      sawNoLine = true;
    }
  EXPECT_TRUE(sawNoLine);
}

TEST(CsvExport, CellQuotingAndFormulaGuard) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  // A cell that starts with =, +, -, @, a tab or a CR gets an apostrophe first. Quoting is then
  // added when the cell holds a comma, a quote or a line break, which is why "=1,2" becomes
  // "'=1,2" in quotes. An empty cell stays empty.
  const std::vector<Case> cases = {
      {u"plain", "plain"},
      {u"SMITH, JOHN", "\"SMITH, JOHN\""},
      {u"SAY \"HI\"", "\"SAY \"\"HI\"\"\""},
      {u"a\nb", "\"a\nb\""},
      {u"=SUM(A1)", "'=SUM(A1)"},
      {u"+1", "'+1"},
      {u"-1", "'-1"},
      {u"@cmd", "'@cmd"},
      {u"\tx", "'\tx"},
      {u"\rx", "'\rx"},
      {u"=1,2", "\"'=1,2\""},
      {u"", ""},
  };
  for (const Case &c : cases) {
    std::u16string out;
    appendCsvCell(out, c.in);
    EXPECT_EQ(s8(out), c.out) << s8(c.in);
  }
}

TEST(CsvExport, EntriesOfTheValidSample) {
  AchAnalysis a = analyzeAch(readSample("valid-payroll.ach"));
  // Passing true masks the account, leaving only its last four digits. There are 8 rows: the
  // header and 7 entries.
  auto r = rows(entriesToCsv(a, {true}));
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0], "Batch,Company,SEC,Effective Date,Line,Transaction Code,Type,Direction,Routing,"
                  "Account,Amount,Receiver Name,Identification,Trace Number,Addenda");
  EXPECT_EQ(r[6], "0000002,ACME WIDGETS INC,CCD,2026-12-01,10,22,Checking credit,credit,026009593,"
                  "\u2022\u2022\u2022\u2022\u2022\u20220011,12500.00,NORTHWIND SUPPLY CO,INV-20931,"
                  "021000020000006,INV 20931 NET30 PO 4471");
  auto plain = rows(entriesToCsv(a));
  EXPECT_NE(plain[6].find(",7788990011,"), std::string::npos);
  // An empty text yields only the entries header, and the valid sample yields only the issues
  // header.
  EXPECT_EQ(rows(entriesToCsv(analyzeAch(u""))), std::vector<std::string>{r[0]});
  EXPECT_EQ(rows(issuesToCsv(analyzeAch(readSample("valid-payroll.ach")))),
            std::vector<std::string>{"Severity,Line,Field,Positions,Code,Message"});
}

TEST(CsvExport, EntryCellsForOddEntries) {
  auto lines = sampleLines("valid-payroll.ach");
  setCols(lines[1], 70, 75, u"26 201"); // effective date written as is
  setCols(lines[2], 2, 3, u"99");       // unknown code
  setCols(lines[3], 30, 39, u"12.50");  // amount not ten digits
  setCols(lines[4], 40, 54, u"-EMP,3"); // formula guard inside quotes
  // The vendor entry with a payment addenda and a return addenda.
  lines.insert(lines.begin() + 11, u"799R01021000020000006" + std::u16string(u"ACCOUNT CLOSED") +
                                       std::u16string(44, u' ') + u"021000020000099");
  AchAnalysis a = analyzeAch(joinCrlf(lines));
  auto r = rows(entriesToCsv(a));
  EXPECT_EQ(r[1].substr(0, 44), "0000001,ACME WIDGETS INC,PPD,26 201,3,99,Unk");
  // Code 99 yields the type "Unknown" and an empty direction cell.
  EXPECT_NE(r[1].find(",Unknown,,021000021,"), std::string::npos);
  // An amount that is not ten digits leaves the Amount cell empty, between the account and the
  // receiver name.
  EXPECT_NE(r[2].find(",9876543210,,MARIA GARCIA,"), std::string::npos);
  EXPECT_NE(r[3].find(",\"'-EMP,3\","), std::string::npos);
  EXPECT_EQ(r[6].substr(r[6].rfind(',') + 1), "INV 20931 NET30 PO 4471 | R01 ACCOUNT CLOSED");
}
