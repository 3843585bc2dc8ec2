// pain001ToAch on any text, and the export of what it produced read back: no crash, no
// sanitizer report; every text it writes has the writers' shape and control records the checker
// agrees with; and its own export converts again to the same number of credit entries.
#include "ach/pain001.hpp"
#include "fuzz_text.hpp"

#include <cstdlib>
#include <string_view>

namespace {

using namespace ach;

void checkShape(const std::u16string &t) {
  if (t.size() % 96 != 0)
    abort();
  for (size_t at = 0; at < t.size(); at += 96)
    if (t[at + 94] != u'\r' || t[at + 95] != u'\n')
      abort();
  if ((t.size() / 96) % 10 != 0)
    abort();
}

bool totalsAgree(const AchAnalysis &a) {
  for (size_t k = 0; k < a.issues.size(); ++k) {
    std::string_view code = kindInfo(a.issues[k].kind).code;
    if (code.starts_with("BC_") || code.starts_with("FC_") || code == "MISSING_BATCH_CONTROL" ||
        code == "NOT_BLOCKED" || code == "LINE_LENGTH" || code == "BAD_CHAR")
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const LocalDateTime now{2026, 11, 30, 9, 15};
  Pain001ImportResult r = pain001ToAch(fuzzText(data, size), now);
  if (r.meta.batches < 0 || r.meta.entries < 0)
    abort();
  if (r.text.empty())
    return 0;
  checkShape(r.text);
  AchAnalysis a = analyzeAch(r.text, {CivilDate{2026, 11, 30}});
  if (!totalsAgree(a))
    abort();

  std::u16string xml = achToPain001(a, {}, UtcDateTime{2026, 11, 30, 9, 15, 0});
  Pain001ImportResult again = pain001ToAch(xml, now);
  if (!again.errors.empty())
    abort();
  // Every imported entry is a credit, so the export carries all of them back.
  if (analyzeAch(again.text).summary.entryCount != a.summary.entryCount)
    abort();
  return 0;
}
