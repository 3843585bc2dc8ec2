// Splitting, the record pass, controls, blocking, batch order, duplicates and sorting.
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

namespace {
using Lines = std::vector<std::u16string>;
using CodeLine = std::pair<std::string, uint32_t>;

std::vector<CodeLine> codes(const AchAnalysis &a) {
  std::vector<CodeLine> out;
  for (const Issue &i : a.allIssues())
    out.emplace_back(std::string(i.code), i.line.value_or(0));
  return out;
}
bool has(const AchAnalysis &a, const std::string &code, uint32_t line) {
  for (const auto &[c, l] : codes(a))
    if (c == code && l == line)
      return true;
  return false;
}
AchAnalysis analyzeLines(const Lines &l) {
  return analyzeAch(joinCrlf(l), {CivilDate{2026, 12, 1}});
}
Lines valid() {
  return sampleLines("valid-payroll.ach");
}
} // namespace

TEST(Split, LineEndingsAndPieces) {
  struct Case {
    std::u16string text;
    LineEnding ending;
    std::vector<std::u16string> lines;
  };
  std::u16string r94(94, u'1');
  const std::vector<Case> cases = {
      {u"", LineEnding::None, {}},
      {u"\n\n\r\n", LineEnding::CRLF, {}},
      {r94, LineEnding::None, {r94}},
      {r94 + r94, LineEnding::None, {r94, r94}},
      {u"a\nb\r\nc\rd", LineEnding::CRLF, {u"a", u"b", u"c", u"d"}},
      {u"a\nb\rc", LineEnding::LF, {u"a", u"b", u"c"}},
      {u"a\rb\r", LineEnding::CR, {u"a", u"b"}},
      {u"a\n\nb\n\n\n", LineEnding::LF, {u"a", u"", u"b"}},
      {u"a\r\r\nb", LineEnding::CRLF, {u"a", u"", u"b"}},
      {u"\uFEFF\uFEFFa", LineEnding::None, {u"\uFEFFa"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(s8(c.text));
    SplitRecordsResult r = splitRecords(c.text);
    EXPECT_EQ(r.lineEnding, c.ending);
    std::vector<std::u16string> got(r.lines.begin(), r.lines.end());
    EXPECT_EQ(got, c.lines);
  }
  auto r = splitRecords(std::u16string(188, u'1'));
  EXPECT_EQ(r.lines.size(), 2u);
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(r.issues[0].code, "NO_LINE_BREAKS");
  EXPECT_TRUE(splitRecords(r94).issues.empty());
}

TEST(Analyze, EmptyTextsFail) {
  for (std::u16string t : {std::u16string(), std::u16string(u"\r\n\n\r")}) {
    AchAnalysis a = analyzeAch(t);
    EXPECT_EQ(codes(a), (std::vector<CodeLine>{{"EMPTY", 0}}));
    EXPECT_EQ(a.summary.status, "fail");
    EXPECT_EQ(a.lineCount(), 0u);
    EXPECT_FALSE(a.computed);
  }
  AchAnalysis bom = analyzeAch(u"\uFEFF");
  EXPECT_EQ(codes(bom), (std::vector<CodeLine>{{"EMPTY", 0}, {"BOM", 1}}));
}

TEST(Analyze, LineChecks) {
  Lines l = valid();
  l.insert(l.begin() + 4, u""); // line 5: empty
  l[2] += u"X";                 // line 3: 95 characters, read from its first 94
  setCols(l[3], 30, 30, u"\t"); // line 4: tab at 30, and a later bad character
  setCols(l[3], 40, 40, u"\u00e9");
  AchAnalysis a = analyzeLines(l);
  auto is = a.allIssues();
  auto find = [&](const std::string &code, uint32_t line) -> const Issue * {
    for (const Issue &i : is)
      if (i.code == code && i.line == line)
        return &i;
    return nullptr;
  };
  ASSERT_TRUE(find("LINE_LENGTH", 3));
  EXPECT_EQ(s8(find("LINE_LENGTH", 3)->message),
            "Record is 95 characters long; every record must be exactly 94.");
  EXPECT_EQ(s8(find("LINE_LENGTH", 5)->message),
            "Record is 0 characters long; every record must be exactly 94.");
  ASSERT_TRUE(find("UNKNOWN_RECORD", 5));
  EXPECT_EQ(s8(find("UNKNOWN_RECORD", 5)->message),
            "Unknown record type \" \". Records must start with 1, 5, 6, 7, 8 or 9.");
  ASSERT_TRUE(find("BAD_CHAR", 4));
  EXPECT_EQ(s8(find("BAD_CHAR", 4)->message),
            "Invalid character (code 9, tab) at position 30. Only printable ASCII is allowed.");
  int badOn4 = 0;
  for (const Issue &i : is)
    badOn4 += i.code == "BAD_CHAR" && i.line == 4u;
  EXPECT_EQ(badOn4, 1);
  // Line 3 was read from its first 94 characters: its trace is intact.
  EXPECT_FALSE(find("TRACE_FORMAT", 3));
  // Line checks come before the record issues of the same line and severity.
  std::vector<std::string> onLine5;
  for (const Issue &i : is)
    if (i.line == 5u)
      onLine5.emplace_back(i.code);
  EXPECT_EQ(onLine5, (std::vector<std::string>{"LINE_LENGTH", "UNKNOWN_RECORD"}));
}

TEST(Analyze, RecordPlacement) {
  std::u16string nines(94, u'9');
  {
    // Six nines before the File Control: they are the File Control; the real one comes after.
    Lines l = valid();
    l.insert(l.begin() + 13, u"999999");
    AchAnalysis a = analyzeLines(l);
    EXPECT_TRUE(has(a, "LINE_LENGTH", 14));
    EXPECT_EQ(a.fileControlLine, 14u);
    EXPECT_TRUE(has(a, "AFTER_FILE_CONTROL", 15));
  }
  {
    // Padding inside a batch leaves the batch open and the entry current.
    Lines l = valid();
    l.insert(l.begin() + 10, nines); // between the vendor entry and its addenda
    AchAnalysis a = analyzeLines(l);
    EXPECT_TRUE(has(a, "PADDING_BEFORE_CONTROL", 11));
    EXPECT_EQ(a.paddingLines, 7u);
    EXPECT_FALSE(has(a, "ADDENDA_ORPHAN", 12));
    EXPECT_TRUE(a.batchComputed(1));
  }
  {
    Lines l = valid();
    l.erase(l.begin());
    AchAnalysis a = analyzeLines(l);
    EXPECT_TRUE(has(a, "NO_FILE_HEADER", 1));
    EXPECT_TRUE(has(a, "NO_FILE_HEADER", 0));
    Lines m = valid();
    m.insert(m.begin(), u"2" + std::u16string(93, u' '));
    AchAnalysis b = analyzeLines(m);
    int n = 0;
    for (auto &[c, line] : codes(b))
      n += c == "NO_FILE_HEADER";
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(has(b, "NO_FILE_HEADER", 1));
  }
  {
    // Two Batch Headers in a row: the first batch keeps no totals but counts as a batch.
    Lines l = valid();
    l.erase(l.begin() + 7);
    AchAnalysis a = analyzeLines(l);
    EXPECT_TRUE(has(a, "MISSING_BATCH_CONTROL", 8));
    EXPECT_FALSE(a.batchComputed(0));
    EXPECT_EQ(a.computed->batchCount, 2);
    EXPECT_EQ(a.computed->entryAddendaCount, 3);
    EXPECT_FALSE(has(a, "FC_BATCH_COUNT", 13));
    EXPECT_EQ(a.summary.entryCount, 7);
  }
  {
    // An indicator of 1 followed by a Batch Control is missing its addenda; on the last line not.
    Lines l = valid();
    setCols(l[6], 79, 79, u"1");
    EXPECT_TRUE(has(analyzeLines(l), "ADDENDA_MISSING", 7));
    Lines last(l.begin(), l.begin() + 7);
    AchAnalysis a = analyzeAch(joinCrlf(last).substr(0, joinCrlf(last).size() - 2));
    EXPECT_FALSE(has(a, "ADDENDA_MISSING", 7));
  }
}

TEST(Analyze, Blocking) {
  Lines l = valid();
  EXPECT_EQ(analyzeLines(l).computed->blockCount, 2);
  l.push_back(std::u16string(94, u'9'));
  AchAnalysis a = analyzeLines(l);
  ASSERT_TRUE(has(a, "NOT_BLOCKED", 14));
  Lines m = valid();
  for (int i = 0; i < 10; ++i)
    m.push_back(std::u16string(94, u'9'));
  AchAnalysis b = analyzeLines(m);
  EXPECT_TRUE(has(b, "EXTRA_PADDING", 14));
  EXPECT_TRUE(has(b, "FC_BLOCK_COUNT", 14) == false);
}

TEST(Analyze, BatchOrder) {
  Lines l = valid();
  // A third batch: batch numbers 1, 3, 2 warn on the third.
  Lines third(l.begin() + 8, l.begin() + 13);
  setCols(l[8], 88, 94, u"0000003");
  setCols(l[12], 88, 94, u"0000003");
  for (auto &r : third) {
    if (r[0] == u'6' || r[0] == u'7')
      continue;
  }
  Lines withThird = l;
  withThird.insert(withThird.begin() + 13, third.begin(), third.end());
  AchAnalysis a = analyzeLines(withThird);
  EXPECT_TRUE(has(a, "BATCH_ORDER", 14));
  EXPECT_FALSE(has(a, "BATCH_ORDER", 9));
  // Letters are passed over: 1, AAAAAAA, 1 warns on the third.
  setCols(withThird[8], 88, 94, u"AAAAAAA");
  setCols(withThird[13], 88, 94, u"0000001");
  AchAnalysis b = analyzeLines(withThird);
  EXPECT_TRUE(has(b, "BATCH_ORDER", 14));
}

TEST(Analyze, PossibleDuplicates) {
  Lines l = valid();
  // The vendor payment again in batch 1 (credit), and once more: one issue lists all three.
  std::u16string dup = l[9];
  setCols(dup, 79, 79, u"0");
  Lines m = l;
  setCols(m[9], 79, 79, u"0");
  m.erase(m.begin() + 10); // drop the addenda so the indicators agree
  m.insert(m.begin() + 3, dup);
  m.insert(m.begin() + 4, dup);
  AchAnalysis a = analyzeLines(m);
  auto is = a.allIssues();
  int n = 0;
  for (const Issue &i : is)
    if (i.code == "POSSIBLE_DUPLICATE") {
      ++n;
      EXPECT_EQ(i.line, 5u);
      EXPECT_EQ(s8(i.message), "Possible duplicate payment: same routing, account, amount and "
                               "transaction code on lines 4, 5, 12.");
    }
  EXPECT_EQ(n, 1);
  // Two $0.00 prenotes are not payments.
  Lines p = valid();
  p.insert(p.begin() + 7, p[6]);
  EXPECT_FALSE(has(analyzeLines(p), "POSSIBLE_DUPLICATE", 8));
  // Routings that differ only in where their blanks stand are different routings.
  Lines q = valid();
  std::u16string a1 = q[2], a2 = q[2];
  setCols(a1, 4, 12, u"0210 0021");
  setCols(a2, 4, 12, u"02100 021");
  q[2] = a1;
  q.insert(q.begin() + 3, a2);
  EXPECT_FALSE(has(analyzeLines(q), "POSSIBLE_DUPLICATE", 4));
}

// Thousands of distinct entries with a few repeated payments and trace numbers among them, the
// expected findings worked out here by brute force: the lookups must find every repeat, name
// the first line, and group in order of first appearance, however the keys arrive.
TEST(Analyze, RepeatsAmongThousandsOfEntries) {
  Lines l = valid();
  Lines entries;
  for (int i = 0; i < 3000; ++i) {
    std::u16string e = l[2];
    std::u16string n = u16(std::to_string(1000000 + i));
    setCols(e, 13, 29, n);
    setCols(e, 80, 94, u"02100002" + u16(std::to_string(1000000 + i).substr(0, 7)));
    entries.push_back(e);
  }
  // Payment repeats: a group of three far apart, a pair side by side, and a same-key-but-other-
  // amount entry that is no repeat.
  for (int at : {2000, 2999})
    setCols(entries[at], 13, 29, u"1000010");
  setCols(entries[501], 13, 29, u"1000500");
  setCols(entries[1500], 13, 29, u"1000010");
  setCols(entries[1500], 30, 39, u"0000000001");
  // Trace repeats: one far back, and one of a trace not seen before that breaks the order.
  setCols(entries[2500], 80, 94, u"021000021000100");
  setCols(entries[2600], 80, 94, u"021000020999999");
  Lines m(l.begin(), l.begin() + 2);
  m.insert(m.end(), entries.begin(), entries.end());
  AchAnalysis a = analyzeLines(m);

  std::vector<std::string> dups, traces;
  for (const Issue &i : a.allIssues()) {
    if (i.code == "POSSIBLE_DUPLICATE")
      dups.push_back(std::to_string(*i.line) + ": " + s8(i.message));
    if (i.code == "TRACE_DUPLICATE")
      traces.push_back(std::to_string(*i.line));
  }
  // Lines are entry index + 3.
  const std::string msg = "Possible duplicate payment: same routing, account, amount and "
                          "transaction code on lines ";
  EXPECT_EQ(dups, (std::vector<std::string>{"504: " + msg + "503, 504.",
                                            "2003: " + msg + "13, 2003, 3002."}));
  EXPECT_EQ(traces, (std::vector<std::string>{"2503"}));
  EXPECT_TRUE(has(a, "TRACE_ORDER", 2503));
  EXPECT_TRUE(has(a, "TRACE_ORDER", 2603));
}

TEST(Analyze, IssuesSortBySeverityThenLine) {
  Lines l = valid();
  l.erase(l.begin() + 13);         // no File Control: an error without a line
  setCols(l[5], 55, 76, u"Sarah"); // a warning on line 6
  setCols(l[1], 76, 78, u"123");   // an info on line 2
  l[6].resize(80);                 // an error on line 7
  AchAnalysis a = analyzeLines(l);
  auto c = codes(a);
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(c.front(), (CodeLine{"NO_FILE_CONTROL", 0}));
  EXPECT_EQ(c.back(), (CodeLine{"SETTLEMENT_DATE_SET", 2}));
  int prevSev = 0;
  uint32_t prevLine = 0;
  for (const Issue &i : a.allIssues()) {
    int sev = static_cast<int>(i.severity);
    if (sev != prevSev)
      prevLine = 0;
    EXPECT_GE(sev, prevSev);
    EXPECT_GE(i.line.value_or(0), prevLine);
    prevSev = sev;
    prevLine = i.line.value_or(0);
  }
}

TEST(Analyze, IatBatchSkipsFieldRulesKeepsTotals) {
  Lines l = valid();
  setCols(l[1], 51, 53, u"IAT");
  setCols(l[2], 55, 76, u"");    // no RECEIVER_NAME for IAT
  setCols(l[3], 13, 29, u"a_b"); // no account or lowercase rule either
  AchAnalysis a = analyzeLines(l);
  EXPECT_EQ(codes(a), (std::vector<CodeLine>{{"IAT_LIMITED", 2}}));
  EXPECT_EQ(a.summary.totalCreditCents, 2093540);
}

TEST(Analyze, TooManyAddendaCountsTypeFiveOnly) {
  // A return addenda and then a payment addenda: one type 05, sequence 0002, no TOO_MANY_ADDENDA.
  Lines l = valid();
  std::u16string ret = u"799R01021000020000006" + std::u16string(58, u' ') + u"021000020000099";
  ASSERT_EQ(ret.size(), 94u);
  l.insert(l.begin() + 10, ret);
  setCols(l[11], 84, 87, u"0002");
  AchAnalysis a = analyzeLines(l);
  EXPECT_FALSE(has(a, "TOO_MANY_ADDENDA", 12));
  EXPECT_FALSE(has(a, "ADDENDA_SEQUENCE", 12));
}

TEST(Analyze, StoredIssuesAreBoundedButCounted) {
  // "1\n" repeated: two findings a line. The count stays exact when storage is full.
  const size_t lines = MAX_STORED_ISSUES / 2 + 1000;
  std::u16string t;
  t.reserve(lines * 2);
  for (size_t i = 0; i < lines; ++i)
    t += u"1\n";
  AchAnalysis a = analyzeAch(std::move(t));
  EXPECT_TRUE(a.issuesTruncated);
  EXPECT_EQ(a.issues.size(), MAX_STORED_ISSUES);
  // LINE_LENGTH on every line, DUP_FILE_HEADER on all but the first, seven File Header field
  // errors on the first, and NO_FILE_CONTROL once.
  EXPECT_EQ(a.summary.errors, static_cast<int64_t>(2 * lines + 7));
  EXPECT_EQ(a.summary.status, "fail");
}

TEST(Analyze, RecordOnALineTakesItsBatchLayout) {
  Lines l = valid();
  setCols(l[8], 51, 53, u"CTX");
  AchAnalysis a = analyzeLines(l);
  EXPECT_EQ(a.record(3).layout->id, LayoutId::ENTRY_DETAIL);
  EXPECT_EQ(a.record(10).layout->id, LayoutId::ENTRY_DETAIL_CTX);
  EXPECT_EQ(a.record(11).layout->id, LayoutId::ADDENDA_05);
  EXPECT_EQ(a.record(13).layout->id, LayoutId::BATCH_CONTROL);
  EXPECT_EQ(a.batchOpenedBefore(2), std::nullopt);
  EXPECT_EQ(a.batchOpenedBefore(3), 0u);
  EXPECT_EQ(a.batchOpenedBefore(9), 0u);
  EXPECT_EQ(a.batchOpenedBefore(10), 1u);
  EXPECT_EQ(a.entryLayout(5).id, LayoutId::ENTRY_DETAIL_CTX);
}
