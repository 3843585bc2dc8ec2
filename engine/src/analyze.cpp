/*
 * Checks a text in one pass over its indexed lines. Each line is copied into rec_, padded to
 * record length, and dispatched on its first character to open a batch, add an entry or addenda
 * record, close a batch or note the File Control, while running totals build up in batch_ and
 * file_. After the pass come the checks that need the whole file: missing controls, the File
 * Control totals, batch-number order and duplicates. finalize then merges the issues found during
 * the pass with those raised later, per severity and by line, and fills in the summary. Every
 * issue is counted, but only up to MAX_STORED_ISSUES are kept.
 */
#include "analyzer.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace ach {
namespace detail {

namespace {
bool allNines(std::u16string_view s) {
  // An empty text is not all nines, so padding needs at least one character.
  for (char16_t c : s)
    if (c != u'9')
      return false;
  return !s.empty();
}
} // namespace

void Analyzer::record(IssueKind k, uint32_t line, uint32_t param, bool late) {
  // The severity counters grow even once storage is full, so the summary totals stay complete
  // while the issue list is marked truncated.
  Severity s = kindInfo(k).severity;
  switch (s) {
  case Severity::Error:
    ++a_.summary.errors;
    break;
  case Severity::Warning:
    ++a_.summary.warnings;
    break;
  case Severity::Info:
    ++a_.summary.infos;
    break;
  }
  if (stored_ >= MAX_STORED_ISSUES) {
    a_.issuesTruncated = true;
    return;
  }
  ++stored_;
  (late ? late_ : inPass_)[static_cast<size_t>(s)].push_back({line, param, k});
}

void Analyzer::add(IssueKind k, uint32_t line, uint32_t param) {
  record(k, line, param, false);
}
void Analyzer::addLate(IssueKind k, uint32_t line, uint32_t param) {
  record(k, line, param, true);
}

uint32_t Analyzer::wide(int64_t v) {
  // Values too wide for the 32-bit param go into wideParams, and the issue carries their index
  // instead.
  a_.wideParams.push_back(v);
  return static_cast<uint32_t>(a_.wideParams.size() - 1);
}

namespace {
// Four UTF-16 units at a time: is any of them outside printable ASCII (0x20..0x7E)?
inline bool anyUnprintable(const char16_t *p) {
  // Checks four 16-bit lanes at once; the caller makes sure four units remain. "below" sets a
  // lane's top bit when subtracting 0x20 borrows from a lane whose own top bit is clear. "above"
  // adds 0x7F81 to the lane's low 15 bits, so 0x7F becomes 0x8000, and it ORs in x to catch lanes
  // already at 0x8000 or more. 'A' (0x41) gives 0x21 and 0x7FC2, both clear.
  uint64_t x;
  std::memcpy(&x, p, 8);
  constexpr uint64_t H = 0x8000800080008000ULL;
  uint64_t below = (x - 0x0020002000200020ULL) & ~x & H;
  uint64_t above = (((x & ~H) + 0x7F817F817F817F81ULL) | x) & H; // a lane above 0x7E
  return (below | above) != 0;
}
} // namespace

void Analyzer::lineChecks(uint32_t lineNo, std::u16string_view line) {
  // The word-wise skip stops at the first four-unit block holding a bad unit, and the scalar loop
  // then finds its exact position. Only the first bad character is reported, with a 1-based
  // column.
  if (line.size() != static_cast<size_t>(RECORD_LENGTH))
    add(IssueKind::LINE_LENGTH, lineNo);
  size_t start = 0;
  while (start + 4 <= line.size() && !anyUnprintable(line.data() + start))
    start += 4;
  for (size_t i = start; i < line.size(); ++i) {
    char16_t c = line[i];
    if (c < 0x20 || c > 0x7E) {
      // Positions past 4 GiB cannot occur: lines are cut from a text indexed by 32-bit offsets.
      add(IssueKind::BAD_CHAR, lineNo, static_cast<uint32_t>(i + 1));
      break;
    }
  }
}

void Analyzer::run() {
  a_.index = indexLines(a_.text);
  const std::u16string_view text = a_.text;
  if (a_.index.bom)
    add(IssueKind::BOM, 1);
  if (a_.index.noBreaks)
    add(IssueKind::NO_LINE_BREAKS, 0);
  const size_t n = a_.index.size();
  if (n == 0) {
    add(IssueKind::EMPTY, 0);
    finalize();
    return;
  }

  // Reserve the structure exactly: one cheap look at each line's first character.
  size_t headers = 0, details = 0, addenda = 0;
  // These counts are upper bounds: type-6 lines outside a batch and lines after the File Control
  // are counted but never stored.
  for (size_t i = 0; i < n; ++i) {
    std::u16string_view l = a_.index.line(text, i);
    char16_t c = l.empty() ? u' ' : l[0];
    headers += c == u'5';
    details += c == u'6';
    addenda += c == u'7';
  }
  a_.batches.reserve(headers);
  a_.entries.reserve(details);
  a_.addendaLines.reserve(addenda);
  dupCandidates_.reserve(details);
  seenTraces_.reserve(details);

  for (size_t i = 0; i < n; ++i) {
    auto lineNo = static_cast<uint32_t>(i + 1);
    std::u16string_view line = a_.index.line(text, i);
    lineChecks(lineNo, line);
    // rec_ is reused for every line and always padded to full length, so field reads never run
    // past a short line.
    size_t len = std::min(line.size(), static_cast<size_t>(RECORD_LENGTH));
    std::copy_n(line.data(), len, rec_.text.data());
    std::fill(rec_.text.begin() + static_cast<std::ptrdiff_t>(len), rec_.text.end(), u' ');
    rec_.line = lineNo;
    // The next line's first character lets addEntry tell whether addenda follow before that line
    // is reached. An empty next line reads as a space, and 0 marks the last line.
    if (i + 1 < n) {
      std::u16string_view next = a_.index.line(text, i + 1);
      nextLineFirst_ = next.empty() ? u' ' : next[0];
    } else {
      nextLineFirst_ = 0;
    }
    passLine(lineNo);
  }

  // A batch still open at the end is reported at its header line. The File Control totals are
  // checked only when one was seen.
  if (batchOpen_)
    addLate(IssueKind::MISSING_BATCH_CONTROL_PLAIN, a_.batches.back().headerLine,
            a_.batches.back().headerLine);
  if (a_.fileHeaderLine == 0)
    addLate(IssueKind::NO_FILE_HEADER_NONE, 0);
  if (!fileControlSeen_)
    addLate(IssueKind::NO_FILE_CONTROL, 0);
  else
    fileControlCheck();
  batchOrder();
  duplicates();
  finalize();
}

void Analyzer::passLine(uint32_t lineNo) {
  std::u16string_view r = rec_.view();
  // Once a File Control has been seen, no more record processing happens: lines of nines are
  // padding and anything else is an issue.
  if (fileControlSeen_) {
    if (allNines(r))
      ++a_.paddingLines;
    else
      add(IssueKind::AFTER_FILE_CONTROL, lineNo);
    return;
  }
  if (lineNo == 1 && r[0] != u'1')
    add(IssueKind::NO_FILE_HEADER_FIRST, 1);
  switch (r[0]) {
  case u'1':
    if (a_.fileHeaderLine == 0) {
      a_.fileHeaderLine = lineNo;
      rec_.layout = &layout(LayoutId::FILE_HEADER);
      validateFileHeader();
    } else {
      add(IssueKind::DUP_FILE_HEADER, lineNo);
    }
    break;
  case u'5':
    // The batch left open keeps a controlLine of 0, and the issue names its header line.
    if (batchOpen_)
      add(IssueKind::MISSING_BATCH_CONTROL_NEXT, lineNo, a_.batches.back().headerLine);
    openBatch(lineNo);
    break;
  case u'6':
    if (!batchOpen_)
      add(IssueKind::ENTRY_OUTSIDE_BATCH, lineNo);
    else
      addEntry(lineNo);
    break;
  case u'7':
    if (!haveEntry_)
      add(IssueKind::ADDENDA_ORPHAN, lineNo);
    else
      addAddenda(lineNo);
    break;
  case u'8':
    if (!batchOpen_)
      add(IssueKind::CONTROL_OUTSIDE_BATCH, lineNo);
    else
      closeBatch(lineNo);
    break;
  case u'9':
    if (allNines(r)) {
      // Nines before the File Control are reported and still counted as padding lines.
      add(IssueKind::PADDING_BEFORE_CONTROL, lineNo);
      ++a_.paddingLines;
    } else {
      if (batchOpen_) {
        // A File Control ends an unclosed batch here, so later lines see no open batch.
        add(IssueKind::MISSING_BATCH_CONTROL_PLAIN, lineNo, a_.batches.back().headerLine);
        batchOpen_ = false;
        haveEntry_ = false;
      }
      a_.fileControlLine = lineNo;
      fileControlSeen_ = true;
    }
    break;
  default:
    add(IssueKind::UNKNOWN_RECORD, lineNo, r[0]);
    break;
  }
}

void Analyzer::openBatch(uint32_t lineNo) {
  // The header is copied into batch_, so the sec and serviceClass views point into that copy and
  // stay valid while rec_ is overwritten by later lines.
  a_.batches.push_back({lineNo, static_cast<uint32_t>(a_.entries.size()), 0});
  batch_.header = rec_.text;
  std::u16string_view h{batch_.header.data(), batch_.header.size()};
  const Layout &bhl = layout(LayoutId::BATCH_HEADER);
  batch_.sec = trim(fieldText(h, bhl.fields[bh::secCode]));
  batch_.serviceClass = trim(fieldText(h, bhl.fields[bh::serviceClassCode]));
  batch_.ctx = batch_.sec == u"CTX";
  batch_.iat = batch_.sec == u"IAT";
  batch_.debitOnly = isDebitOnlySec(batch_.sec);
  batch_.odfiDigits = readNumber(h, bhl.fields[bh::originatingDfi]).has_value();
  batch_.totals = {};
  batch_.prevTraceValid = false;
  batch_.prevTraceLine = 0;
  batchOpen_ = true;
  haveEntry_ = false;
  rec_.layout = &bhl;
  validateBatchHeader();
}

void Analyzer::addEntry(uint32_t lineNo) {
  // Each entry records where its addenda start, so entryAddendaEnd can later count them.
  a_.entries.push_back({lineNo, static_cast<uint32_t>(a_.addendaLines.size())});
  entry_.text = rec_.text;
  entry_.line = lineNo;
  entry_.addenda = 0;
  entry_.addenda05 = 0;
  haveEntry_ = true;
  const Layout &l = layout(batch_.ctx ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL);
  rec_.layout = &l;
  validateEntry(l, lineNo);
  // The check is skipped on the last line, where nextLineFirst_ is 0.
  if (nextLineFirst_ != 0 && nextLineFirst_ != u'7' &&
      rec_.raw(static_cast<int>(batch_.ctx ? ctx::addendaIndicator : ed::addendaIndicator)) == u"1")
    add(IssueKind::ADDENDA_MISSING, lineNo);
}

void Analyzer::addAddenda(uint32_t lineNo) {
  a_.addendaLines.push_back(lineNo);
  ++entry_.addenda;
  // Addenda records count toward the batch's entry-and-addenda total.
  ++batch_.totals.count;
  ++a_.summary.addendaCount;
  rec_.layout = layoutForLine(rec_.view());
  validateAddenda(lineNo, entry_.addenda);
}

void Analyzer::closeBatch(uint32_t lineNo) {
  BatchRec &b = a_.batches.back();
  b.controlLine = lineNo;
  const Layout &bcl = layout(LayoutId::BATCH_CONTROL);
  rec_.layout = &bcl;
  Totals &t = batch_.totals;

  if (batch_.ctx) {
    // Each CTX entry's declared addenda count is compared with the addenda records actually stored
    // for it. The issue is raised late because it belongs to an earlier entry line.
    const Layout &cl = layout(LayoutId::ENTRY_DETAIL_CTX);
    for (size_t e = b.firstEntry; e < a_.entries.size(); ++e) {
      Record er = a_.record(a_.entries[e].line, cl);
      auto declared = toInt(er.trimmed(ctx::numberOfAddenda));
      auto have = static_cast<int64_t>(a_.entryAddendaEnd(e) - a_.entries[e].firstAddenda);
      if (declared && *declared != have)
        addLate(IssueKind::CTX_ADDENDA_COUNT_CLOSE, a_.entries[e].line,
                static_cast<uint32_t>(have));
    }
  }
  // The hash is reduced before it is compared and before it is added to the file totals.
  t.hash %= HASH_MOD;
  if (t.entries == 0)
    addLate(IssueKind::EMPTY_BATCH, b.headerLine);

  std::u16string_view h{batch_.header.data(), batch_.header.size()};
  const Layout &bhl = layout(LayoutId::BATCH_HEADER);
  // The control is matched against the header copy: the service class and company id after
  // trimming, the ODFI and batch number exactly as written.
  if (rec_.trimmed(bc::serviceClassCode) != batch_.serviceClass)
    add(IssueKind::BC_SERVICE_CLASS, lineNo, b.headerLine);
  checkTotal(IssueKind::BC_COUNT, IssueKind::BC_COUNT_FORMAT, lineNo,
             rec_.raw(bc::entryAddendaCount), t.count);
  checkTotal(IssueKind::BC_HASH, IssueKind::BC_HASH_FORMAT, lineNo, rec_.raw(bc::entryHash),
             t.hash);
  checkTotal(IssueKind::BC_DEBIT, IssueKind::BC_DEBIT_FORMAT, lineNo, rec_.raw(bc::totalDebit),
             t.debit);
  checkTotal(IssueKind::BC_CREDIT, IssueKind::BC_CREDIT_FORMAT, lineNo, rec_.raw(bc::totalCredit),
             t.credit);
  if (rec_.trimmed(bc::companyIdentification) !=
      trim(fieldText(h, bhl.fields[bh::companyIdentification])))
    add(IssueKind::BC_COMPANY_ID, lineNo, b.headerLine);
  if (rec_.raw(bc::originatingDfi) != fieldText(h, bhl.fields[bh::originatingDfi]))
    add(IssueKind::BC_ODFI, lineNo);
  if (rec_.raw(bc::batchNumber) != fieldText(h, bhl.fields[bh::batchNumber]))
    add(IssueKind::BC_BATCH_NUMBER, lineNo, b.headerLine);

  // Only batches closed by a Batch Control add to the file totals.
  file_.count += t.count;
  file_.hash += t.hash;
  file_.debit += t.debit;
  file_.credit += t.credit;
  ++closedBatches_;
  batchOpen_ = false;
  haveEntry_ = false;
}

void Analyzer::checkTotal(IssueKind mismatch, IssueKind format, uint32_t line,
                          std::u16string_view raw, int64_t computed) {
  auto v = toInt(raw);
  // A field that is not all digits is reported as a format issue and its value is not compared. A
  // mismatch carries the expected total through wide().
  if (!v) {
    add(format, line);
    return;
  }
  if (*v != computed)
    add(mismatch, line, wide(computed));
}

void Analyzer::fileControlCheck() {
  uint32_t L = a_.fileControlLine;
  Record fcr = a_.record(L, layout(LayoutId::FILE_CONTROL));
  FileTotals ft;
  ft.batchCount = static_cast<int64_t>(a_.batches.size());
  ft.blockCount = (static_cast<int64_t>(L) + BLOCKING_FACTOR - 1) / BLOCKING_FACTOR;
  ft.entryAddendaCount = file_.count;
  ft.entryHash = file_.hash % HASH_MOD;
  ft.totalDebit = file_.debit;
  ft.totalCredit = file_.credit;
  a_.computed = ft;

  auto check = [&](IssueKind mm, IssueKind fmt, int field, int64_t computed) {
    auto v = toInt(fcr.raw(field));
    if (!v)
      addLate(fmt, L);
    else if (*v != computed)
      addLate(mm, L, wide(computed));
  };
  check(IssueKind::FC_BATCH_COUNT, IssueKind::FC_BATCH_COUNT_FORMAT, fc::batchCount, ft.batchCount);
  check(IssueKind::FC_BLOCK_COUNT, IssueKind::FC_BLOCK_COUNT_FORMAT, fc::blockCount, ft.blockCount);
  check(IssueKind::FC_COUNT, IssueKind::FC_COUNT_FORMAT, fc::entryAddendaCount,
        ft.entryAddendaCount);
  check(IssueKind::FC_HASH, IssueKind::FC_HASH_FORMAT, fc::entryHash, ft.entryHash);
  check(IssueKind::FC_DEBIT, IssueKind::FC_DEBIT_FORMAT, fc::totalDebit, ft.totalDebit);
  check(IssueKind::FC_CREDIT, IssueKind::FC_CREDIT_FORMAT, fc::totalCredit, ft.totalCredit);
  if (!isBlank(fcr.raw(fc::reserved)))
    addLate(IssueKind::FC_RESERVED, L);
  // Once the line count is a whole number of blocks, a full block or more of padding is flagged as
  // extra.
  if (a_.lineCount() % BLOCKING_FACTOR != 0)
    addLate(IssueKind::NOT_BLOCKED, L);
  else if (a_.paddingLines >= static_cast<uint64_t>(BLOCKING_FACTOR))
    addLate(IssueKind::EXTRA_PADDING, L);
}

void Analyzer::batchOrder() {
  // Batch numbers must rise strictly. Non-numeric ones are skipped without resetting prev, so 1,
  // x, 1 flags the third header and 1, 3, 2 flags the last.
  int64_t prev = -1;
  const Layout &bhl = layout(LayoutId::BATCH_HEADER);
  for (const BatchRec &b : a_.batches) {
    Record r = a_.record(b.headerLine, bhl);
    auto v = toInt(r.trimmed(bh::batchNumber));
    if (!v)
      continue;
    if (*v <= prev)
      addLate(IssueKind::BATCH_ORDER, b.headerLine);
    prev = *v;
  }
}

void Analyzer::finalize() {
  // Issues are recorded in line order within the pass; the few raised later are sorted apart
  // and merged in after the pass's issues of the same line, which keeps the sort stable.
  auto byLine = [](const StoredIssue &x, const StoredIssue &y) { return x.line < y.line; };
  size_t total = 0;
  for (int s = 0; s < 3; ++s)
    total += inPass_[s].size() + late_[s].size();
  a_.issues.clear();
  a_.issues.reserve(total);
  for (int s = 0; s < 3; ++s) {
    auto &in = inPass_[s];
    auto &late = late_[s];
    // In-pass issues are sorted only when a stray one breaks line order.
    if (!std::is_sorted(in.begin(), in.end(), byLine))
      std::stable_sort(in.begin(), in.end(), byLine);
    std::stable_sort(late.begin(), late.end(), byLine);
    std::merge(in.begin(), in.end(), late.begin(), late.end(), std::back_inserter(a_.issues),
               byLine);
    // Swapping with empty vectors frees the buckets' memory once they are merged.
    std::vector<StoredIssue>().swap(in);
    std::vector<StoredIssue>().swap(late);
  }
  AchSummary &s = a_.summary;
  s.status = s.errors > 0 ? "fail" : s.warnings > 0 ? "warn" : "pass";
  s.batchCount = static_cast<int64_t>(a_.batches.size());
  s.entryCount = static_cast<int64_t>(a_.entries.size());
  // The net amount is credits minus debits.
  s.netCents = s.totalCreditCents - s.totalDebitCents;
}

} // namespace detail

AchAnalysis analyzeAch(std::u16string text, const AnalyzeOptions &options) {
  // The Analyzer holds references to a and to options, so both must outlive run().
  AchAnalysis a;
  a.text = std::move(text);
  detail::Analyzer(a, options).run();
  return a;
}

} // namespace ach
