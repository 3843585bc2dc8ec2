// Entry edits, raw patches, merge and reversal: every result must come back in the one shape
// with control records the checker agrees with; every refusal must leave the text untouched.
#include "ach/edit.hpp"
#include "ach/generator.hpp"
#include "test_util.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace ach;
using namespace ach::test;

namespace {

const AnalyzeOptions TODAY{CivilDate{2026, 11, 30}};

std::vector<std::string> codes(const AchAnalysis &a) {
  std::vector<std::string> out;
  for (const auto &i : a.allIssues())
    out.emplace_back(i.code);
  return out;
}

// The shape every writer produces: 94-character records, each followed by CR LF, a multiple of
// 10 records, and control records that agree with the records they close.
void expectWellFormed(const std::u16string &text) {
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
  auto lines = splitRecords(text).lines;
  EXPECT_EQ(lines.size() % 10, 0u);
  for (auto l : lines)
    EXPECT_EQ(l.size(), 94u);
  EXPECT_EQ(text.size(), lines.size() * 96);
  static const std::set<std::string> STRUCTURE = {"LINE_LENGTH",
                                                  "BAD_CHAR",
                                                  "MISSING_BATCH_CONTROL",
                                                  "NOT_BLOCKED",
                                                  "EXTRA_PADDING",
                                                  "PADDING_BEFORE_CONTROL",
                                                  "AFTER_FILE_CONTROL",
                                                  "NO_FILE_CONTROL",
                                                  "BC_COUNT",
                                                  "BC_HASH",
                                                  "BC_DEBIT",
                                                  "BC_CREDIT",
                                                  "BC_SERVICE_CLASS",
                                                  "BC_COMPANY_ID",
                                                  "BC_ODFI",
                                                  "BC_BATCH_NUMBER",
                                                  "FC_BATCH_COUNT",
                                                  "FC_BLOCK_COUNT",
                                                  "FC_COUNT",
                                                  "FC_HASH",
                                                  "FC_DEBIT",
                                                  "FC_CREDIT"};
  for (const auto &c : codes(analyzeAch(text, TODAY)))
    EXPECT_EQ(STRUCTURE.count(c), 0u) << c;
}

std::u16string cols(const std::u16string &text, size_t lineNo, int start, int end) {
  auto l = splitRecords(text).lines.at(lineNo - 1);
  return std::u16string(
      l.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1)));
}

// The valid sample's second batch turned into a CTX batch: the vendor entry declares its one
// addenda at 55-58 and carries its name at 59-74.
std::u16string ctxSample() {
  auto lines = sampleLines("valid-payroll.ach");
  setCols(lines[8], 51, 53, u"CTX");
  setCols(lines[9], 55, 58, u"0001");
  setCols(lines[9], 59, 76, u"NORTHWIND SUPPLY");
  setCols(lines[11], 55, 58, u"0000");
  setCols(lines[11], 59, 76, u"ACME OPERATING");
  return joinCrlf(lines);
}

} // namespace

TEST(EditUpdate, EachFieldIsWrittenAndControlsFollow) {
  const std::u16string valid = readSample("valid-payroll.ach");
  struct Case {
    const char *what;
    EntryPatch patch;
    int start, end;
    std::u16string expected;
  };
  std::vector<Case> cases = {
      {"amount", {.amountCents = 123456.5}, 30, 39, u"0000123457"},
      {"code", {.transactionCode = u"32"}, 2, 3, u"32"},
      {"routing digits only", {.routing = u"0260-0959-3"}, 4, 12, u"026009593"},
      {"account folded, case kept", {.account = u"  \u00c9ab-12  "}, 13, 29, u"Eab-12           "},
      {"account of the full width",
       {.account = u"12345678901234567"},
       13,
       29,
       u"12345678901234567"},
      {"name folded and upper-cased",
       {.receiverName = u"Jos\u00e9 P\u00e9rez"},
       55,
       76,
       u"JOSE PEREZ            "},
      {"identification", {.identificationNumber = u"emp-9"}, 40, 54, u"EMP-9          "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EditResult r = updateAchEntry(valid, 3, c.patch);
    ASSERT_FALSE(r.error) << s8(*r.error);
    EXPECT_EQ(cols(r.text, 3, c.start, c.end), c.expected);
    expectWellFormed(r.text);
  }
  // A debit code in a credits-only batch is taken as asked; the checker names the mismatch.
  EditResult debit = updateAchEntry(valid, 3, {.transactionCode = u"27"});
  ASSERT_FALSE(debit.error);
  EXPECT_EQ(cols(debit.text, 2, 2, 4), u"220");
  auto found = codes(analyzeAch(debit.text, TODAY));
  EXPECT_NE(std::find(found.begin(), found.end(), "DEBIT_IN_CREDIT_BATCH"), found.end());
  // The new amount reaches the Batch Control and the File Control.
  EditResult amount = updateAchEntry(valid, 3, {.amountCents = 100});
  EXPECT_EQ(cols(amount.text, 8, 33, 44), u"000000598565");
  EXPECT_EQ(cols(amount.text, 14, 44, 55), u"000001848565");
}

TEST(EditUpdate, RefusalsLeaveTheTextAsItWas) {
  // LF endings and a byte-order mark: a refusal returns exactly this text.
  auto lines = sampleLines("valid-payroll.ach");
  std::u16string input = u"\uFEFF";
  for (const auto &l : lines)
    input += l + u"\n";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int64_t line;
    EntryPatch patch;
    const char *message;
  };
  std::vector<Case> cases = {
      {2, {.amountCents = 1}, "Target line is not an Entry Detail record."},
      {0, {.amountCents = 1}, "Target line is not an Entry Detail record."},
      {21, {.amountCents = 1}, "Target line is not an Entry Detail record."},
      {3, {.transactionCode = u"99"}, "Invalid transaction code \"99\"."},
      {3, {.transactionCode = u"2"}, "Invalid transaction code \"2\"."},
      {3, {.routing = u"111000615"}, "Routing number \"111000615\" fails the ABA check digit."},
      {3, {.account = u" \t "}, "Account number cannot be blank."},
      {3,
       {.account = u"123456789012345678"},
       "Account number \"123456789012345678\" is longer than 17 characters."},
      {3, {.amountCents = -1}, "Amount must be zero or positive."},
      {3, {.amountCents = nan}, "Amount must be zero or positive."},
      {3, {.amountCents = inf}, "Amount must be zero or positive."},
      {3,
       {.amountCents = 1e10},
       "Amount is too large for the 10-digit amount field (at most $99,999,999.99)."},
      {3,
       {.amountCents = 9999999999.5},
       "Amount is too large for the 10-digit amount field (at most $99,999,999.99)."},
      // The first refusal wins, and nothing of the valid code before it is kept.
      {3,
       {.transactionCode = u"27", .routing = u"1"},
       "Routing number \"1\" fails the ABA check digit."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    EditResult r = updateAchEntry(input, c.line, c.patch);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(s8(*r.error), c.message);
    EXPECT_EQ(r.text, input);
  }
  // The largest amount that fits is taken; a blank name is accepted by an update.
  EditResult max = updateAchEntry(input, 3, {.amountCents = 9999999999.4, .receiverName = u""});
  ASSERT_FALSE(max.error);
  EXPECT_EQ(cols(max.text, 3, 30, 39), u"9999999999");
  EXPECT_EQ(max.text.front(), u'1'); // the byte-order mark does not survive a change
  expectWellFormed(max.text);
}

TEST(EditUpdate, CtxEntryKeepsItsAddendaCountAndReserve) {
  const std::u16string ctx = ctxSample();
  EditResult r = updateAchEntry(ctx, 10,
                                {.transactionCode = u"22",
                                 .routing = u"026009593",
                                 .account = u"7788990011",
                                 .amountCents = 1250000,
                                 .receiverName = u"Northwind Supply Company",
                                 .identificationNumber = u"INV-20931"});
  ASSERT_FALSE(r.error);
  EXPECT_EQ(cols(r.text, 10, 55, 58), u"0001");
  EXPECT_EQ(cols(r.text, 10, 59, 74), u"NORTHWIND SUPPLY");
  EXPECT_EQ(cols(r.text, 10, 75, 76), u"  ");
  // Saving without a change gives the file back as it was.
  EXPECT_EQ(r.text, ctx);
  expectWellFormed(r.text);
}

TEST(EditAdd, AppendsToTheBatchWithTheNextTraceOfTheFile) {
  const std::u16string valid = readSample("valid-payroll.ach");
  EntryPatch e{.transactionCode = u"22",
               .routing = u"021000021",
               .account = u"555",
               .amountCents = 1000,
               .receiverName = u"  new payee "};
  EditResult r = addAchEntry(valid, e, 1);
  ASSERT_FALSE(r.error) << s8(*r.error);
  // Sequences 1 to 7 run over both batches: the new entry of batch 1 gets 8.
  std::u16string expected = u"622021000021" + std::u16string(u"555").append(14, u' ') +
                            u"0000001000" + std::u16string(15, u' ') +
                            std::u16string(u"NEW PAYEE").append(13, u' ') + u"  0" + u"02100002" +
                            u"0000008";
  EXPECT_EQ(cols(r.text, 8, 1, 94), expected);
  EXPECT_EQ(cols(r.text, 9, 1, 1), u"8");
  EXPECT_EQ(cols(r.text, 9, 5, 10), u"000006");
  expectWellFormed(r.text);

  // In a CTX batch the name goes to 59-74 and the entry declares no addenda.
  EditResult c = addAchEntry(ctxSample(), e, 2);
  ASSERT_FALSE(c.error);
  EXPECT_EQ(cols(c.text, 13, 55, 76), u"0000NEW PAYEE         ");
  expectWellFormed(c.text);
}

TEST(EditAdd, TraceSequencesAreReadAsDigitsOnly) {
  auto lines = sampleLines("valid-payroll.ach");
  // Text that a lenient number reader would take for 10,000,000 or 31 is not a sequence;
  // surrounding blanks are, and a blank sequence counts as 0.
  setCols(lines[11], 88, 94, u"1e7");
  setCols(lines[9], 88, 94, u"0x1F");
  setCols(lines[6], 88, 94, u"     5 ");
  setCols(lines[5], 88, 94, u"");
  EntryPatch e{.transactionCode = u"22",
               .routing = u"021000021",
               .account = u"1",
               .amountCents = 0,
               .receiverName = u"X"};
  EditResult r = addAchEntry(joinCrlf(lines), e, 1);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(cols(r.text, 8, 88, 94), u"0000006");

  // No sequence left to give.
  setCols(lines[2], 88, 94, u"9999999");
  EditResult full = addAchEntry(joinCrlf(lines), e, 1);
  ASSERT_TRUE(full.error);
  EXPECT_EQ(s8(*full.error), "No trace sequence number is left: the file already uses 9999999.");
}

TEST(EditAdd, Refusals) {
  const std::u16string valid = readSample("valid-payroll.ach");
  EntryPatch ok{.transactionCode = u"22",
                .routing = u"021000021",
                .account = u"1",
                .amountCents = 5,
                .receiverName = u"X"};
  auto without = [&](auto change) {
    EntryPatch p = ok;
    change(p);
    return p;
  };
  auto lines = sampleLines("valid-payroll.ach");
  lines.erase(lines.begin() + 7); // the first batch loses its Batch Control
  const std::u16string noControl = joinCrlf(lines);
  struct Case {
    std::u16string text;
    EntryPatch entry;
    int64_t batch;
    const char *message;
  };
  std::vector<Case> cases = {
      {valid, without([](EntryPatch &p) { p.receiverName = u" \u00a0 "; }), 1,
       "Receiver name cannot be blank."},
      {valid, without([](EntryPatch &p) { p.receiverName.reset(); }), 1,
       "Receiver name cannot be blank."},
      {valid, without([](EntryPatch &p) { p.amountCents.reset(); }), 1,
       "Amount must be zero or positive."},
      {valid, without([](EntryPatch &p) { p.amountCents = 2e10; }), 1,
       "Amount is too large for the 10-digit amount field (at most $99,999,999.99)."},
      {valid, without([](EntryPatch &p) { p.transactionCode = u"20"; }), 1,
       "Invalid transaction code \"20\"."},
      {valid, ok, 3, "Could not find a valid batch (5/8 records) to add the entry to."},
      {valid, ok, 0, "Could not find a valid batch (5/8 records) to add the entry to."},
      // The first batch has no Batch Control: a later batch's does not count for it.
      {noControl, ok, 1, "Could not find a valid batch (5/8 records) to add the entry to."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    EditResult r = addAchEntry(c.text, c.entry, c.batch);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(s8(*r.error), c.message);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(EditRawLine, PatchesColumnsAndTheRecalculationKeepsWhatItOwns) {
  const std::u16string valid = readSample("valid-payroll.ach");
  const std::u16string broken = readSample("broken-payroll.ach");
  // The check digit fix of the raw view: one digit, right-aligned, filled with 0.
  FieldPatch digit{12, 12, u"4", u"0", true};
  EditResult r = updateAchRawLine(broken, 4, std::span(&digit, 1));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(cols(r.text, 4, 4, 12), u"111000614");

  std::vector<FieldPatch> patches = {
      {88, 94, u"123456789", u"0", true},        // too long, right-aligned: keeps its last 7
      {41, 50, u"ABCDEFGHIJKLMNOP", u"", false}, // too long, left-aligned: keeps its first 10
      {0, 3, u"X", u" ", false},                 // off the record: skipped
      {90, 95, u"X", u" ", false},               // off the record: skipped
      {5, 4, u"X", u" ", false},                 // no width: skipped
      {5.5, 6, u"X", u" ", false},               // not a column: skipped
  };
  EditResult h = updateAchRawLine(valid, 2, patches);
  ASSERT_FALSE(h.error);
  EXPECT_EQ(cols(h.text, 2, 1, 4), u"5220");
  EXPECT_EQ(cols(h.text, 2, 88, 94), u"3456789");
  // The header's company id reappears in its Batch Control.
  EXPECT_EQ(cols(h.text, 8, 45, 54), u"ABCDEFGHIJ");
  EXPECT_EQ(cols(h.text, 8, 88, 94), u"3456789");
  expectWellFormed(h.text);

  // A patch to a Batch Control's totals does not last; a fill of several characters uses its
  // first, so the field keeps its width.
  std::vector<FieldPatch> totals = {{33, 44, u"1", u"xyz", true}};
  EditResult t = updateAchRawLine(valid, 8, totals);
  EXPECT_EQ(t.text, valid);

  EditResult none = updateAchRawLine(valid, 21, patches);
  ASSERT_TRUE(none.error);
  EXPECT_EQ(s8(*none.error), "Line 21 does not exist.");
  EXPECT_EQ(none.text, valid);
}

TEST(EditDelete, RemovesTheEntryWithItsAddenda) {
  const std::u16string valid = readSample("valid-payroll.ach");
  EditResult r = deleteAchEntry(valid, 10);
  EXPECT_FALSE(r.error);
  auto lines = splitRecords(r.text).lines;
  EXPECT_EQ(lines[9].substr(0, 3), u"627"); // the offset entry follows directly
  EXPECT_EQ(cols(r.text, 11, 5, 10), u"000001");
  expectWellFormed(r.text);

  // An addenda separated from the entry by another record stays.
  auto l = sampleLines("valid-payroll.ach");
  std::swap(l[9], l[10]); // addenda now before its entry, right after line 9's header
  std::u16string odd = joinCrlf(l);
  EditResult kept = deleteAchEntry(odd, 11);
  EXPECT_EQ(cols(kept.text, 10, 1, 3), u"705");

  // Not an entry: the text comes back as it was.
  for (int64_t line : {0, 1, 2, 10, 15, 99}) {
    EditResult same = deleteAchEntry(odd, line);
    EXPECT_EQ(same.text, odd) << line;
    EXPECT_FALSE(same.error);
  }
}

TEST(EditDelete, TheLastEntryLeavesAnEmptyBatchWithZeroTotals) {
  std::u16string t = readSample("valid-payroll.ach");
  for (int i = 0; i < 5; ++i)
    t = deleteAchEntry(t, 3).text;
  std::u16string zeros = u"8220" + std::u16string(40, u'0') + u"1234567890";
  EXPECT_EQ(cols(t, 3, 1, 54), zeros);
  expectWellFormed(t);
}

TEST(Merge, NumbersTheBatchesAndRecomputesTheFile) {
  const std::u16string valid = readSample("valid-payroll.ach");
  std::vector<std::u16string> texts = {valid, readSample("broken-payroll.ach"), valid};
  MergeResult m = mergeAchFiles(texts);
  ASSERT_TRUE(m.errors.empty());
  EXPECT_EQ(m.batchCount, 6);
  AchAnalysis a = analyzeAch(m.text, TODAY);
  ASSERT_EQ(a.batches.size(), 6u);
  for (size_t b = 0; b < 6; ++b) {
    std::u16string n;
    appendInt(n, static_cast<int64_t>(b) + 1);
    n.insert(0, 7 - n.size(), u'0');
    EXPECT_EQ(cols(m.text, a.batches[b].headerLine, 88, 94), n);
    EXPECT_EQ(cols(m.text, a.batches[b].controlLine, 88, 94), n);
  }
  // The first file's header; every trace number kept (so each appears more than once).
  EXPECT_EQ(cols(m.text, 1, 1, 94), cols(valid, 1, 1, 94));
  expectWellFormed(m.text);
}

TEST(Merge, Refusals) {
  const std::u16string valid = readSample("valid-payroll.ach");
  auto lines = sampleLines("valid-payroll.ach");
  lines.resize(13); // no File Control
  const std::u16string noControl = joinCrlf(lines);
  const std::u16string noBatches = cols(valid, 1, 1, 94) + u"\r\n" + cols(valid, 14, 1, 94);
  struct Case {
    std::vector<std::u16string> texts;
    std::vector<std::string> errors;
  };
  std::vector<Case> cases = {
      {{}, {"Select at least 2 ACH files to merge."}},
      {{valid}, {"Select at least 2 ACH files to merge."}},
      {{valid, noControl}, {"File #2 is missing a File Header or File Control record."}},
      {{noControl, valid, u""},
       {"File #1 is missing a File Header or File Control record.",
        "File #3 is missing a File Header or File Control record."}},
      {{noBatches, noBatches}, {"No batches found in the selected files."}},
  };
  for (const auto &c : cases) {
    MergeResult m = mergeAchFiles(c.texts);
    std::vector<std::string> got;
    for (const auto &e : m.errors)
      got.push_back(s8(e));
    EXPECT_EQ(got, c.errors);
    EXPECT_TRUE(m.text.empty());
    EXPECT_EQ(m.batchCount, 0);
  }
}

TEST(Reversal, FlipsTheCodesOfTheMapAndMarksTheBatches) {
  auto lines = sampleLines("valid-payroll.ach");
  setCols(lines[4], 2, 3, u"21");                            // a return: no reversing code
  lines.insert(lines.begin() + 8, std::u16string(94, u'9')); // padding inside the file
  ReversalResult r = reverseAchFile(joinCrlf(lines));
  EXPECT_EQ(r.flippedCount, 6);
  std::vector<std::u16string> expectCodes = {u"27", u"27", u"21", u"27", u"28"};
  for (size_t i = 0; i < expectCodes.size(); ++i)
    EXPECT_EQ(cols(r.text, 3 + i, 2, 3), expectCodes[i]);
  EXPECT_EQ(cols(r.text, 2, 2, 4), u"225");
  EXPECT_EQ(cols(r.text, 8, 2, 4), u"225");
  EXPECT_EQ(cols(r.text, 9, 2, 4), u"200"); // mixed batches keep their class
  EXPECT_EQ(cols(r.text, 10, 2, 3), u"27");
  EXPECT_EQ(cols(r.text, 12, 2, 3), u"22");
  EXPECT_EQ(cols(r.text, 2, 54, 63), u"REVERSAL  ");
  EXPECT_EQ(cols(r.text, 9, 54, 63), u"REVERSAL  ");
  // Amounts stay; the totals follow the new directions.
  AchAnalysis a = analyzeAch(r.text, TODAY);
  ASSERT_TRUE(a.computed);
  EXPECT_EQ(a.computed->totalDebit, 843540 - 312500 + 1250000);
  EXPECT_EQ(a.computed->totalCredit, 312500 + 1250000);
  EXPECT_EQ(a.fileControlLine, 14u); // the stray padding is gone
  expectWellFormed(r.text);
}

TEST(Reversal, TheMapPairsEachCodeWithItsOppositeOfTheSameAccount) {
  EXPECT_EQ(reversalTxMap().size(), 14u);
  for (const auto &p : reversalTxMap()) {
    const TransactionCodeInfo *a = lookupTransactionCode(p.code);
    const TransactionCodeInfo *b = lookupTransactionCode(p.reversing);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->account, b->account);
    EXPECT_NE(a->direction, b->direction);
    EXPECT_EQ(reversingCode(p.reversing), p.code);
  }
  for (auto none : {u"21", u"24", u"53", u"56", u"29"})
    EXPECT_FALSE(reversingCode(none));
}

TEST(Merge, TwoGeneratedFilesPassTheChecker) {
  GeneratorConfig cfg;
  cfg.destRouting = u"021000021";
  cfg.destName = u"JPMorgan Chase";
  cfg.originId = u"1234567890";
  cfg.companyName = u"Acme Widgets";
  cfg.effectiveDate = u"2026-12-01";
  const LocalDateTime now{2026, 11, 30, 9, 15};
  std::vector<std::vector<std::u16string>> payroll = {
      {u"Alice", u"021000021", u"111", u"100.00", u"credit", u"A1", u""},
      {u"Bob", u"026009593", u"222", u"50.25", u"savings credit", u"B1", u"NOTE"}};
  GeneratorResult first = csvToAch(payroll, PAYEE_ROW_MAP, cfg, now);
  cfg.destRouting = u"026009593"; // another ODFI, so the two files' trace numbers differ
  cfg.secCode = u"CCD";
  std::vector<std::vector<std::u16string>> collections = {
      {u"Carol", u"121000358", u"333", u"75.00", u"debit", u"C1", u""}};
  GeneratorResult second = csvToAch(collections, PAYEE_ROW_MAP, cfg, now);
  ASSERT_TRUE(first.errors.empty() && second.errors.empty());

  std::vector<std::u16string> texts = {first.text, second.text};
  MergeResult m = mergeAchFiles(texts);
  ASSERT_TRUE(m.errors.empty());
  EXPECT_EQ(m.batchCount, 2);
  AchAnalysis a = analyzeAch(m.text, TODAY);
  EXPECT_EQ(codes(a), std::vector<std::string>{});
  ASSERT_EQ(a.batches.size(), 2u);
  EXPECT_EQ(cols(m.text, a.batches[1].headerLine, 88, 94), u"0000002");
  EXPECT_EQ(a.summary.totalCreditCents, 15025);
  EXPECT_EQ(a.summary.totalDebitCents, 7500);
  expectWellFormed(m.text);
}
