// autoFixAch on any text: no crash; checkRepair gives its answer; a repaired text has the one shape
// (94 printable ASCII characters and CR LF per record, whole blocks), repairing it again changes
// nothing, and the checker finds no control record, length or character fault in it. No entry is
// lost: a line of whole 94-character pieces that each begin with a record type holds that many
// records.
#include "ach/analysis.hpp"
#include "ach/autofix.hpp"
#include "fuzz_text.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Entry Detail records the text holds, counted line by line without the engine's own rule.
size_t entriesIn(std::u16string_view text) {
  size_t n = 0;
  for (std::u16string_view l : ach::splitRecords(text).lines) {
    bool glued = l.size() > 94 && l.size() % 94 == 0;
    for (size_t at = 0; glued && at < l.size(); at += 94)
      glued = std::u16string_view(u"156789").find(l[at]) != std::u16string_view::npos;
    if (!glued)
      l = l.substr(0, 1);
    for (size_t at = 0; at < l.size(); at += 94)
      n += l[at] == u'6';
  }
  return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace ach;
  const std::u16string text = fuzzText(data, size);
  AutoFixResult once = autoFixAch(text);
  // The check that answers without writing the repaired text agrees with the repair.
  const RepairCheck check = checkRepair(text);
  if (check.changed != once.changed || check.errors != once.errors)
    abort();
  AutoFixResult twice = autoFixAch(once.text);
  if (twice.text != once.text || twice.changed)
    abort();
  if (once.changed && once.text == text)
    abort();
  if (indexLines(text).size() == 0) {
    if (once.text != text || !once.fixes.empty())
      abort();
    return 0;
  }
  const std::u16string &t = once.text;
  // A character folding to "6" may make one more entry; none ever goes.
  if (entriesIn(t) < entriesIn(text))
    abort();
  if (t.size() % 96 != 0 || (t.size() / 96) % BLOCKING_FACTOR != 0)
    abort();
  for (size_t i = 0; i < t.size(); ++i) {
    char16_t c = t[i];
    bool ok = i % 96 < 94 ? (c >= 0x20 && c <= 0x7E) : c == (i % 96 == 94 ? u'\r' : u'\n');
    if (!ok)
      abort();
  }
  if (!once.errors.empty())
    return 0; // a control value too wide was left as it was
  static constexpr std::string_view controlCodes[] = {
      "LINE_LENGTH",
      "BAD_CHAR",
      "BOM",
      "NOT_BLOCKED",
      "BC_SERVICE_CLASS",
      "BC_COUNT",
      "BC_HASH",
      "BC_DEBIT",
      "BC_CREDIT",
      "BC_COMPANY_ID",
      "BC_ODFI",
      "BC_BATCH_NUMBER",
      "BC_COUNT_FORMAT",
      "BC_HASH_FORMAT",
      "BC_DEBIT_FORMAT",
      "BC_CREDIT_FORMAT",
      "FC_BATCH_COUNT",
      "FC_BLOCK_COUNT",
      "FC_COUNT",
      "FC_HASH",
      "FC_DEBIT",
      "FC_CREDIT",
      "FC_BATCH_COUNT_FORMAT",
      "FC_BLOCK_COUNT_FORMAT",
      "FC_COUNT_FORMAT",
      "FC_HASH_FORMAT",
      "FC_DEBIT_FORMAT",
      "FC_CREDIT_FORMAT",
      "FC_RESERVED",
  };
  AchAnalysis a = analyzeAch(t, {CivilDate{2026, 12, 1}});
  // Without a File Control the padding appended can only stand before it.
  if (a.fileControlLine != 0)
    for (const StoredIssue &i : a.issues)
      if (i.kind == IssueKind::PADDING_BEFORE_CONTROL)
        abort();
  for (size_t k = 0; k < a.issues.size(); ++k) {
    std::string_view code = kindInfo(a.issues[k].kind).code;
    for (std::string_view c : controlCodes) {
      if (code == c) {
        std::fprintf(stderr, "%.*s on line %u\n", static_cast<int>(code.size()), code.data(),
                     a.issues[k].line);
        abort();
      }
    }
  }
  return 0;
}
