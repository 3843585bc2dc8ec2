// CSV exports of an analysis: one row per entry, one row per issue. Rows end in CR LF; cells
// that a spreadsheet could run as a formula are defused with a leading apostrophe.
#pragma once

#include "ach/analysis.hpp"

namespace ach {

struct EntriesCsvOptions {
  bool maskAccounts = false;
};

std::u16string entriesToCsv(const AchAnalysis &a, const EntriesCsvOptions &options = {});
std::u16string issuesToCsv(const AchAnalysis &a);

// One cell: quoted when it holds a double quote, comma or LF; an apostrophe goes in front of a
// value that begins with "=", "+", "-", "@", TAB or CR.
void appendCsvCell(std::u16string &out, std::u16string_view value);

} // namespace ach
