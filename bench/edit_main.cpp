// ach_bench_edit [ENTRIES] [FILES] [RUNS]: times editing, merging and the pain.001 round trip
// natively and prints one line per measurement: the four entry edits on one file of ENTRIES
// entries, the merge of FILES such files, and the pain.001 export of that file, the import of
// the export, and the whole round trip (analysis, export, import). Figures only.
#include "ach/analysis.hpp"
#include "ach/edit.hpp"
#include "ach/pain001.hpp"
#include "ppd_gen.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void measure(const char *what, size_t entries, int runs, const std::function<std::string()> &op) {
  std::vector<double> ms;
  std::string detail;
  for (int r = 0; r < runs; ++r) {
    auto t0 = Clock::now();
    detail = op();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-28s %9zu entries  median %9.1f ms  fastest %9.1f ms  (%s)\n", what, entries,
              ms[ms.size() / 2], ms[0], detail.c_str());
  std::fflush(stdout);
}

std::string units(const std::u16string &t) {
  return std::to_string(t.size()) + " units";
}

std::string edited(const ach::EditResult &r) {
  return r.error ? "refused: " + ach::utf8(*r.error) : units(r.text);
}

} // namespace

int main(int argc, char **argv) {
  const size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100'000;
  const size_t files = argc > 2 ? std::max<size_t>(2, std::strtoul(argv[2], nullptr, 10)) : 10;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

  bench::PpdOptions o;
  o.entries = entries;
  const std::u16string file = bench::widen(bench::generatePpd(o));

  // The edits touch the first entry (line 3); the add goes to the first batch.
  const int64_t entryLine = 3;
  measure("updateAchEntry", entries, runs, [&] {
    ach::EntryPatch p;
    p.amountCents = 12345;
    return edited(ach::updateAchEntry(file, entryLine, p));
  });
  measure("addAchEntry", entries, runs, [&] {
    ach::EntryPatch e;
    e.transactionCode = u"22";
    e.routing = u"021000021";
    e.account = u"1";
    e.amountCents = 100;
    e.receiverName = u"NEW PAYEE";
    return edited(ach::addAchEntry(file, e, 1));
  });
  measure("deleteAchEntry", entries, runs,
          [&] { return edited(ach::deleteAchEntry(file, entryLine)); });
  measure("updateAchRawLine", entries, runs, [&] {
    ach::FieldPatch p{55, 76, u"PATCHED NAME", u" ", false};
    return edited(ach::updateAchRawLine(file, entryLine, std::span(&p, 1)));
  });

  const std::vector<std::u16string> many(files, file);
  measure("mergeAchFiles", entries * files, runs, [&] {
    ach::MergeResult m = ach::mergeAchFiles(many);
    return m.errors.empty() ? std::to_string(m.batchCount) + " batches, " + units(m.text)
                            : ach::utf8(m.errors.front());
  });

  const ach::UtcDateTime utc{2026, 11, 30, 9, 15, 0};
  const ach::LocalDateTime local{2026, 11, 30, 9, 15};
  const ach::AchAnalysis analysis = ach::analyzeAch(file);
  std::u16string xml;
  measure("achToPain001", entries, runs, [&] {
    xml = ach::achToPain001(analysis, {}, utc);
    return units(xml);
  });
  measure("pain001ToAch", entries, runs, [&] {
    ach::Pain001ImportResult r = ach::pain001ToAch(xml, local);
    return r.errors.empty() ? std::to_string(r.meta.entries) + " transfers, " + units(r.text)
                            : ach::utf8(r.errors.front());
  });
  measure("pain.001 round trip", entries, runs, [&] {
    ach::AchAnalysis a = ach::analyzeAch(file);
    ach::Pain001ImportResult r = ach::pain001ToAch(ach::achToPain001(a, {}, utc), local);
    return std::to_string(ach::analyzeAch(r.text).summary.entryCount) + " entries back";
  });
  return 0;
}
