// Records written with no line break between them: fixed-length files, a block on one line, two
// records glued where a break was lost. Every writer must read them as records, never cut them
// down to the first.
#include "ach/autofix.hpp"
#include "ach/edit.hpp"
#include "ach/recalc.hpp"
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

namespace {

const std::u16string NINES(94, u'9');

std::vector<std::u16string> entriesOf(const std::vector<std::u16string> &records) {
  std::vector<std::u16string> out;
  for (const auto &r : records)
    if (!r.empty() && r[0] == u'6')
      out.push_back(r);
  return out;
}

std::vector<std::u16string> linesOf(std::u16string_view text) {
  std::vector<std::u16string> out;
  for (auto l : splitRecords(text).lines)
    out.emplace_back(l);
  return out;
}

std::vector<std::string> findings(const std::u16string &text) {
  std::vector<std::string> out;
  for (const Issue &i : analyzeAch(text, {CivilDate{2026, 12, 1}}).allIssues()) {
    out.emplace_back(i.code);
    if (i.line)
      out.back().append("@").append(std::to_string(*i.line));
  }
  return out;
}

} // namespace

// The sample is loaded twice: as records, to build the glued inputs, and as text, which is what
// every case must repair back to, except the fixed-length cases that are built from other records.
TEST(GluedRecords, RepairCutsThemIntoRecordsAndKeepsEveryEntry) {
  const auto valid = sampleLines("valid-payroll.ach");
  const std::u16string validText = readSample("valid-payroll.ach");
  // Five records, batch and file totals right for one entry of $2,450.75.
  std::u16string bc = u"822000000100021000020000000000000000002450751234567890";
  bc.append(25, u' ');
  bc += u"021000020000001";
  // 55 characters plus 39 spaces make a 94-character record.
  std::u16string fc = u"9000001000001000000010002100002000000000000000000245075";
  fc.append(39, u' ');
  // The sample's first three records, up to its first entry, then the two hand-built control
  // records.
  const std::vector<std::u16string> five = {valid[0], valid[1], valid[2], bc, fc};
  std::vector<std::u16string> fivePadded = five;
  // Five records become ten by adding five lines of nines. This is the "0 → 5" padding the repair
  // is expected to report.
  fivePadded.resize(10, NINES);
  // 5 × 94 = 470 characters with no separator anywhere.
  const std::u16string fixedLength = joinWith(five, u"");

  // The first ten records, then the rest, each joined into one line. The repair then reports 20
  // records padded or trimmed.
  std::vector<std::u16string> blocks = {joinWith({valid.begin(), valid.begin() + 10}, u""),
                                        joinWith({valid.begin() + 10, valid.end()}, u"")};
  std::vector<std::u16string> twoOnALine = valid;
  twoOnALine[2] += twoOnALine[3];
  twoOnALine.erase(twoOnALine.begin() + 3);
  std::vector<std::u16string> trailingBlanks = valid;
  // Also 188 characters, but the second half is blanks, not a record. The repair must trim it, not
  // split it.
  trailingBlanks[2] += std::u16string(94, u' ');

  struct Case {
    const char *name;
    std::u16string input;
    std::vector<std::u16string> source; // the records the input was made of
    std::vector<std::string> findings;
    std::vector<std::string> fixes;
    std::u16string repaired;
  };
  // Both fixed-length inputs, with or without a trailing break, give the same findings: five
  // records are not a multiple of ten, and this is reported on the fifth.
  const std::vector<std::string> fixedFindings = {"NOT_BLOCKED@5", "NO_LINE_BREAKS"};
  const std::vector<std::string> fixedFixes = {
      "Normalized line endings to CRLF",
      "Adjusted block-padding lines (0 \u2192 5) to reach a multiple of 10"};
  const std::vector<Case> cases = {
      {"fixed length, no break", fixedLength, five, fixedFindings, fixedFixes,
       joinCrlf(fivePadded)},
      {"fixed length, CR LF at the end", fixedLength + u"\r\n", five, fixedFindings, fixedFixes,
       joinCrlf(fivePadded)},
      {"fixed length, LF at the end", fixedLength + u"\n", five, fixedFindings, fixedFixes,
       joinCrlf(fivePadded)},
      {"the valid sample, one block per line",
       joinCrlf(blocks),
       valid,
       {"NO_FILE_CONTROL", "LINE_LENGTH@1", "LINE_LENGTH@2", "ADDENDA_ORPHAN@2"},
       {"Split 2 line(s) holding several records into 94-character records",
        "Padded/trimmed 20 record(s) to 94 characters"},
       validText},
      {"two entries on one line of a CR LF file",
       joinCrlf(twoOnALine),
       valid,
       {"LINE_LENGTH@3", "BC_COUNT@7", "BC_HASH@7", "BC_CREDIT@7", "FC_COUNT@13", "FC_HASH@13",
        "FC_CREDIT@13", "NOT_BLOCKED@13"},
       {"Split 1 line(s) holding several records into 94-character records",
        "Padded/trimmed 2 record(s) to 94 characters"},
       validText},
      {"188 characters that are not two records",
       joinCrlf(trailingBlanks),
       valid,
       {"LINE_LENGTH@3"},
       {"Padded/trimmed 1 record(s) to 94 characters"},
       validText},
  };
  // For each case the test checks the findings, fix list and repaired text. The repaired text must
  // analyse clean, a second repair must change nothing, and the entries must be exactly those of
  // the records the input was built from.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findings(c.input), c.findings);
    AutoFixResult r = autoFixAch(c.input);
    EXPECT_EQ(s8All(r.fixes), c.fixes);
    EXPECT_TRUE(r.changed);
    // checkRepair must agree with autoFixAch that the input needs changing.
    EXPECT_TRUE(checkRepair(c.input).changed);
    EXPECT_EQ(r.text, c.repaired);
    EXPECT_EQ(findings(r.text), std::vector<std::string>{});
    // Running the repair on its own output checks that it is idempotent.
    AutoFixResult again = autoFixAch(r.text);
    EXPECT_TRUE(again.fixes.empty());
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.text, r.text);
    // Only records starting with '6' are compared, so splitting cannot lose or duplicate an entry
    // unnoticed.
    EXPECT_EQ(entriesOf(linesOf(r.text)), entriesOf(c.source));
  }
}

// Each writer on a glued variant of the valid sample writes what it writes on the sample itself:
// no record glued to another is dropped. Line 3 is the first entry in every variant used with a
// line number.
TEST(GluedRecords, EveryWriterReadsThemAsTheRecordsTheyAre) {
  const auto valid = sampleLines("valid-payroll.ach");
  const std::u16string validText = readSample("valid-payroll.ach");
  using Writer = std::u16string (*)(const std::u16string &);
  struct Named {
    const char *name;
    Writer write;
    bool byLine;
  };
  const Named writers[] = {
      {"recalculation",
       [](const std::u16string &t) {
         std::vector<std::u16string> lines = linesOf(t);
         // The text is split with linesOf, so the recalculation runs on whatever records
         // splitRecords finds in a glued line.
         return joinRecords(recalcControlsAndPad(lines, true).body);
       },
       false},
      {"raw line edit",
       [](const std::u16string &t) {
         const FieldPatch p[] = {{40, 54, u"EDITED"}};
         return updateAchRawLine(t, 3, p).text;
       },
       true},
      {"entry edit",
       [](const std::u16string &t) {
         EntryPatch p;
         p.amountCents = 100;
         return updateAchEntry(t, 3, p).text;
       },
       true},
      {"entry delete", [](const std::u16string &t) { return deleteAchEntry(t, 3).text; }, true},
      {"entry add",
       [](const std::u16string &t) {
         EntryPatch p{u"22", u"021000021", u"42", 500.0, u"NEW PAYEE", std::nullopt};
         return addAchEntry(t, p, 2).text;
       },
       false},
      {"merge",
       [](const std::u16string &t) {
         // The reference run merges the sample with itself, so a glued variant merged with the
         // sample must give the same text.
         const std::u16string both[] = {t, readSample("valid-payroll.ach")};
         return mergeAchFiles(both).text;
       },
       false},
      {"reversal", [](const std::u16string &t) { return reverseAchFile(t).text; }, false},
  };

  std::vector<std::u16string> twoOnALine = valid;
  twoOnALine[2] += twoOnALine[3];
  twoOnALine.erase(twoOnALine.begin() + 3);
  std::vector<std::u16string> entryAndAddenda = valid; // the second batch on one line
  entryAndAddenda[8] = joinWith({valid.begin() + 8, valid.begin() + 13}, u"");
  entryAndAddenda.erase(entryAndAddenda.begin() + 9, entryAndAddenda.begin() + 13);
  const std::vector<std::u16string> blocks = {joinWith({valid.begin(), valid.begin() + 10}, u""),
                                              joinWith({valid.begin() + 10, valid.end()}, u"")};
  struct Variant {
    const char *name;
    std::u16string text;
    bool sameLineNumbers; // line 3 is the first entry
  };
  const Variant variants[] = {
      {"two entries on line 3", joinCrlf(twoOnALine), true},
      {"a batch on line 9", joinCrlf(entryAndAddenda), true},
      {"fixed length, CR LF at the end", joinWith(valid, u"") + u"\r\n", true},
      {"one block per line", joinCrlf(blocks), false},
  };
  for (const Named &w : writers) {
    SCOPED_TRACE(w.name);
    // The output on the unglued sample is the reference that every variant must match.
    const std::u16string want = w.write(validText);
    // An empty entry list would let a writer that drops every record pass, so the reference must
    // hold entries.
    ASSERT_FALSE(entriesOf(linesOf(want)).empty());
    for (const Variant &v : variants) {
      if (w.byLine && !v.sameLineNumbers)
        continue;
      SCOPED_TRACE(v.name);
      EXPECT_EQ(w.write(v.text), want);
    }
  }
}
