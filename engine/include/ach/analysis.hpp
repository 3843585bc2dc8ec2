// splitRecords and analyzeAch: the checker. An analysis owns the text it was given and keeps
// compact arrays of line numbers into it; parsed records, issue messages and batch totals are
// derived from the text on demand, so the analysis stays a small multiple of the text.
#pragma once

#include "ach/codes.hpp"
#include "ach/issues.hpp"
#include "ach/layouts.hpp"
#include "ach/values.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ach {

enum class LineEnding : uint8_t { CRLF, LF, CR, None };
std::string_view lineEndingName(LineEnding e);

// Where each split line starts in the text; ends are derived from the line breaks.
struct LineIndex {
  LineEnding ending = LineEnding::None;
  bool bom = false;      // one leading U+FEFF was removed
  bool noBreaks = false; // no line break (or breaks only at the end) and more than 94 characters
  std::vector<uint32_t> starts;
  uint32_t lastEnd = 0;

  size_t size() const { return starts.size(); }
  std::u16string_view line(std::u16string_view text, size_t i) const; // 0-based
};
LineIndex indexLines(std::u16string_view text);

struct SplitRecordsResult {
  std::vector<std::u16string_view> lines; // views into the text given
  LineEnding lineEnding;
  std::vector<Issue> issues;
};
SplitRecordsResult splitRecords(std::u16string_view text);

struct AnalyzeOptions {
  std::optional<CivilDate> today; // the caller's local calendar date
};

struct BatchTotals {
  int64_t entryAddendaCount = 0;
  int64_t entryHash = 0;
  int64_t totalDebit = 0;
  int64_t totalCredit = 0;
  int64_t entryCount = 0;
};

struct FileTotals {
  int64_t batchCount = 0;
  int64_t blockCount = 0;
  int64_t entryAddendaCount = 0;
  int64_t entryHash = 0;
  int64_t totalDebit = 0;
  int64_t totalCredit = 0;
};

struct AchSummary {
  std::string_view status; // "fail", "warn" or "pass"
  int64_t errors = 0, warnings = 0, infos = 0;
  int64_t batchCount = 0, entryCount = 0, addendaCount = 0;
  int64_t creditCount = 0, debitCount = 0, prenotes = 0;
  int64_t totalCreditCents = 0, totalDebitCents = 0, netCents = 0;
};

struct BatchRec {
  uint32_t headerLine;
  uint32_t firstEntry;  // index into AchAnalysis::entries
  uint32_t controlLine; // 0 when no Batch Control closed the batch
};

struct EntryRec {
  uint32_t line;
  uint32_t firstAddenda; // index into AchAnalysis::addendaLines
};

// A record normalised to 94 characters (cut or padded with spaces), read through its layout.
struct Record {
  uint32_t line = 0;
  const Layout *layout = nullptr;
  std::array<char16_t, RECORD_LENGTH> text{};

  std::u16string_view view() const { return {text.data(), text.size()}; }
  std::u16string_view raw(int field) const;
  std::u16string_view raw(std::string_view key) const;
  std::u16string_view raw(const FieldDef &f) const { return fieldText(view(), f); }
  std::u16string_view trimmed(int field) const { return trim(raw(field)); }
  std::u16string_view trimmed(std::string_view key) const { return trim(raw(key)); }
};

// What the entry rules derive from an entry's raw fields.
struct EntryValues {
  const TransactionCodeInfo *tx = nullptr;
  std::u16string routing;             // the entry's routing number (entryRouting), untrimmed
  std::optional<int64_t> amountCents; // none when the amount is not exactly ten digits
};

class AchAnalysis {
public:
  std::u16string text; // the text analysed, as given
  LineIndex index;
  uint32_t fileHeaderLine = 0; // 0: none
  uint32_t fileControlLine = 0;
  std::vector<BatchRec> batches;
  std::vector<EntryRec> entries;
  std::vector<uint32_t> addendaLines;
  uint64_t paddingLines = 0;
  std::vector<StoredIssue> issues; // sorted: severity, then line, then recording order
  std::optional<FileTotals> computed;
  AchSummary summary;
  bool issuesTruncated = false; // more findings than are stored; the summary counts them all

  // Side tables that some issue parameters index.
  std::vector<int64_t> wideParams;
  std::vector<uint32_t> dupLines; // for each duplicate group: count, then the lines

  LineEnding lineEnding() const { return index.ending; }
  size_t lineCount() const { return index.size(); }
  std::u16string_view line(size_t lineNo) const; // 1-based, as split
  Record record(uint32_t lineNo, const Layout &layout) const;
  Record record(uint32_t lineNo) const; // with the layout the checker chose

  std::optional<size_t> batchOpenedBefore(uint32_t lineNo) const;
  size_t batchEntryEnd(size_t b) const;
  size_t entryAddendaEnd(size_t e) const;
  std::u16string batchSecCode(size_t b) const; // trimmed
  bool batchIsCtx(size_t b) const;
  std::optional<CivilDate> batchEffectiveDate(size_t b) const;
  std::optional<BatchTotals> batchComputed(size_t b) const; // only for closed batches
  size_t batchOfEntry(size_t e) const;
  EntryValues entryValues(size_t e) const;
  const Layout &entryLayout(size_t e) const;
  const Layout &addendaLayout(size_t a) const;

  Issue issue(size_t k) const;
  std::vector<Issue> allIssues() const;

  // Lookups for drawing a few rows of a large file: the stored issues are sorted by severity and
  // then line, so each answer is a few binary searches, with nothing built per file.
  // Where the stored errors, warnings and infos start in issues, and where the infos end.
  std::array<size_t, 4> severityBounds() const;
  // The stored issues on one line, in the analysis's order, as indexes into issues.
  std::vector<uint32_t> issuesOnLine(uint32_t lineNo) const;
  // The trimmed SEC code of the batch a line belongs to (from its header through its Batch
  // Control, else through its last entry's last addenda, its last entry, or its header alone);
  // empty outside every batch.
  std::u16string secCodeOfLine(uint32_t lineNo) const;
};

AchAnalysis analyzeAch(std::u16string text, const AnalyzeOptions &options = {});

// How many findings an analysis stores at most; beyond it they are only counted.
inline constexpr size_t MAX_STORED_ISSUES = 4'000'000;
inline constexpr int64_t HASH_MOD = 10'000'000'000LL;

} // namespace ach
