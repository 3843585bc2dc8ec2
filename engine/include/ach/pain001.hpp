// ISO 20022 pain.001.001.03 customer credit transfers: import into an ACH file (one batch per
// payment information block) and export of an analysed ACH file (one block per batch, one
// credit transfer per credit entry). The engine reads no clock: callers pass the dates.
#pragma once

#include "ach/analysis.hpp"
#include "ach/generator.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ach {

struct UtcDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct Pain001ImportMeta {
  int64_t batches = 0; // payment information blocks found
  int64_t entries = 0; // credit transfers in the blocks that had any
};

struct Pain001ImportResult {
  std::u16string text; // ACH text of the blocks that converted; empty when none did
  std::vector<std::u16string> errors;
  std::vector<std::u16string> warnings;
  Pain001ImportMeta meta;
};

// localNow: the local date and time, for the creation stamp of the generated file and as the
// effective date of a block without a usable execution date.
Pain001ImportResult pain001ToAch(std::u16string_view xml, const LocalDateTime &localNow);

struct Pain001ExportOptions {
  bool maskAccounts = false;
  std::optional<std::u16string> fileName; // its base becomes the message id
};

// How many entries an export wrote, and how many it left out; or why it wrote nothing.
struct Pain001ExportCounts {
  int64_t transfers = 0;     // entries written as credit transfers
  int64_t debitsLeftOut = 0; // entries of a debit code
  // A document too large to write (size_limit.hpp): the text returned is then empty.
  std::optional<std::u16string> error;
};

// utcNow: the creation time written, and the execution date of a batch without a usable
// effective date. Debit entries are left out: a credit transfer document carries credits only.
// `counts`, when given, receives what was written and what was left out.
std::u16string achToPain001(const AchAnalysis &analysis, const Pain001ExportOptions &options,
                            const UtcDateTime &utcNow, Pain001ExportCounts *counts = nullptr);

} // namespace ach
