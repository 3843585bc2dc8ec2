// A generator of valid PPD payroll files for the benchmarks: one File Header, batches of credit
// entries (some with one type-05 addenda), Batch and File Control records with correct totals,
// CR LF line breaks and block padding. Deterministic: the same options give the same bytes.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

struct PpdOptions {
  size_t entries = 1000;
  size_t entriesPerBatch = 2500;
  size_t addendaEvery = 10; // every n-th entry carries one addenda; 0 for none
};

// The file as ASCII bytes.
std::string generatePpd(const PpdOptions &options);

// The same bytes widened to UTF-16, as the page hands text to the checker.
std::u16string widen(const std::string &ascii);

} // namespace bench
