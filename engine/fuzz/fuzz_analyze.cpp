// analyzeAch and both CSV exports on any text: no crash, no sanitizer report, and the
// summary agrees with the issues it counts.
#include "ach/analysis.hpp"
#include "ach/csv_export.hpp"
#include "fuzz_text.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace ach;
  // A fixed date keeps any date-dependent finding the same on every run.
  AchAnalysis a = analyzeAch(fuzzText(data, size), {CivilDate{2026, 12, 1}});
  int64_t counts[3] = {0, 0, 0};
  for (size_t k = 0; k < a.issues.size(); ++k) {
    Issue i = a.issue(k);
    // The severity's integer value indexes counts, compared below with errors, warnings and infos
    // in that order.
    ++counts[static_cast<int>(i.severity)];
    // A column span needs a line and must lie within 1 to RECORD_LENGTH, with start not after end.
    if (i.start && (!i.line || *i.start < 1 || *i.end > RECORD_LENGTH || *i.start > *i.end))
      abort();
    if (k > 0) {
      const StoredIssue &p = a.issues[k - 1], &q = a.issues[k];
      auto sp = kindInfo(p.kind).severity, sq = kindInfo(q.kind).severity;
      // Stored issues are ordered by severity, then by line.
      if (sp > sq || (sp == sq && p.line > q.line))
        abort(); // sorted
    }
  }
  // The totals check holds only when the stored list is not truncated.
  if (!a.issuesTruncated && (counts[0] != a.summary.errors || counts[1] != a.summary.warnings ||
                             counts[2] != a.summary.infos))
    abort();
  for (size_t b = 0; b < a.batches.size(); ++b) {
    (void)a.batchComputed(b);
    (void)a.batchEffectiveDate(b);
  }
  for (size_t e = 0; e < a.entries.size(); ++e)
    (void)a.entryValues(e);
  std::u16string entries = entriesToCsv(a, {true});
  std::u16string issues = issuesToCsv(a);
  if (entries.size() < 2 || issues.size() < 2)
    abort();
  return 0;
}
