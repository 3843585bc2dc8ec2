/*
 * Recomputes the batch and file control records of an ACH record list in place and pads it to
 * whole blocks. recalcControlsAndPad splits lines that hold several records, fits each record, can
 * drop the padding that follows the File Control, then hands pointers to recalcRecords.
 * recalcRecords walks the records once: a batch header opens a tally, entries and addenda feed it,
 * a Batch Control is rewritten from it and adds it to the file totals, and the File Control is
 * rewritten from those totals. A control whose number would overflow is left as it was, with a
 * message. joinRecords ends every record with CRLF.
 */
#include "ach/recalc.hpp"

#include "ach/analysis.hpp"
#include "ach/codes.hpp"
#include "ach/values.hpp"
#include "recalc_core.hpp"

#include <algorithm>

namespace ach {

// Counts a line as several records only when it is a multiple of, and longer than, the record
// length, and every chunk starts with a record type digit. Three such chunks count as 3; anything
// else counts as 1.
size_t gluedRecordCount(std::u16string_view line) {
  constexpr size_t L = RECORD_LENGTH;
  if (line.size() <= L || line.size() % L != 0)
    return 1;
  for (size_t at = 0; at < line.size(); at += L) {
    switch (line[at]) {
    case u'1':
    case u'5':
    case u'6':
    case u'7':
    case u'8':
    case u'9':
      break;
    default:
      return 1;
    }
  }
  return line.size() / L;
}

// An empty string is not all nines.
bool isAllNines(std::u16string_view s) {
  if (s.empty())
    return false;
  for (char16_t c : s)
    if (c != u'9')
      return false;
  return true;
}

bool isPaddingRecord(std::u16string_view s) {
  return s.size() == static_cast<size_t>(RECORD_LENGTH) && isAllNines(s);
}

// Upper-cases the ASCII letters of every AN field whose key is not in skip. A field runs from its
// 1-based start to its end, clamped to the line's length. The result tells whether any letter
// changed.
bool uppercaseLayoutFields(std::span<char16_t> line, const Layout &layout,
                           std::span<const std::string_view> skip) {
  bool changed = false;
  for (const FieldDef &f : layout.fields) {
    if (f.type != FieldType::AN)
      continue;
    if (std::find(skip.begin(), skip.end(), f.key) != skip.end())
      continue;
    auto from = static_cast<size_t>(f.start - 1);
    auto to = std::min(static_cast<size_t>(f.end), line.size());
    for (size_t i = from; i < to; ++i) {
      char16_t c = line[i];
      if (c >= u'a' && c <= u'z') {
        line[i] = static_cast<char16_t>(c - 32);
        changed = true;
      }
    }
  }
  return changed;
}

namespace {

// The running values of the open batch; the header's text fields are copied into its Batch
// Control.
struct Tally {
  std::u16string serviceClass, companyId, odfi, batchNumber;
  int64_t count = 0, hash = 0, debit = 0, credit = 0;
  bool haveEntry = false; // an addenda before the batch's first entry belongs to no entry
};

// One numeric field to write; the whole record is left alone when any of them does not fit.
struct Numeric {
  const FieldDef &field;
  int64_t value;
  const char *what;
};

std::u16string overflowMessage(const char *record, size_t position, const Numeric &n) {
  std::u16string m = u16(record);
  appendUtf8(m, " on line ");
  appendInt(m, static_cast<int64_t>(position));
  appendUtf8(m, " was left unchanged: its ");
  appendUtf8(m, n.what);
  appendUtf8(m, " of ");
  appendInt(m, n.value);
  appendUtf8(m, " does not fit in ");
  appendInt(m, n.field.width());
  appendUtf8(m, " digits.");
  return m;
}

// Writes the numbers into a copy of the record; false (and a message) when one is too wide.
bool writeNumbers(std::u16string &rec, std::span<const Numeric> nums, const char *record,
                  size_t position, std::vector<std::u16string> &errors) {
  // All values are checked before any is written, so a record is changed completely or not at all.
  for (const Numeric &n : nums) {
    if (!fitsField(n.field, n.value)) {
      errors.push_back(overflowMessage(record, position, n));
      return false;
    }
  }
  for (const Numeric &n : nums)
    writeNumber(rec, n.field, n.value);
  return true;
}

} // namespace

RecalcCounts recalcRecords(std::span<char16_t *const> recs) {
  using LI = LayoutId;
  const Layout &BH = layout(LI::BATCH_HEADER), &ED = layout(LI::ENTRY_DETAIL);
  const Layout &BC = layout(LI::BATCH_CONTROL), &FC = layout(LI::FILE_CONTROL);
  // The entry's code, RDFI and amount sit alike in both entry layouts.
  const FieldDef &code = ED.fields[ed::transactionCode], &rdfi = ED.fields[ed::rdfiId],
                 &amountField = ED.fields[ed::amount];
  RecalcCounts r;
  std::optional<Tally> open;
  int64_t headers = 0, fileCount = 0, fileHash = 0, fileDebit = 0, fileCredit = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    char16_t *const at = recs[i];
    // Each pointer must reach RECORD_LENGTH characters.
    const std::u16string_view rec(at, RECORD_LENGTH);
    const size_t position = i + 1;
    switch (rec[0]) {
    case u'5':
      // A new header replaces an open tally. A batch without a Batch Control then adds nothing to
      // the file totals, though it still counts in the batch count.
      open.emplace();
      open->serviceClass = fieldText(rec, BH.fields[bh::serviceClassCode]);
      open->companyId = fieldText(rec, BH.fields[bh::companyIdentification]);
      open->odfi = fieldText(rec, BH.fields[bh::originatingDfi]);
      open->batchNumber = fieldText(rec, BH.fields[bh::batchNumber]);
      ++headers;
      break;
    case u'6':
      // Entries outside a batch are ignored.
      if (!open)
        break;
      ++open->count;
      open->haveEntry = true;
      if (auto prefix = readNumber(rec, rdfi))
        open->hash += *prefix;
      // An entry with an unknown code adds its amount to neither total.
      if (const TransactionCodeInfo *tx = lookupTransactionCode(fieldText(rec, code))) {
        if (auto amount = readNumber(rec, amountField))
          (tx->direction == Direction::Debit ? open->debit : open->credit) += *amount;
      }
      break;
    case u'7':
      // Counted as the checker counts it: only once the batch has an entry.
      if (open && open->haveEntry)
        ++open->count;
      break;
    case u'8': {
      if (!open)
        break;
      // Works on a copy, which is written back only when every number fits and something changed;
      // batchFixed counts those rewrites.
      std::u16string next(rec);
      writeText(next, BC.fields[bc::serviceClassCode], open->serviceClass);
      writeText(next, BC.fields[bc::companyIdentification], open->companyId);
      writeText(next, BC.fields[bc::originatingDfi], open->odfi);
      writeText(next, BC.fields[bc::batchNumber], open->batchNumber);
      const Numeric nums[] = {
          {BC.fields[bc::entryAddendaCount], open->count, "entry/addenda count"},
          {BC.fields[bc::entryHash], open->hash % HASH_MOD, "entry hash"},
          {BC.fields[bc::totalDebit], open->debit, "total debit"},
          {BC.fields[bc::totalCredit], open->credit, "total credit"}};
      if (writeNumbers(next, nums, "Batch Control", position, r.errors) && next != rec) {
        std::copy(next.begin(), next.end(), at);
        ++r.batchFixed;
      }
      // The file totals take this batch's values even when its control was left unchanged by an
      // overflow.
      fileCount += open->count;
      fileHash += open->hash % HASH_MOD;
      fileDebit += open->debit;
      fileCredit += open->credit;
      open.reset();
      break;
    }
    case u'9': {
      // All-nine padding records are skipped; any other '9' record is treated as the File Control.
      if (isPaddingRecord(rec))
        break;
      std::u16string next(rec);
      const Numeric nums[] = {
          {FC.fields[fc::batchCount], headers, "batch count"},
          {FC.fields[fc::blockCount],
           static_cast<int64_t>((position + BLOCKING_FACTOR - 1) / BLOCKING_FACTOR), "block count"},
          {FC.fields[fc::entryAddendaCount], fileCount, "entry/addenda count"},
          {FC.fields[fc::entryHash], fileHash % HASH_MOD, "entry hash"},
          {FC.fields[fc::totalDebit], fileDebit, "total debit"},
          {FC.fields[fc::totalCredit], fileCredit, "total credit"}};
      writeText(next, FC.fields[fc::reserved], u"");
      if (writeNumbers(next, nums, "File Control", position, r.errors) && next != rec) {
        std::copy(next.begin(), next.end(), at);
        r.fileControlFixed = true;
      }
      break;
    }
    default:
      break;
    }
  }
  return r;
}

RecalcResult recalcControlsAndPad(std::vector<std::u16string> lines, bool stripTrailingPadFirst) {
  RecalcResult r;
  r.body.reserve(lines.size() + BLOCKING_FACTOR);
  bool fileControlSeen = false;
  // Fits each record. With stripTrailingPadFirst, padding after the first File Control is dropped
  // and later rebuilt, while padding before it is kept.
  auto take = [&](std::u16string l) {
    fitRecord(l);
    bool padding = isAllNines(l);
    if (!padding && l[0] == u'9')
      fileControlSeen = true;
    if (stripTrailingPadFirst && fileControlSeen && padding)
      return;
    r.body.push_back(std::move(l));
  };
  for (std::u16string &l : lines) {
    if (gluedRecordCount(l) == 1)
      take(std::move(l));
    else
      forEachRecord(l, [&](std::u16string_view rec) { take(std::u16string(rec)); });
  }
  // The pointers reach into r.body, which is not resized until recalcRecords returns, so they stay
  // valid.
  std::vector<char16_t *> recs;
  recs.reserve(r.body.size());
  for (std::u16string &l : r.body)
    recs.push_back(l.data());
  RecalcCounts c = recalcRecords(recs);
  r.batchFixed = c.batchFixed;
  r.fileControlFixed = c.fileControlFixed;
  r.errors = std::move(c.errors);
  // Pads after the recount with all-nine records until the count is a whole number of blocks.
  while (r.body.size() % BLOCKING_FACTOR != 0) {
    r.body.emplace_back(static_cast<size_t>(RECORD_LENGTH), u'9');
    ++r.padAdded;
  }
  return r;
}

// Every record, the last included, is followed by CRLF, and the exact size is reserved first.
std::u16string joinRecords(const std::vector<std::u16string> &body) {
  std::u16string out;
  size_t total = 0;
  for (const auto &l : body)
    total += l.size() + 2;
  out.reserve(total);
  for (const auto &l : body) {
    out += l;
    out += u"\r\n";
  }
  return out;
}

} // namespace ach
