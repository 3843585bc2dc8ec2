// ach_bench_tools [ENTRIES] [RUNS]: times the file tools natively on large inputs and prints one
// line per measurement: the repair of a clean PPD file and of the same file with every entry
// needing a fix, CSV reading, and generation of one batch from rows. A batch holds at most
// 999,999 entry and addenda records, so generation is timed on min(ENTRIES, 999,999) rows
// without addenda. Every run allocates its result anew; where fresh pages are expensive (some
// virtual machines), glibc handing large blocks back between runs dominates the figures, and
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=2147483647:glibc.malloc.trim_threshold=4294967295
// shows the engine's own time.
#include "ach/autofix.hpp"
#include "ach/fold.hpp"
#include "ach/generator.hpp"
#include "ach/values.hpp"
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

} // namespace

int main(int argc, char **argv) {
  const size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  bench::PpdOptions o;
  o.entries = entries;
  const std::u16string clean = bench::widen(bench::generatePpd(o));
  // Every entry's name in lower case and every line ending a bare LF: every record needs work.
  std::u16string messy;
  messy.reserve(clean.size());
  for (size_t at = 0; at < clean.size();) {
    size_t end = clean.find(u'\r', at);
    std::u16string line = clean.substr(at, end - at);
    if (line[0] == u'6')
      for (size_t i = 54; i < 76; ++i)
        line[i] = ach::asciiLower(line[i]);
    messy += line;
    messy += u'\n';
    at = end + 2;
  }

  auto fixDetail = [](const ach::AutoFixResult &r) {
    return "changed " + std::string(r.changed ? "yes" : "no") + ", " +
           std::to_string(r.fixes.size()) + " fixes, " + std::to_string(r.text.size()) + " units";
  };
  measure("autoFixAch clean", entries, runs, [&] { return fixDetail(ach::autoFixAch(clean)); });
  measure("autoFixAch every entry", entries, runs,
          [&] { return fixDetail(ach::autoFixAch(messy)); });

  const size_t rows = std::min<size_t>(entries, 999'999);
  std::u16string csv = u"Name,Routing,Account,Amount,Type,ID,Addenda\n";
  csv.reserve(rows * 64);
  for (size_t i = 0; i < rows; ++i) {
    std::string line = "Employee " + std::to_string(i) + ",021000021," +
                       std::to_string(10000000 + i) + "," + std::to_string(100 + i % 5000) +
                       ".25," + (i % 3 == 0 ? "savings credit" : "credit") + ",EMP" +
                       std::to_string(i) + ",\n";
    csv += ach::u16(line);
  }
  ach::CellGrid grid;
  measure("parseCsv", rows, runs, [&] {
    grid = ach::parseCsvGrid(csv);
    return std::to_string(grid.rowCount()) + " rows";
  });
  ach::CellGrid data;
  for (size_t r = 1; r < grid.rowCount(); ++r) {
    for (size_t c = 0; c < grid.cellCount(r); ++c)
      data.addCell(grid.cell(r, static_cast<int>(c)));
    data.endRow();
  }
  ach::GeneratorConfig cfg;
  cfg.destRouting = u"021000021";
  cfg.destName = u"JPMorgan Chase";
  cfg.originId = u"1234567890";
  cfg.companyName = u"Acme Widgets Inc";
  cfg.effectiveDate = u"2026-12-01";
  const ach::LocalDateTime now{2026, 11, 27, 9, 15};
  measure("csvToAch", rows, runs, [&] {
    ach::GeneratorResult r = ach::csvToAch(data, ach::PAYEE_ROW_MAP, cfg, now);
    return r.errors.empty() ? std::to_string(r.text.size()) + " units"
                            : ach::utf8(r.errors.front());
  });
  return 0;
}
