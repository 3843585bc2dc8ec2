// csvToAch and buildPrenoteBatch on any CSV text: no crash; a failure has messages and no text;
// a success has the one shape, carries the totals it reports, survives the repair unchanged and
// has no structure, control or character fault for the checker. The header row, when it has
// cells, supplies settings (company name, bank name, description, SEC code, offset account and
// effective date), so folding and refusal of settings are explored too.
#include "ach/analysis.hpp"
#include "ach/autofix.hpp"
#include "ach/generator.hpp"
#include "fuzz_text.hpp"

#include <cstdlib>
#include <string_view>

namespace {

void check(const ach::GeneratorResult &r) {
  using namespace ach;
  if (!r.errors.empty()) {
    if (!r.text.empty() || !r.summaryLabel.empty())
      abort();
    return;
  }
  const std::u16string &t = r.text;
  if (t.empty() || t.size() % 96 != 0 || (t.size() / 96) % BLOCKING_FACTOR != 0)
    abort();
  AutoFixResult fx = autoFixAch(t);
  if (fx.text != t || !fx.fixes.empty() || fx.changed)
    abort();
  AchAnalysis a = analyzeAch(t, {CivilDate{2000, 1, 1}});
  if (a.summary.entryCount != r.entryCount || a.summary.totalCreditCents != r.totalCreditCents ||
      a.summary.totalDebitCents != r.totalDebitCents || a.batches.size() != 1)
    abort();
  static constexpr std::string_view faults[] = {"LINE_LENGTH",       "BAD_CHAR",
                                                "NOT_BLOCKED",       "NO_FILE_HEADER",
                                                "NO_FILE_CONTROL",   "MISSING_BATCH_CONTROL",
                                                "ADDENDA_MISSING",   "ADDENDA_ORPHAN",
                                                "CTX_ADDENDA_COUNT", "ROUTING_CHECK_DIGIT",
                                                "TRACE_ORDER",       "TRACE_DUPLICATE",
                                                "LOWERCASE"};
  for (size_t k = 0; k < a.issues.size(); ++k) {
    std::string_view code = kindInfo(a.issues[k].kind).code;
    if (code.substr(0, 3) == "BC_" || code.substr(0, 3) == "FC_")
      abort();
    for (std::string_view f : faults)
      if (code == f)
        abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace ach;
  if (size == 0)
    return 0;
  CsvTable table = parseCsv(fuzzText(data + 1, size - 1));
  GeneratorConfig cfg;
  cfg.destRouting = u"021000021";
  cfg.originId = u"1234567890";
  cfg.companyName = u"ACME";
  cfg.effectiveDate = u"2026-12-01";
  cfg.balancedOffset = (data[0] & 1) != 0;
  cfg.offsetAccount = u"OPS";
  std::u16string *fromHeader[] = {&cfg.companyName, &cfg.destName,      &cfg.entryDesc,
                                  &cfg.secCode,     &cfg.offsetAccount, &cfg.effectiveDate};
  if (data[0] & 2)
    for (size_t i = 0; i < table.headers.size() && i < 6; ++i)
      *fromHeader[i] = table.headers[i];
  CsvColumnMap map; // PayeeRow order, or columns taken from the bits of the first byte
  if (data[0] & 4) {
    map.typeCol = (data[0] & 8) ? -1 : 6;
    map.addendaCol = (data[0] & 16) ? -1 : 4;
    map.idCol = (data[0] & 32) ? 9 : 5;
  }
  const LocalDateTime now{2026, 11, 27, 9, 15};
  check(csvToAch(table.rows, map, cfg, now));
  check(buildPrenoteBatch(table.rows, cfg, now));
  return 0;
}
