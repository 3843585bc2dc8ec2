// Generating a complete one-batch ACH file from payee rows and bank settings, with or without a
// balancing offset entry; $0.00 prenote files of the same payees; the bank presets and the
// sample payee list.
#pragma once

#include "ach/amount.hpp"
#include "ach/csv.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ach {

// Column of each field in a row, 0-based; -1 where the list has no such column.
struct CsvColumnMap {
  int nameCol = 0, routingCol = 1, accountCol = 2, amountCol = 3;
  int typeCol = 4, idCol = 5, addendaCol = 6;
};
// The map of rows in PayeeRow order: name, routing, account, amount, type, id, addenda.
inline constexpr CsvColumnMap PAYEE_ROW_MAP{};

struct GeneratorConfig {
  std::u16string destRouting, destName, originId, originName, companyName, companyId;
  std::u16string secCode, entryDesc, effectiveDate;
  bool balancedOffset = false;
  std::u16string offsetRouting, offsetAccount;
};

// The caller's local date and time, written as the file's creation date and time.
struct LocalDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
};

struct GeneratorResult {
  std::u16string text; // empty when there are errors
  std::vector<std::u16string> errors;
  int64_t entryCount = 0;
  int64_t totalCreditCents = 0;
  int64_t totalDebitCents = 0;
  std::u16string summaryLabel; // on success only
};

struct BankPreset {
  std::string_view key, label, destRouting, destName;
  bool balancedOffset;
};
std::span<const BankPreset> bankPresets(); // in the order the screens list them
extern const std::string_view SAMPLE_CSV;

// A type word or code to a transaction code ("credit" 22, "savings debit" 37, "prenote" 23...);
// the default for empty text; none when it is not recognised.
std::optional<std::string_view> resolveTxCode(std::u16string_view raw, std::string_view def);

GeneratorResult csvToAch(const CellGrid &rows, const CsvColumnMap &map, const GeneratorConfig &cfg,
                         const LocalDateTime &now);
GeneratorResult csvToAch(const std::vector<std::vector<std::u16string>> &rows,
                         const CsvColumnMap &map, const GeneratorConfig &cfg,
                         const LocalDateTime &now);

// Every row as a $0.00 prenote of the same account and direction, entry description "PRENOTE",
// no balancing offset; rows in PayeeRow order.
GeneratorResult buildPrenoteBatch(const CellGrid &rows, const GeneratorConfig &cfg,
                                  const LocalDateTime &now);
GeneratorResult buildPrenoteBatch(const std::vector<std::vector<std::u16string>> &rows,
                                  const GeneratorConfig &cfg, const LocalDateTime &now);

} // namespace ach
