// Results larger than the largest file the program opens: every writer refuses them with one
// message and leaves its input as it was, before it allocates them.
#include "ach/size_limit.hpp"
#include "test_util.hpp"

#include "ach/autofix.hpp"
#include "ach/edit.hpp"
#include "ach/generator.hpp"
#include "ach/pain001.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

namespace {

// One more record than fits, once each is written as 94 characters and CR LF.
constexpr size_t TOO_MANY = MAX_RESULT_BYTES / RECORD_STRIDE + 1;

std::u16string repeated(std::u16string_view line, size_t n) {
  std::u16string out;
  out.reserve(line.size() * n);
  for (size_t i = 0; i < n; ++i)
    out += line;
  return out;
}

const std::string MESSAGE = "The result would be larger than 200 MB, the largest file this "
                            "program opens. Nothing was changed.";

} // namespace

TEST(SizeLimit, CountsRecordsInWholeBlocksAndTextsInUtf8Bytes) {
  // 2,184,530 records (a whole number of blocks) fit in 209,715,200 bytes; one more needs a
  // block of ten more and passes.
  EXPECT_FALSE(recordsTooLarge(2'184'530));
  EXPECT_TRUE(recordsTooLarge(2'184'531));
  // Three bytes each once saved.
  EXPECT_FALSE(textTooLarge(std::u16string(MAX_RESULT_BYTES / 3, u'\u20AC')));
  EXPECT_TRUE(textTooLarge(std::u16string(MAX_RESULT_BYTES / 3 + 1, u'\u20AC')));
  EXPECT_EQ(s8(tooLargeMessage()), MESSAGE);
}

// "1" on each line: 2 characters each grow to 96 (the growth that aborted the page's engine).
TEST(SizeLimit, ShortLinesAreRefusedByTheRepairTheEditsAndTheReversal) {
  const std::u16string text = repeated(u"1\n", TOO_MANY);

  AutoFixResult fix = autoFixAch(text);
  ASSERT_EQ(fix.errors.size(), 1u);
  EXPECT_EQ(s8(fix.errors[0]), MESSAGE);
  EXPECT_TRUE(fix.text == text);
  EXPECT_FALSE(fix.changed);
  EXPECT_TRUE(fix.fixes.empty());
  const RepairCheck check = checkRepair(text);
  EXPECT_FALSE(check.changed);
  EXPECT_EQ(s8All(check.errors), std::vector<std::string>{MESSAGE});

  FieldPatch patch{2, 2, u"5", u" ", false};
  std::vector<EditResult> edits;
  edits.push_back(updateAchRawLine(text, 1, std::span<const FieldPatch>(&patch, 1)));
  edits.push_back(updateAchEntry(text, 1, EntryPatch{}));
  edits.push_back(addAchEntry(text, EntryPatch{}, 1));
  edits.push_back(deleteAchEntry(text, 1));
  for (const EditResult &e : edits) {
    ASSERT_TRUE(e.error.has_value());
    EXPECT_EQ(s8(*e.error), MESSAGE);
    EXPECT_TRUE(e.text == text);
  }

  ReversalResult rev = reverseAchFile(text);
  ASSERT_TRUE(rev.error.has_value());
  EXPECT_EQ(s8(*rev.error), MESSAGE);
  EXPECT_TRUE(rev.text == text);
  EXPECT_EQ(rev.flippedCount, 0);
}

TEST(SizeLimit, MergeAndGenerationAreRefusedBeforeTheyWrite) {
  // Two files whose batches together hold one record more than fits.
  auto lines = sampleLines("valid-payroll.ach");
  const std::u16string head = lines[0] + u"\r\n" + lines[1] + u"\r\n";
  const std::u16string tail = lines[12] + u"\r\n" + lines[13] + u"\r\n";
  const std::u16string half = head + repeated(u"6\r\n", TOO_MANY / 2) + tail;
  MergeResult m = mergeAchFiles(std::vector<std::u16string>{half, half});
  ASSERT_EQ(m.errors.size(), 1u);
  EXPECT_EQ(s8(m.errors[0]), MESSAGE);
  EXPECT_TRUE(m.text.empty());

  CellGrid rows;
  for (size_t i = 0; i < TOO_MANY; ++i) {
    rows.addCell(u"A");
    rows.endRow();
  }
  GeneratorConfig cfg;
  cfg.destRouting = u"021000021";
  cfg.originId = u"1234567890";
  cfg.companyName = u"ACME";
  cfg.effectiveDate = u"261201";
  for (bool prenotes : {false, true}) {
    GeneratorResult g = prenotes ? buildPrenoteBatch(rows, cfg, {}) : csvToAch(rows, {}, cfg, {});
    ASSERT_EQ(g.errors.size(), 1u);
    EXPECT_EQ(s8(g.errors[0]), MESSAGE);
    EXPECT_TRUE(g.text.empty());
  }
}

TEST(SizeLimit, Pain001ExportStopsOnceTheDocumentPassesTheLimit) {
  // About 700 characters per credit: 400,000 credits make a document past the limit.
  auto lines = sampleLines("valid-payroll.ach");
  std::u16string text = lines[0] + u"\r\n" + lines[1] + u"\r\n";
  text += repeated(lines[2] + u"\r\n", 400'000);
  text += lines[12] + u"\r\n" + lines[13] + u"\r\n";
  Pain001ExportCounts counts;
  std::u16string xml = achToPain001(analyzeAch(text), {}, {}, &counts);
  ASSERT_TRUE(counts.error.has_value());
  EXPECT_EQ(s8(*counts.error), MESSAGE);
  EXPECT_TRUE(xml.empty());
}
