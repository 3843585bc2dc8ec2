// The four edits: each changes records of the text as split, then recomputes every control
// record and the padding over all of them.
#include "ach/edit.hpp"

#include "ach/amount.hpp"
#include "ach/analysis.hpp"
#include "ach/fold.hpp"
#include "ach/recalc.hpp"
#include "ach/size_limit.hpp"

#include <cmath>

namespace ach {

namespace {

using View = std::u16string_view;

std::u16string msg(std::string_view utf8) {
  return u16(utf8);
}

std::u16string quoted(std::string_view before, View value, std::string_view after) {
  std::u16string m = u16(before);
  m += u'"';
  m += value;
  m += u'"';
  appendUtf8(m, after);
  return m;
}

// The records of the text, a line holding several glued records giving each of them; line
// numbers (those of the split lines) lead to a line's first record through `first`.
struct Records {
  std::vector<std::u16string> lines;
  std::vector<size_t> first;

  // The record that line n (1-based) begins with, or none when there is no such line.
  std::optional<size_t> at(int64_t n) const {
    if (n < 1 || static_cast<uint64_t>(n) > first.size())
      return std::nullopt;
    return first[static_cast<size_t>(n - 1)];
  }
};

// None when the records alone would pass the size limit once written at 94 characters each,
// which is checked before any is copied (each line gives at least one record; trailing padding
// is left out of that count: the recalculation may drop it).
std::optional<Records> splitOwned(View text) {
  LineIndex idx = indexLines(text);
  size_t kept = idx.size();
  while (kept > 0 && isAllNines(idx.line(text, kept - 1)))
    --kept;
  if (recordsTooLarge(kept))
    return std::nullopt;
  Records r;
  r.lines.reserve(idx.size());
  r.first.reserve(idx.size());
  for (size_t i = 0; i < idx.size(); ++i) {
    r.first.push_back(r.lines.size());
    forEachRecord(idx.line(text, i), [&](View rec) { r.lines.emplace_back(rec); });
  }
  return r;
}

bool isEntryAt(const std::vector<std::u16string> &lines, std::optional<size_t> i) {
  return i && !lines[*i].empty() && lines[*i][0] == u'6';
}

EditResult refuse(View text, std::u16string message) {
  return {std::u16string(text), std::move(message)};
}

// The result, unless it would be saved as more than the limit (records kept their characters).
EditResult written(View input, std::u16string out) {
  if (textTooLarge(out))
    return refuse(input, tooLargeMessage());
  return {std::move(out), std::nullopt};
}

// Recomputes the controls and the padding; a control total too wide for its field refuses the
// edit rather than leave a stale control record behind.
EditResult finish(View input, std::vector<std::u16string> lines) {
  RecalcResult r = recalcControlsAndPad(std::move(lines), true);
  if (!r.errors.empty())
    return refuse(input, std::move(r.errors.front()));
  return written(input, joinRecords(r.body));
}

// A Batch Header's field, as far as the line holds it.
View headerField(View line, int index) {
  return readTrimmed(line, field(LayoutId::BATCH_HEADER, index));
}

bool isCtxHeader(View line) {
  return headerField(line, bh::secCode) == u"CTX";
}

// Whether the batch that holds record i (the last Batch Header before it) is a CTX batch.
bool inCtxBatch(const std::vector<std::u16string> &lines, size_t i) {
  for (size_t k = i; k-- > 0;) {
    const std::u16string &l = lines[k];
    if (!l.empty() && l[0] == u'5')
      return isCtxHeader(l);
  }
  return false;
}

// An entry's field by its key, in the layout of its batch.
const FieldDef &entryField(bool ctx, std::string_view key) {
  return *fieldDef(layout(ctx ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL), key);
}

std::u16string foldedTrimmed(View s) {
  return std::u16string(trim(toAsciiSafe(trim(s))));
}

// The entry checks shared by update and add, each only when its value is there.
struct CheckedEntry {
  std::u16string routing;
  std::u16string account;
  int64_t cents = 0;
};

std::optional<std::u16string> checkCode(const std::optional<std::u16string> &code) {
  if (code && !lookupTransactionCode(*code))
    return quoted("Invalid transaction code ", *code, ".");
  return std::nullopt;
}

std::optional<std::u16string> checkRouting(const std::optional<std::u16string> &routing,
                                           CheckedEntry &out) {
  if (!routing)
    return std::nullopt;
  out.routing = digitsOf(*routing);
  if (!isValidRouting(out.routing))
    return quoted("Routing number ", *routing, " fails the ABA check digit.");
  return std::nullopt;
}

std::optional<std::u16string> checkAccount(const std::optional<std::u16string> &account,
                                           CheckedEntry &out) {
  if (!account)
    return std::nullopt;
  out.account = foldedTrimmed(*account);
  if (out.account.empty())
    return msg("Account number cannot be blank.");
  // Cutting an account number to its field would pay another account.
  if (out.account.size() >
      static_cast<size_t>(field(LayoutId::ENTRY_DETAIL, ed::dfiAccountNumber).width()))
    return quoted("Account number ", *account, " is longer than 17 characters.");
  return std::nullopt;
}

std::optional<std::u16string> checkAmount(const std::optional<double> &amount, CheckedEntry &out) {
  if (!amount)
    return std::nullopt;
  const Cents c = centsOfNumber(*amount);
  if (c.status == Cents::Invalid)
    return msg("Amount must be zero or positive.");
  if (c.status == Cents::TooLarge)
    return msg("Amount is too large for the 10-digit amount field (at most $99,999,999.99).");
  out.cents = c.value;
  return std::nullopt;
}

std::u16string foldedUpper(View s) {
  return asciiUpper(toAsciiSafe(s));
}

// The sequence number of an entry's trace number: digits only once trimmed, blank counting as
// 0; anything else has no value.
std::optional<int64_t> sequenceOf(View line) {
  View seq = readTrimmed(line, traceSequence());
  if (seq.empty())
    return 0;
  return toInt(seq);
}

} // namespace

EditResult updateAchEntry(View text, int64_t lineNumber, const EntryPatch &patch) {
  std::optional<Records> owned = splitOwned(text);
  if (!owned)
    return refuse(text, tooLargeMessage());
  Records &split = *owned;
  std::vector<std::u16string> &lines = split.lines;
  const std::optional<size_t> target = split.at(lineNumber);
  if (!isEntryAt(lines, target))
    return refuse(text, msg("Target line is not an Entry Detail record."));
  const size_t i = *target;
  std::u16string rec = lines[i];
  fitRecord(rec);

  CheckedEntry c;
  if (auto m = checkCode(patch.transactionCode))
    return refuse(text, *m);
  const bool ctx = inCtxBatch(lines, i);
  auto put = [&](std::string_view key, View value) { writeText(rec, entryField(ctx, key), value); };
  if (patch.transactionCode)
    put("transactionCode", *patch.transactionCode);
  if (auto m = checkRouting(patch.routing, c))
    return refuse(text, *m);
  if (patch.routing)
    writeText(rec, entryRouting(), c.routing);
  if (auto m = checkAccount(patch.account, c))
    return refuse(text, *m);
  if (patch.account)
    put("dfiAccountNumber", c.account);
  if (auto m = checkAmount(patch.amountCents, c))
    return refuse(text, *m);
  if (patch.amountCents)
    writeNumber(rec, entryField(ctx, "amount"), c.cents);
  if (patch.identificationNumber)
    put("identificationNumber", foldedUpper(*patch.identificationNumber));
  if (patch.receiverName)
    put("receiverName", foldedUpper(*patch.receiverName));
  lines[i] = std::move(rec);
  return finish(text, std::move(lines));
}

EditResult addAchEntry(View text, const EntryPatch &entry, int64_t batchIndex) {
  std::optional<Records> owned = splitOwned(text);
  if (!owned)
    return refuse(text, tooLargeMessage());
  std::vector<std::u16string> &lines = owned->lines;
  CheckedEntry c;
  const std::u16string code = entry.transactionCode.value_or(u"");
  if (auto m = checkCode(code))
    return refuse(text, *m);
  if (auto m = checkRouting(entry.routing.value_or(u""), c))
    return refuse(text, *m);
  if (auto m = checkAccount(entry.account.value_or(u""), c))
    return refuse(text, *m);
  if (!entry.amountCents)
    return refuse(text, msg("Amount must be zero or positive."));
  if (auto m = checkAmount(entry.amountCents, c))
    return refuse(text, *m);
  std::u16string name = asciiUpper(foldedTrimmed(entry.receiverName.value_or(u"")));
  if (name.empty())
    return refuse(text, msg("Receiver name cannot be blank."));

  std::u16string odfi;
  int64_t highest = 0;
  int64_t batchNo = 0;
  std::optional<size_t> insertAt;
  bool ctx = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    View l = lines[i];
    if (l.empty())
      continue;
    if (l[0] == u'5') {
      ++batchNo;
      if (batchNo == batchIndex) {
        odfi = headerField(l, bh::originatingDfi);
        if (odfi.empty())
          odfi = u"02100002";
        ctx = isCtxHeader(l);
      }
    } else if (l[0] == u'6') {
      if (auto seq = sequenceOf(l); seq && *seq > highest)
        highest = *seq;
    } else if (l[0] == u'8' && batchNo == batchIndex && batchIndex >= 1 && !insertAt) {
      insertAt = i;
    }
  }
  if (!insertAt)
    return refuse(text, msg("Could not find a valid batch (5/8 records) to add the entry to."));
  if (!fitsField(traceSequence(), highest + 1))
    return refuse(text, msg("No trace sequence number is left: the file already uses 9999999."));

  // Every value has been checked against its field's width.
  std::u16string rec = blankRecord(ctx ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL);
  auto put = [&](std::string_view key, View value) { writeText(rec, entryField(ctx, key), value); };
  put("transactionCode", code);
  writeText(rec, entryRouting(), c.routing);
  put("dfiAccountNumber", c.account);
  writeNumber(rec, entryField(ctx, "amount"), c.cents);
  put("identificationNumber", foldedUpper(entry.identificationNumber.value_or(u"")));
  // No addenda: in a CTX batch a count of 0000 agrees with the entry, and the reserved field
  // stays blank.
  if (ctx)
    writeNumber(rec, entryField(ctx, "numberOfAddenda"), 0);
  put("receiverName", name);
  writeNumber(rec, entryField(ctx, "addendaIndicator"), 0);
  writeText(rec, traceOdfi(), odfi);
  writeNumber(rec, traceSequence(), highest + 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), std::move(rec));
  return finish(text, std::move(lines));
}

EditResult updateAchRawLine(View text, int64_t lineNumber, std::span<const FieldPatch> patches) {
  std::optional<Records> owned = splitOwned(text);
  if (!owned)
    return refuse(text, tooLargeMessage());
  Records &split = *owned;
  std::vector<std::u16string> &lines = split.lines;
  const std::optional<size_t> target = split.at(lineNumber);
  if (!target) {
    std::u16string m = u"Line ";
    appendInt(m, lineNumber);
    m += u" does not exist.";
    return refuse(text, std::move(m));
  }
  std::u16string &rec = lines[*target];
  fitRecord(rec);
  for (const FieldPatch &p : patches) {
    // Columns must be whole numbers inside the record; anything else is skipped, as is a patch
    // of no width.
    if (!(p.start >= 1 && p.end <= RECORD_LENGTH && p.end >= p.start))
      continue;
    if (p.start != std::floor(p.start) || p.end != std::floor(p.end))
      continue;
    const int start = static_cast<int>(p.start), end = static_cast<int>(p.end);
    const size_t width = static_cast<size_t>(end - start + 1);
    std::u16string v = toAsciiSafe(p.value);
    // The fill is one printable character, so the field keeps its width whatever was passed.
    std::u16string fill = toAsciiSafe(p.padChar);
    const char16_t f = fill.empty() ? u' ' : fill[0];
    if (p.alignRight) {
      if (v.size() > width)
        v.erase(0, v.size() - width);
      v.insert(0, width - v.size(), f);
    } else {
      if (v.size() > width)
        v.resize(width);
      v.append(width - v.size(), f);
    }
    rec.replace(static_cast<size_t>(start - 1), width, v);
  }
  return finish(text, std::move(lines));
}

EditResult deleteAchEntry(View text, int64_t lineNumber) {
  std::optional<Records> owned = splitOwned(text);
  if (!owned)
    return refuse(text, tooLargeMessage());
  Records &split = *owned;
  std::vector<std::u16string> &lines = split.lines;
  const std::optional<size_t> target = split.at(lineNumber);
  if (!isEntryAt(lines, target))
    return {std::u16string(text), std::nullopt};
  auto first = lines.begin() + static_cast<std::ptrdiff_t>(*target);
  auto last = first + 1;
  while (last != lines.end() && !last->empty() && (*last)[0] == u'7')
    ++last;
  lines.erase(first, last);
  // Removing an entry only lowers totals: a control too wide already stays as it was.
  RecalcResult r = recalcControlsAndPad(std::move(lines), true);
  return written(text, joinRecords(r.body));
}

} // namespace ach
