// ach_bench_native analyze|autofix FILE RUNS: times the engine on one file, in this process
// alone, and prints one JSON line: median and fastest time of the runs, the process's peak
// resident set, and what the checker made of the file.
#include "ach/analysis.hpp"
#include "ach/autofix.hpp"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// CPU time of this process: unlike the wall clock, barely moved by other work on the machine.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long peakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}
} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s analyze|autofix FILE RUNS\n", argv[0]);
    return 2;
  }
  const std::string op = argv[1];
  const int runs = std::max(1, std::atoi(argv[3]));
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::perror(argv[2]);
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::u16string text = ach::u16(bytes); // the page's text is UTF-16 too

  using Clock = std::chrono::steady_clock;
  std::vector<double> ms, cpu;
  std::string detail;
  for (int r = 0; r < runs; ++r) {
    if (op == "analyze") {
      std::u16string copy = text; // analyzeAch takes the text by value; the copy is not timed
      double c0 = cpuMs();
      auto t0 = Clock::now();
      ach::AchAnalysis a = ach::analyzeAch(std::move(copy), {ach::CivilDate{2026, 12, 1}});
      auto t1 = Clock::now();
      cpu.push_back(cpuMs() - c0);
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      detail = "\"status\":\"" + std::string(a.summary.status) +
               "\",\"issues\":" + std::to_string(a.issues.size()) +
               ",\"entries\":" + std::to_string(a.summary.entryCount);
    } else if (op == "autofix") {
      double c0 = cpuMs();
      auto t0 = Clock::now();
      ach::AutoFixResult f = ach::autoFixAch(text);
      auto t1 = Clock::now();
      cpu.push_back(cpuMs() - c0);
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      detail = "\"changed\":" + std::string(f.changed ? "true" : "false") +
               ",\"fixes\":" + std::to_string(f.fixes.size());
    } else {
      std::fprintf(stderr, "unknown operation %s\n", op.c_str());
      return 2;
    }
  }
  std::printf("{\"ok\":true,\"median_ms\":%.3f,\"min_ms\":%.3f,\"cpu_median_ms\":%.3f,"
              "\"runs\":%zu,\"peak_rss_kib\":%ld,%s}\n",
              median(ms), *std::min_element(ms.begin(), ms.end()), median(cpu), ms.size(),
              peakRssKiB(), detail.c_str());
  return 0;
}
