// The record pass of analyzeAch and the field rules it calls. Internal to the engine.
#pragma once

#include "ach/analysis.hpp"
#include "ach/record.hpp"
#include "flat_map.hpp"

namespace ach::detail {

// Running totals of the open batch and of the file, added up while records are read.
struct Totals {
  int64_t count = 0, hash = 0, debit = 0, credit = 0, entries = 0;
};

class Analyzer {
public:
  Analyzer(AchAnalysis &a, const AnalyzeOptions &o) : a_(a), opt_(o) {}
  void run();

private:
  // Recording.
  void add(IssueKind k, uint32_t line, uint32_t param = 0);
  void addLate(IssueKind k, uint32_t line, uint32_t param = 0); // raised out of line order
  void record(IssueKind k, uint32_t line, uint32_t param, bool late);
  uint32_t wide(int64_t v);
  void finalize();

  // Record pass.
  void lineChecks(uint32_t lineNo, std::u16string_view line);
  void passLine(uint32_t lineNo);
  void openBatch(uint32_t lineNo);
  void addEntry(uint32_t lineNo);
  void addAddenda(uint32_t lineNo);
  void closeBatch(uint32_t lineNo);
  void fileControlCheck();
  void batchOrder();
  void duplicates();

  // Field rules.
  void validateFileHeader();
  void validateBatchHeader();
  void validateEntry(const Layout &layout, uint32_t lineNo);
  void validateAddenda(uint32_t lineNo, uint32_t n);
  void checkLowercase(const Layout &layout, uint32_t lineNo, int skipField = -1);
  void checkTotal(IssueKind mismatch, IssueKind format, uint32_t line, std::u16string_view raw,
                  int64_t computed);

  AchAnalysis &a_;
  const AnalyzeOptions &opt_;
  Record rec_; // the current line, normalised

  std::array<std::vector<StoredIssue>, 3> inPass_, late_;
  size_t stored_ = 0;

  bool fileControlSeen_ = false;
  bool batchOpen_ = false;
  bool haveEntry_ = false;
  uint32_t nextLineFirst_ = 0;

  // The open batch, read once from its header.
  struct BatchState {
    std::array<char16_t, RECORD_LENGTH> header{};
    std::u16string_view sec, serviceClass;
    bool ctx = false, iat = false, debitOnly = false, odfiDigits = false;
    Totals totals;
    uint32_t prevTraceLine = 0; // the previous entry of the batch, 0 for none
    std::array<char16_t, TRACE_NUMBER_WIDTH> prevTrace{};
    bool prevTraceValid = false;
  } batch_;

  // The current entry.
  struct EntryState {
    std::array<char16_t, RECORD_LENGTH> text{};
    uint32_t line = 0;
    uint32_t addenda = 0;   // all addenda so far
    uint32_t addenda05 = 0; // type 05 addenda so far
  } entry_;
  std::optional<CivilDate> fileDate_; // the File Header's creation date, once read

  Totals file_;
  int64_t closedBatches_ = 0;
  AscendingMap seenTraces_;

  struct DupCandidate {
    uint64_t hash;
    uint32_t entry;
  };
  std::vector<DupCandidate> dupCandidates_;
};

} // namespace ach::detail
