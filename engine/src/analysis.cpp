// The analysis's accessors: lines, records, and what a batch or an entry holds, read from the
// analysed text and its offset arrays on demand.
#include "ach/analysis.hpp"

#include "ach/record.hpp"

#include <algorithm>

namespace ach {

// The int overload indexes the layout's field list directly. The key overload returns an empty
// view when the layout has no field of that name.
std::u16string_view Record::raw(int field) const {
  return fieldText(view(), layout->fields[static_cast<size_t>(field)]);
}
std::u16string_view Record::raw(std::string_view key) const {
  const FieldDef *f = fieldDef(*layout, key);
  return f ? fieldText(view(), *f) : std::u16string_view{};
}

std::u16string_view AchAnalysis::line(size_t lineNo) const {
  // Line numbers here start at 1 and the index counts from 0.
  return index.line(text, lineNo - 1);
}

Record AchAnalysis::record(uint32_t lineNo, const Layout &l) const {
  // The caller's layout is used as given, without checking the record type. The text is cut or
  // space-padded to exactly RECORD_LENGTH, so a short line reads as blanks in its missing columns.
  Record r;
  r.line = lineNo;
  r.layout = &l;
  std::u16string_view s = line(lineNo);
  size_t len = std::min(s.size(), static_cast<size_t>(RECORD_LENGTH));
  std::copy_n(s.data(), len, r.text.data());
  std::fill(r.text.begin() + static_cast<std::ptrdiff_t>(len), r.text.end(), u' ');
  return r;
}

Record AchAnalysis::record(uint32_t lineNo) const {
  // Only type-6 lines look up their batch's SEC code. The probe record first gets the File Header
  // layout only so that layoutForLine can read its text. When no layout matches, the probe keeps
  // that placeholder layout.
  std::u16string_view s = line(lineNo);
  std::u16string_view sec;
  std::u16string secText;
  if (!s.empty() && s[0] == u'6') {
    // The entry's batch decides between the standard and the CTX layout.
    if (auto b = batchOpenedBefore(lineNo)) {
      secText = batchSecCode(*b);
      sec = secText;
    }
  }
  Record probe = record(lineNo, layout(LayoutId::FILE_HEADER));
  const Layout *l = layoutForLine(probe.view(), sec);
  if (!l)
    return probe; // padding or unknown: callers look at the text alone
  probe.layout = l;
  return probe;
}

std::optional<size_t> AchAnalysis::batchOpenedBefore(uint32_t lineNo) const {
  // Batches are in header-line order: the last one whose header precedes the line.
  auto it = std::lower_bound(batches.begin(), batches.end(), lineNo,
                             [](const BatchRec &b, uint32_t l) { return b.headerLine < l; });
  if (it == batches.begin())
    return std::nullopt;
  return static_cast<size_t>(it - batches.begin()) - 1;
}

size_t AchAnalysis::batchEntryEnd(size_t b) const {
  // Batch b's entries span from its firstEntry up to the next batch's firstEntry; the last batch
  // runs to the end of entries.
  return b + 1 < batches.size() ? batches[b + 1].firstEntry : entries.size();
}
size_t AchAnalysis::entryAddendaEnd(size_t e) const {
  return e + 1 < entries.size() ? entries[e + 1].firstAddenda : addendaLines.size();
}

std::u16string AchAnalysis::batchSecCode(size_t b) const {
  Record r = record(batches[b].headerLine, layout(LayoutId::BATCH_HEADER));
  return std::u16string(r.trimmed(bh::secCode));
}
bool AchAnalysis::batchIsCtx(size_t b) const {
  return batchSecCode(b) == u"CTX";
}

std::optional<CivilDate> AchAnalysis::batchEffectiveDate(size_t b) const {
  Record r = record(batches[b].headerLine, layout(LayoutId::BATCH_HEADER));
  return parseYYMMDD(r.raw(bh::effectiveEntryDate));
}

size_t AchAnalysis::batchOfEntry(size_t e) const {
  // Finds the last batch whose firstEntry is at most e. For firstEntry values 0, 3, 3, 5 and e =
  // 3, the result is batch 2, since batch 1 has no entries.
  size_t lo = 0, hi = batches.size();
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (batches[mid].firstEntry <= e)
      lo = mid;
    else
      hi = mid;
  }
  // Batches without entries share a firstEntry with the next; the last of them owns e.
  while (lo + 1 < batches.size() && batches[lo + 1].firstEntry <= e)
    ++lo;
  return lo;
}

const Layout &AchAnalysis::entryLayout(size_t e) const {
  return layout(batchIsCtx(batchOfEntry(e)) ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL);
}

const Layout &AchAnalysis::addendaLayout(size_t a) const {
  // The addenda layout is chosen from the record's own text, which is read through the generic
  // addenda layout.
  Record r = record(addendaLines[a], layout(LayoutId::ADDENDA_GENERIC));
  return *layoutForLine(r.view());
}

EntryValues AchAnalysis::entryValues(size_t e) const {
  // The standard entry layout is used whatever the batch's SEC code, so these fields come from its
  // columns.
  Record r = record(entries[e].line, layout(LayoutId::ENTRY_DETAIL));
  EntryValues v;
  v.tx = lookupTransactionCode(r.raw(ed::transactionCode));
  v.routing = std::u16string(r.raw(entryRouting()));
  v.amountCents = readNumber(r.view(), r.layout->fields[ed::amount]);
  return v;
}

std::optional<BatchTotals> AchAnalysis::batchComputed(size_t b) const {
  // A batch that was never closed by a Batch Control has no computed totals. Each entry counts
  // once plus once per addenda record. Its RDFI id is added to the hash only when the id is
  // numeric, and its amount counts only when both the transaction code and the amount can be read.
  if (batches[b].controlLine == 0)
    return std::nullopt;
  BatchTotals t;
  for (size_t e = batches[b].firstEntry; e < batchEntryEnd(b); ++e) {
    ++t.entryCount;
    t.entryAddendaCount += 1 + static_cast<int64_t>(entryAddendaEnd(e) - entries[e].firstAddenda);
    Record r = record(entries[e].line, layout(LayoutId::ENTRY_DETAIL));
    if (auto rdfi = readNumber(r.view(), r.layout->fields[ed::rdfiId]))
      t.entryHash += *rdfi;
    EntryValues v = entryValues(e);
    if (v.tx && v.amountCents)
      (v.tx->direction == Direction::Debit ? t.totalDebit : t.totalCredit) += *v.amountCents;
  }
  t.entryHash %= HASH_MOD;
  return t;
}

std::array<size_t, 4> AchAnalysis::severityBounds() const {
  // Issues are grouped by ascending severity, so each partition point is where a group begins.
  // Severities 0, 0, 1, 2 give bounds {0, 2, 3, 4}.
  std::array<size_t, 4> b{};
  for (int s = 0; s < 3; ++s) {
    auto it = std::partition_point(issues.begin(), issues.end(), [s](const StoredIssue &i) {
      return static_cast<int>(kindInfo(i.kind).severity) < s;
    });
    b[static_cast<size_t>(s)] = static_cast<size_t>(it - issues.begin());
  }
  b[3] = issues.size();
  return b;
}

std::vector<uint32_t> AchAnalysis::issuesOnLine(uint32_t lineNo) const {
  std::vector<uint32_t> out;
  if (lineNo == 0)
    return out;
  const std::array<size_t, 4> b = severityBounds();
  for (size_t s = 0; s < 3; ++s) {
    auto first = issues.begin() + static_cast<std::ptrdiff_t>(b[s]);
    auto last = issues.begin() + static_cast<std::ptrdiff_t>(b[s + 1]);
    auto range = std::equal_range(
        first, last, StoredIssue{lineNo, 0, IssueKind::BOM},
        [](const StoredIssue &x, const StoredIssue &y) { return x.line < y.line; });
    for (auto it = range.first; it != range.second; ++it)
      out.push_back(static_cast<uint32_t>(it - issues.begin()));
  }
  return out;
}

std::u16string AchAnalysis::secCodeOfLine(uint32_t lineNo) const {
  // Passing lineNo + 1 lets a batch's own header line count as inside it. For an unclosed batch,
  // the batch ends at its last entry's last addenda record, or at the entry itself, or at the
  // header when it has no entries. Lines beyond that get no SEC code.
  auto b = batchOpenedBefore(lineNo + 1);
  if (!b)
    return {};
  const BatchRec &rec = batches[*b];
  uint32_t last = rec.headerLine;
  if (rec.controlLine) {
    last = rec.controlLine;
  } else if (batchEntryEnd(*b) > rec.firstEntry) {
    const size_t e = batchEntryEnd(*b) - 1;
    const size_t a = entryAddendaEnd(e);
    last = a > entries[e].firstAddenda ? addendaLines[a - 1] : entries[e].line;
  }
  return lineNo <= last ? batchSecCode(*b) : std::u16string();
}

} // namespace ach
