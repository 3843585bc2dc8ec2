// The repair: the fixes it reports, the shape it writes, and that a repaired text is stable.
#include "ach/autofix.hpp"
#include "test_util.hpp"

#include "ach/recalc.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ach;
using namespace ach::test;

namespace {

std::vector<std::string> fixes(const AutoFixResult &r) {
  return s8All(r.fixes);
}

// The repair, and the check that answers without writing the repaired text agreeing with it.
AutoFixResult autoFix(std::u16string_view t) {
  // The repair and the dry-run check are both run on the same text, so every test that goes
  // through this helper also checks that checkRepair agrees with autoFixAch on the changed flag
  // and on the error list. A mismatch fails the calling test, but the repair's result is still
  // returned.
  AutoFixResult r = autoFixAch(t);
  RepairCheck c = checkRepair(t);
  EXPECT_EQ(c.changed, r.changed);
  EXPECT_EQ(s8All(c.errors), s8All(r.errors));
  return r;
}

} // namespace

// The valid sample must come back identical, with no fixes and changed false.
TEST(AutoFix, ValidSampleIsLeftAlone) {
  std::u16string t = readSample("valid-payroll.ach");
  AutoFixResult r = autoFix(t);
  EXPECT_TRUE(r.fixes.empty());
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.text, t);
}

TEST(AutoFix, BrokenSampleGetsItsFourFixesAndThenPasses) {
  AutoFixResult r = autoFix(readSample("broken-payroll.ach"));
  EXPECT_EQ(fixes(r),
            (std::vector<std::string>{"Padded/trimmed 1 record(s) to 94 characters",
                                      "Uppercased alphanumeric text in 1 record(s)",
                                      "Recalculated 1 Batch Control record(s)",
                                      "Recalculated File Control totals and block count"}));
  EXPECT_TRUE(r.changed);
  // This is the stability check. Repairing the repaired text must report nothing and return it
  // unchanged.
  AutoFixResult again = autoFix(r.text);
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

namespace {

// The valid sample's 14 records, without padding and line breaks.
std::vector<std::u16string> validRecords() {
  // The sample has 20 lines: 14 records and then 6 all-nines padding lines. resize(14) drops the
  // padding.
  auto l = sampleLines("valid-payroll.ach");
  l.resize(14);
  return l;
}

// The codes come out in the order allIssues gives them, so a comparison against a list also checks
// that order.
std::vector<std::string> analysisCodes(const std::u16string &text) {
  std::vector<std::string> out;
  for (const auto &i : analyzeAch(text, {CivilDate{2026, 12, 1}}).allIssues())
    out.emplace_back(i.code);
  return out;
}

// A full 94-character record of nines, the form of a block-padding line.
const std::u16string NINES(94, u'9');

} // namespace

// Text with no records comes back as it was. This includes a lone U+FEFF, although the byte-order
// mark case below removes one that precedes records.
TEST(AutoFix, TextsWithoutRecordsComeBackUnchanged) {
  for (std::u16string t : {u"", u"\uFEFF", u"\r\n\r\n", u"\n", u"\r"}) {
    AutoFixResult r = autoFix(t);
    EXPECT_EQ(r.text, t);
    EXPECT_TRUE(r.fixes.empty());
    EXPECT_FALSE(r.changed);
  }
}

// Every case must end as exactly the valid sample text. Only the fixes reported and the changed
// flag differ. "No final CR LF" and "CR LF mixed with LF" reach that text without any fix and with
// changed false.
TEST(AutoFix, LineBreaksBomAndPaddingComeBackInTheOneShape) {
  const std::u16string valid = readSample("valid-payroll.ach");
  auto recs = validRecords();
  auto padded = sampleLines("valid-payroll.ach");
  struct Case {
    const char *name;
    std::u16string input;
    std::vector<std::string> fixes;
    bool changed;
  };
  std::vector<std::u16string> misplaced = recs;
  misplaced.insert(misplaced.begin() + 8, NINES); // between the two batches
  std::vector<std::u16string> shortPad = padded;
  // Index 15 is one of the padding lines (14 to 19), cut to 93 characters. It is fixed as a record
  // of the wrong length, not as a padding-line change.
  shortPad[15].pop_back();
  // "Padding missing" gives 14 records, which need 6 padding lines to reach 20. In "misplaced
  // padding" the nines at index 8 are removed first, and then the same 6 lines are added.
  std::vector<Case> cases = {
      {"LF", joinWith(padded, u"\n") + u"\n", {"Normalized line endings to CRLF"}, true},
      {"lone CR", joinWith(padded, u"\r"), {"Normalized line endings to CRLF"}, true},
      {"no line breaks", joinWith(padded, u""), {"Normalized line endings to CRLF"}, true},
      {"byte-order mark", u"\uFEFF" + valid, {"Removed UTF-8 BOM"}, true},
      {"no final CR LF", valid.substr(0, valid.size() - 2), {}, false},
      {"CR LF mixed with LF",
       joinWith({padded.begin(), padded.begin() + 3}, u"\r\n") + u"\n" +
           joinWith({padded.begin() + 3, padded.end()}, u"\n"),
       {},
       false},
      {"padding missing",
       joinCrlf(recs),
       {"Adjusted block-padding lines (0 \u2192 6) to reach a multiple of 10"},
       true},
      {"misplaced padding",
       joinCrlf(misplaced),
       {"Removed 1 misplaced padding line(s)",
        "Adjusted block-padding lines (0 \u2192 6) to reach a multiple of 10"},
       true},
      {"short padding", joinCrlf(shortPad), {"Padded/trimmed 1 record(s) to 94 characters"}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    AutoFixResult r = autoFix(c.input);
    EXPECT_EQ(fixes(r), c.fixes);
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(r.text, valid);
  }
}

// The one header record plus a final LF needs 9 padding lines to reach 10. No line-ending fix is
// reported for it. The first 96 units are the 94-character header and CR LF.
TEST(AutoFix, ASingleRecordEndingInLfGetsNoLineEndingFix) {
  std::u16string header = validRecords()[0];
  AutoFixResult r = autoFix(header + u"\n");
  EXPECT_EQ(fixes(r), (std::vector<std::string>{
                          "Adjusted block-padding lines (0 \u2192 9) to reach a multiple of 10"}));
  EXPECT_EQ(r.text.substr(0, 96), header + u"\r\n");
}

TEST(AutoFix, PaddingIsRebuiltToTheNextMultipleOfTen) {
  // Ten records and a whole block of padding: the block goes.
  auto recs = validRecords();
  // The steps build a list of 10. First the 8 records of the header and batch one, plus records 12
  // and 13 (10). The erase at index 8 then drops record 12 (9), and record 13 is added again (10).
  std::vector<std::u16string> ten(recs.begin(), recs.begin() + 8);
  ten.push_back(recs[12]);
  ten.push_back(recs[13]);
  ten.erase(ten.begin() + 8); // File Header, batch one, File Control: nine records
  ten.push_back(recs[13]);    // and a second File Control: ten
  std::vector<std::u16string> withBlock = ten;
  for (int i = 0; i < 10; ++i)
    withBlock.push_back(NINES);
  // Ten records already make a multiple of ten, so all 10 padding lines are removed. Only the last
  // fix reported is checked.
  AutoFixResult r = autoFix(joinCrlf(withBlock));
  ASSERT_FALSE(r.fixes.empty());
  EXPECT_EQ(s8(r.fixes.back()),
            "Adjusted block-padding lines (10 \u2192 0) to reach a multiple of 10");
  EXPECT_EQ(splitRecords(r.text).lines.size(), 10u);
}

TEST(AutoFix, BlockCountFollowsTheFileControlOnceMisplacedPaddingIsGone) {
  auto recs = validRecords();
  std::vector<std::u16string> lines(recs.begin(), recs.begin() + 8); // header and batch one
  lines.push_back(NINES);
  lines.push_back(NINES);
  // Right for position 11: one batch, two blocks.
  lines.push_back(u"9000001000002000000050064507177000000000000000000843540" +
                  std::u16string(39, u' '));
  // After the two nines lines are removed, 9 records remain. One padding line makes 10, which is
  // one block. The block count in columns 8-13 is therefore rewritten from 000002 to 000001, as
  // out[8] shows.
  AutoFixResult r = autoFix(joinCrlf(lines));
  EXPECT_EQ(fixes(r), (std::vector<std::string>{
                          "Removed 2 misplaced padding line(s)",
                          "Recalculated File Control totals and block count",
                          "Adjusted block-padding lines (0 \u2192 1) to reach a multiple of 10"}));
  auto out = splitRecords(r.text).lines;
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[8].substr(0, 13), u"9000001000001");
  EXPECT_TRUE(analysisCodes(r.text).empty());
}

TEST(AutoFix, EmptyLinesBetweenRecordsAreDroppedNotTurnedIntoRecords) {
  auto lines = sampleLines("valid-payroll.ach");
  lines.insert(lines.begin() + 5, u"");
  lines.insert(lines.begin() + 1, u"   ");
  lines.insert(lines.begin() + 12, u"\u0001\u0002\t");              // blank once folded
  lines.insert(lines.begin() + 3, std::u16string(94, u' ') + u"X"); // blank once fitted
  // Four inserted lines hold no record. One is empty, one is spaces, one is control characters and
  // a tab, and one is 94 spaces and an X. All four are counted in a single fix, and the result is
  // the sample itself.
  AutoFixResult r = autoFix(joinCrlf(lines));
  EXPECT_EQ(fixes(r), (std::vector<std::string>{"Removed 4 empty line(s)"}));
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.text, readSample("valid-payroll.ach"));
}

TEST(AutoFix, WithoutFileControlPaddingIsAppendedAndASecondRepairChangesNothing) {
  auto recs = validRecords();
  recs.pop_back();
  // With the File Control gone, 13 records remain, and 7 padding lines bring them to 20.
  AutoFixResult r = autoFix(joinCrlf(recs));
  EXPECT_EQ(splitRecords(r.text).lines.size(), 20u);
  EXPECT_TRUE(r.changed);
  AutoFixResult again = autoFix(r.text);
  EXPECT_EQ(again.text, r.text);
  EXPECT_FALSE(again.changed); // padding removed as misplaced and appended anew: the same text
  // Fixes are reported even though changed is false, because the text they produce is the one
  // already given.
  EXPECT_EQ(fixes(again),
            (std::vector<std::string>{
                "Removed 7 misplaced padding line(s)",
                "Adjusted block-padding lines (0 \u2192 7) to reach a multiple of 10"}));
}

TEST(AutoFix, FoldingKeepsEveryFieldInItsColumns) {
  auto lines = sampleLines("valid-payroll.ach");
  // A ligature (two characters folded) and a decomposed accent (one character folded).
  setCols(lines[2], 55, 76, u"JO\uFB01N A SMITH");  // "JOﬁN" folds to "JOFIN"
  setCols(lines[3], 55, 76, u"MARIA GARCI\u0301A"); // I + combining acute
  setCols(lines[4], 55, 76, u"DAVID CHEN \u00C6\u00DF");
  // Folding can change a field's character count. Each field is still fitted back to columns
  // 55-76, so columns 1-54 and 77-94 must stay exactly as in the sample.
  AutoFixResult r = autoFix(joinCrlf(lines));
  EXPECT_EQ(fixes(r),
            (std::vector<std::string>{"Converted non-ASCII characters to ASCII in 3 record(s)",
                                      "Uppercased alphanumeric text in 2 record(s)"}));
  auto out = splitRecords(r.text).lines;
  auto valid = sampleLines("valid-payroll.ach");
  EXPECT_EQ(out[2].substr(54, 22), u"JOFIN A SMITH         ");
  EXPECT_EQ(out[3].substr(54, 22), u"MARIA GARCIA          ");
  EXPECT_EQ(out[4].substr(54, 22), u"DAVID CHEN  SS        ");
  for (int i : {2, 3, 4}) { // every other column as it was
    EXPECT_EQ(out[i].substr(0, 54), valid[i].substr(0, 54));
    EXPECT_EQ(out[i].substr(76), valid[i].substr(76));
  }
  EXPECT_EQ(autoFix(r.text).text, r.text);
}

TEST(AutoFix, UpperCasesOnlyTheAlphanumericFieldsOfItsLayout) {
  auto lines = sampleLines("valid-payroll.ach");
  // A CTX batch: addenda count 55-58 and account are never upper-cased; addenda keep lower case.
  setCols(lines[8], 51, 53, u"CTX");
  setCols(lines[9], 13, 29, u"acct77889900x");
  setCols(lines[9], 55, 58, u"0o01");
  setCols(lines[9], 59, 74, u"northwind supply");
  setCols(lines[10], 4, 83, u"inv 20931 net30");
  AutoFixResult r = autoFix(joinCrlf(lines));
  auto out = splitRecords(r.text).lines;
  // The account keeps its lower case and is space-filled to the 17 characters of columns 13-29.
  EXPECT_EQ(out[9].substr(12, 17), u"acct77889900x    ");
  EXPECT_EQ(out[9].substr(54, 4), u"0o01");
  EXPECT_EQ(out[9].substr(58, 16), u"NORTHWIND SUPPLY");
  EXPECT_EQ(out[10].substr(3, 15), u"inv 20931 net30");
}

TEST(AutoFix, BatchControlTakesTheHeadersValuesAndKeepsItsReservedAreas) {
  auto lines = sampleLines("valid-payroll.ach");
  std::u16string bc = lines[7];
  setCols(lines[7], 2, 4, u"200");
  setCols(lines[7], 45, 54, u"9999999999");
  setCols(lines[7], 55, 73, u"MACMACMACMACMACMAC1");
  setCols(lines[7], 74, 79, u"RSVD01");
  setCols(lines[7], 80, 87, u"12345678");
  setCols(lines[7], 88, 94, u"0000042");
  // Columns 2-4, 45-54, 80-87 and 88-94 must come back as the original Batch Control had them.
  // Columns 55-73 and 74-79 keep the edited text, and only one fix is reported.
  AutoFixResult r = autoFix(joinCrlf(lines));
  EXPECT_EQ(fixes(r), (std::vector<std::string>{"Recalculated 1 Batch Control record(s)"}));
  std::u16string want = bc;
  setCols(want, 55, 73, u"MACMACMACMACMACMAC1");
  setCols(want, 74, 79, u"RSVD01");
  EXPECT_EQ(splitRecords(r.text).lines[7], want);
}

TEST(AutoFix, SumsOnlyWhatCanBeSummedAndOnlyInsideBatches) {
  auto lines = sampleLines("valid-payroll.ach");
  setCols(lines[2], 4, 11, u"0210000X"); // counts, adds nothing to the hash
  // An entry and a Batch Control before the first Batch Header stay as they are.
  std::u16string strayEntry = lines[3], strayControl = u"8" + std::u16string(93, u'X');
  lines.insert(lines.begin() + 1, strayControl);
  lines.insert(lines.begin() + 1, strayEntry);
  // This keeps the 14 records plus the two stray ones and drops the padding lines. Batch one's
  // control then sits at index 9.
  lines.resize(16);
  AutoFixResult r = autoFix(joinCrlf(lines));
  auto out = splitRecords(r.text).lines;
  EXPECT_EQ(out[1], strayEntry);
  EXPECT_EQ(out[2], strayControl);
  EXPECT_EQ(out[9].substr(4, 16), u"0000050062407175"); // count 5, hash less 02100002
  std::vector<std::string> codes = analysisCodes(r.text);
  for (const char *c :
       {"BC_COUNT", "BC_HASH", "FC_HASH", "FC_COUNT", "FC_BATCH_COUNT", "FC_BLOCK_COUNT"})
    EXPECT_EQ(std::count(codes.begin(), codes.end(), c), 0) << c;
}

TEST(AutoFix, ABatchWithoutItsControlCountsAsTheCheckerCountsIt) {
  auto lines = validRecords();
  // Without it, 13 records remain and are padded to 20, which is two blocks. The File Control is
  // then out[12].
  lines.erase(lines.begin() + 12); // the second batch's control
  AutoFixResult r = autoFix(joinCrlf(lines));
  auto out = splitRecords(r.text).lines;
  // Two Batch Headers, totals of the closed batch only.
  EXPECT_EQ(out[12].substr(0, 55), u"9000002000002000000050064507177000000000000000000843540");
  std::vector<std::string> codes = analysisCodes(r.text);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "FC_BATCH_COUNT"), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "FC_CREDIT"), 0);
  EXPECT_EQ(autoFix(r.text).text, r.text);
}

TEST(RecalcControls, ATotalTooWideForItsFieldLeavesTheRecordAndSaysSo) {
  auto lines = validRecords();
  // Eleven entries of $99,999,999.99 overflow the twelve digits of a total.
  std::vector<std::u16string> recs(lines.begin(), lines.begin() + 2);
  std::u16string e = lines[2];
  setCols(e, 30, 39, u"9999999999");
  for (int i = 0; i < 101; ++i)
    recs.push_back(e);
  recs.push_back(lines[7]);
  recs.push_back(lines[13]);
  RecalcResult r = recalcControlsAndPad(recs);
  // Two errors are expected, but only the first one's text is checked.
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(s8(r.errors[0]), "Batch Control on line 104 was left unchanged: its total credit of "
                             "1009999999899 does not fit in 12 digits.");
  EXPECT_EQ(r.body[103], lines[7]);
  EXPECT_EQ(r.batchFixed, 0);
  AutoFixResult fx = autoFix(joinCrlf(recs));
  EXPECT_EQ(fx.errors.size(), 2u);
}

TEST(RecalcControls, EditsStripTrailingPaddingFirst) {
  auto lines = sampleLines("valid-payroll.ach");
  // The 20 sample lines plus one more nines line make 21.
  lines.push_back(NINES);
  // Keeping the padding rounds 21 up to 30. Stripping the 7 trailing nines first leaves 14
  // records, and adding 6 gives back the sample exactly.
  RecalcResult keep = recalcControlsAndPad(lines, false);
  RecalcResult strip = recalcControlsAndPad(lines, true);
  EXPECT_EQ(keep.body.size(), 30u);
  EXPECT_EQ(strip.body.size(), 20u);
  EXPECT_EQ(strip.padAdded, 6);
  EXPECT_EQ(strip.batchFixed, 0);
  EXPECT_FALSE(strip.fileControlFixed);
  EXPECT_EQ(joinRecords(strip.body), readSample("valid-payroll.ach"));
}

// pad fills with spaces or cuts on the right. zp writes zeros for a negative number and returns
// nullopt when the number needs more digits than the width. setSlice writes 1-based inclusive
// columns and grows the line with spaces: for example, columns 4-8 of "1XY45" with "A" give "1XYA
// ".
TEST(RecordWriters, FitCutAndRefuseToCutNumbers) {
  EXPECT_EQ(pad(u"AB", 4), u"AB  ");
  EXPECT_EQ(pad(u"ABCDE", 3), u"ABC");
  EXPECT_EQ(zp(42, 6), u"000042");
  EXPECT_EQ(zp(-5, 3), u"000");
  EXPECT_EQ(zp(999999, 6), u"999999");
  EXPECT_EQ(zp(1000000, 6), std::nullopt);
  std::u16string line = u"12345";
  setSlice(line, 2, 3, u"XYZ");
  EXPECT_EQ(line, u"1XY45");
  setSlice(line, 4, 8, u"A");
  EXPECT_EQ(line, u"1XYA    ");
}

TEST(RecalcControls, AnAddendaBeforeTheBatchsFirstEntryCountsNowhere) {
  auto lines = validRecords();
  // The addenda moved before the second batch's first entry: an orphan to the checker.
  std::swap(lines[9], lines[10]);
  AutoFixResult r = autoFix(joinCrlf(lines));
  std::vector<std::string> codes = analysisCodes(r.text);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "ADDENDA_ORPHAN"), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "BC_COUNT"), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "FC_COUNT"), 0);
}

TEST(AutoFix, TheCheckSeesAChangeOnlyAControlRecordWouldGetAndLeavesTheTextAsItWas) {
  const auto lines = sampleLines("valid-payroll.ach");
  size_t fileControl = 0;
  // The File Control is the last line that starts with 9 and is not all nines.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i][0] == u'9' && !isAllNines(lines[i]))
      fileControl = i;
  ASSERT_NE(fileControl, 0u);
  struct Case {
    const char *name;
    size_t line;
    int from, to;
  };
  const Case cases[] = {
      {"a Batch Control's total credit", 7, 33, 44},
      {"the File Control's total credit", fileControl, 44, 55},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto changed = lines;
    // Columns 33-44 hold a Batch Control's total credit, and columns 44-55 hold the File Control's
    // total credit.
    setCols(changed[c.line], c.from, c.to, u"000000000001");
    const std::u16string text = joinCrlf(changed);
    const std::u16string before = text;
    // checkRepair must report a change without writing into the text it is given, so the text is
    // compared with its earlier copy.
    EXPECT_TRUE(checkRepair(text).changed);
    EXPECT_EQ(text, before);
    EXPECT_TRUE(autoFix(text).changed);
  }
}
