// Changes to an existing ACH text: update, add and delete entries, patch raw columns, merge
// files and build a reversal file. Every result has the one shape the file tools write (see
// recalc.hpp); a refusal returns the input text unchanged with one message.
// Line numbers are 1-based positions among the lines that splitRecords gives for the text; a line
// holding several records glued together (see gluedRecordCount) stands for the first of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ach {

struct EditResult {
  std::u16string text;
  std::optional<std::u16string> error; // absent on success
};

// For an update every member is optional (absent: the field stays); an add needs all but
// identificationNumber.
struct EntryPatch {
  std::optional<std::u16string> transactionCode;
  std::optional<std::u16string> routing; // only its digits are used
  std::optional<std::u16string> account;
  std::optional<double> amountCents; // a JavaScript number: checked, then rounded to cents
  std::optional<std::u16string> receiverName;
  std::optional<std::u16string> identificationNumber;
};

struct FieldPatch {
  double start = 0; // first column, 1-based; a patch off columns 1..94 is skipped
  double end = 0;   // last column, inclusive
  std::u16string value;
  std::u16string padChar = u" "; // its first character fills; empty means a space
  bool alignRight = false;
};

struct MergeResult {
  std::u16string text; // empty on failure
  int64_t batchCount = 0;
  std::vector<std::u16string> errors;
};

struct ReversalResult {
  std::u16string text;                 // the input itself when refused
  int64_t flippedCount = 0;            // Entry Detail records whose transaction code was swapped
  std::optional<std::u16string> error; // a result too large to write (size_limit.hpp)
};

// A transaction code and the code that reverses it; the map holds each pair both ways.
struct ReversalPair {
  std::u16string_view code;
  std::u16string_view reversing;
};
std::span<const ReversalPair> reversalTxMap();
std::optional<std::u16string_view> reversingCode(std::u16string_view code);

EditResult updateAchEntry(std::u16string_view text, int64_t lineNumber, const EntryPatch &patch);
EditResult addAchEntry(std::u16string_view text, const EntryPatch &entry, int64_t batchIndex = 1);
EditResult updateAchRawLine(std::u16string_view text, int64_t lineNumber,
                            std::span<const FieldPatch> patches);
// Refuses only a result too large to write (size_limit.hpp): a line that is not an Entry Detail
// leaves the text as it was.
EditResult deleteAchEntry(std::u16string_view text, int64_t lineNumber);

MergeResult mergeAchFiles(std::span<const std::u16string_view> texts);
MergeResult mergeAchFiles(std::span<const std::u16string> texts);
ReversalResult reverseAchFile(std::u16string_view text);

} // namespace ach
