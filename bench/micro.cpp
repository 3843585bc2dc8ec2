// Micro-benchmarks of the checker's hot paths: splitting, the whole record pass (valid files and
// files where every entry breaks rules), the field helpers the entry rules call, and the
// on-demand rendering of records and issues that the page asks for.
#include "ach/analysis.hpp"
#include "ppd_gen.hpp"

#include <benchmark/benchmark.h>

#include <map>

namespace {

const std::u16string &validText(size_t entries) {
  static std::map<size_t, std::u16string> cache;
  auto it = cache.find(entries);
  if (it == cache.end()) {
    bench::PpdOptions o;
    o.entries = entries;
    it = cache.emplace(entries, bench::widen(bench::generatePpd(o))).first;
  }
  return it->second;
}

// Every entry gets a wrong check digit and a lower-case receiver name: two findings per entry,
// which exercises recording, ordering and storing issues rather than the clean path.
const std::u16string &faultyText(size_t entries) {
  static std::map<size_t, std::u16string> cache;
  auto it = cache.find(entries);
  if (it == cache.end()) {
    std::u16string t = validText(entries);
    for (size_t at = 0; at < t.size(); at = t.find(u'\n', at) + 1) {
      if (t[at] != u'6')
        continue;
      t[at + 11] = t[at + 11] == u'0' ? u'1' : u'0';
      t[at + 55] = u'x';
    }
    it = cache.emplace(entries, std::move(t)).first;
  }
  return it->second;
}

const ach::AnalyzeOptions TODAY{ach::CivilDate{2026, 12, 1}};

void setBytes(benchmark::State &s, const std::u16string &t) {
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * static_cast<int64_t>(t.size()));
  s.counters["entries"] = static_cast<double>(s.range(0));
}

void BM_IndexLines(benchmark::State &s) {
  const std::u16string &t = validText(static_cast<size_t>(s.range(0)));
  for (auto _ : s)
    benchmark::DoNotOptimize(ach::indexLines(t));
  setBytes(s, t);
}
BENCHMARK(BM_IndexLines)->Arg(1000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_SplitRecords(benchmark::State &s) {
  const std::u16string &t = validText(static_cast<size_t>(s.range(0)));
  for (auto _ : s)
    benchmark::DoNotOptimize(ach::splitRecords(t));
  setBytes(s, t);
}
BENCHMARK(BM_SplitRecords)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void analyzeLoop(benchmark::State &s, const std::u16string &t) {
  // One pass first, untimed: a single timed iteration of a large file would otherwise mostly
  // measure the kernel handing out fresh pages.
  benchmark::DoNotOptimize(ach::analyzeAch(t, TODAY).summary.errors);
  for (auto _ : s) {
    s.PauseTiming();
    std::u16string copy = t;
    s.ResumeTiming();
    ach::AchAnalysis a = ach::analyzeAch(std::move(copy), TODAY);
    benchmark::DoNotOptimize(a.summary.errors);
    s.PauseTiming();
    { ach::AchAnalysis gone = std::move(a); } // freeing is not part of the pass
    s.ResumeTiming();
  }
  setBytes(s, t);
}

void BM_AnalyzeValid(benchmark::State &s) {
  analyzeLoop(s, validText(static_cast<size_t>(s.range(0))));
}
BENCHMARK(BM_AnalyzeValid)->Arg(1000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_AnalyzeFaulty(benchmark::State &s) {
  analyzeLoop(s, faultyText(static_cast<size_t>(s.range(0))));
}
BENCHMARK(BM_AnalyzeFaulty)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The helpers the entry rules call, over the fields of every entry of a file.
void BM_EntryFieldHelpers(benchmark::State &s) {
  const ach::AchAnalysis a = ach::analyzeAch(validText(static_cast<size_t>(s.range(0))), TODAY);
  std::vector<ach::Record> recs;
  for (size_t e = 0; e < a.entries.size(); ++e)
    recs.push_back(a.record(a.entries[e].line));
  for (auto _ : s) {
    int64_t acc = 0;
    for (const ach::Record &r : recs) {
      acc += ach::lookupTransactionCode(r.raw(ach::ed::transactionCode)) != nullptr;
      acc += ach::isValidRouting(r.raw(ach::entryRouting()));
      acc += ach::toInt(r.raw(ach::ed::amount)).value_or(0);
      acc += static_cast<int64_t>(r.trimmed(ach::ed::receiverName).size());
      acc += ach::isDigits(r.raw(ach::ed::traceNumber));
    }
    benchmark::DoNotOptimize(acc);
  }
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * static_cast<int64_t>(recs.size()));
}
BENCHMARK(BM_EntryFieldHelpers)->Arg(100'000)->Unit(benchmark::kMillisecond);

// What the page pays per row it shows: one parsed record, one rendered issue.
void BM_RecordOnDemand(benchmark::State &s) {
  const ach::AchAnalysis a = ach::analyzeAch(validText(static_cast<size_t>(s.range(0))), TODAY);
  for (auto _ : s)
    for (size_t e = 0; e < a.entries.size(); ++e)
      benchmark::DoNotOptimize(a.record(a.entries[e].line));
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) *
                      static_cast<int64_t>(a.entries.size()));
}
BENCHMARK(BM_RecordOnDemand)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_IssueOnDemand(benchmark::State &s) {
  const ach::AchAnalysis a = ach::analyzeAch(faultyText(static_cast<size_t>(s.range(0))), TODAY);
  for (auto _ : s)
    for (size_t k = 0; k < a.issues.size(); ++k)
      benchmark::DoNotOptimize(a.issue(k));
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * static_cast<int64_t>(a.issues.size()));
}
BENCHMARK(BM_IssueOnDemand)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
