// Merging files into one and turning a file into its reversal; both end with the repair, which
// recomputes every control record and the padding.
#include "ach/analysis.hpp"
#include "ach/autofix.hpp"
#include "ach/edit.hpp"
#include "ach/recalc.hpp"
#include "ach/size_limit.hpp"

namespace ach {

namespace {

using View = std::u16string_view;

constexpr ReversalPair REVERSAL_TX_MAP[] = {
    {u"22", u"27"}, {u"27", u"22"}, {u"23", u"28"}, {u"28", u"23"}, {u"32", u"37"},
    {u"37", u"32"}, {u"33", u"38"}, {u"38", u"33"}, {u"42", u"47"}, {u"47", u"42"},
    {u"43", u"48"}, {u"48", u"43"}, {u"52", u"55"}, {u"55", u"52"},
};

// Appends the line fitted to 94 characters (cut, or filled with spaces), then CR LF.
void appendFitted(std::u16string &out, View line) {
  if (line.size() >= static_cast<size_t>(RECORD_LENGTH)) {
    out.append(line.substr(0, RECORD_LENGTH));
  } else {
    out.append(line);
    out.append(RECORD_LENGTH - line.size(), u' ');
  }
  out += u"\r\n";
}

std::u16string fitted(View line) {
  std::u16string s(line);
  fitRecord(s);
  return s;
}

// The record just appended (fitted, then CR LF).
std::span<char16_t> lastRecord(std::u16string &out) {
  return {out.data() + out.size() - RECORD_STRIDE, static_cast<size_t>(RECORD_LENGTH)};
}

// The batch number of a Batch Header or Batch Control just appended; false when it does not fit.
bool setBatchNumber(std::u16string &out, LayoutId id, int index, int64_t n) {
  return writeNumber(lastRecord(out), field(id, index), n);
}

std::u16string fileMessage(int64_t n) {
  std::u16string m = u"File #";
  appendInt(m, n);
  m += u" is missing a File Header or File Control record.";
  return m;
}

} // namespace

std::span<const ReversalPair> reversalTxMap() {
  return REVERSAL_TX_MAP;
}

std::optional<View> reversingCode(View code) {
  for (const ReversalPair &p : REVERSAL_TX_MAP)
    if (p.code == code)
      return p.reversing;
  return std::nullopt;
}

MergeResult mergeAchFiles(std::span<const std::u16string> texts) {
  std::vector<View> views(texts.begin(), texts.end());
  return mergeAchFiles(std::span<const View>(views));
}

MergeResult mergeAchFiles(std::span<const View> texts) {
  MergeResult res;
  if (texts.size() < 2) {
    res.errors.push_back(u"Select at least 2 ACH files to merge.");
    return res;
  }
  size_t total = 0;
  for (const auto &t : texts)
    total += t.size() + t.size() / 40;
  // The merged file is built in one text: a place for the File Header first, filled once the
  // first usable text has given it.
  std::u16string body;
  body.reserve(std::min(total, MAX_RESULT_BYTES) + 2 * RECORD_STRIDE);
  appendFitted(body, std::u16string_view{});
  std::optional<std::u16string> fileHeader, fileControl;
  int64_t counter = 0;
  bool tooManyBatches = false;
  bool tooLarge = false;

  for (size_t n = 0; n < texts.size() && !tooLarge; ++n) {
    View text = texts[n];
    LineIndex idx = indexLines(text);
    // The file's own File Header and File Control, on the records fitted to 94 characters.
    std::optional<std::u16string> header, control;
    for (size_t i = 0; i < idx.size() && !(header && control); ++i) {
      forEachRecord(idx.line(text, i), [&](View l) {
        if (l.empty())
          return;
        if (l[0] == u'1' && !header)
          header = fitted(l);
        if (l[0] == u'9' && !control && !isPaddingRecord(fitted(l)))
          control = fitted(l);
      });
    }
    if (!header || !control) {
      res.errors.push_back(fileMessage(static_cast<int64_t>(n) + 1));
      continue;
    }
    if (!fileHeader) {
      fileHeader = std::move(header);
      fileControl = std::move(control);
    }
    bool inBatch = false;
    auto take = [&](View l) {
      // Each record taken grows the body by one; the File Control is still to come.
      if (tooLarge || recordsTooLarge(body.size() / RECORD_STRIDE + 2)) {
        tooLarge = true;
        return;
      }
      char16_t type = l.empty() ? u' ' : l[0];
      if (type == u'5') {
        ++counter;
        appendFitted(body, l);
        if (!setBatchNumber(body, LayoutId::BATCH_HEADER, bh::batchNumber, counter))
          tooManyBatches = true;
        inBatch = true;
      } else if ((type == u'6' || type == u'7') && inBatch) {
        appendFitted(body, l);
      } else if (type == u'8' && inBatch) {
        appendFitted(body, l);
        setBatchNumber(body, LayoutId::BATCH_CONTROL, bc::batchNumber, counter);
        inBatch = false;
      }
    };
    for (size_t i = 0; i < idx.size() && !tooLarge; ++i)
      forEachRecord(idx.line(text, i), take);
  }
  if (tooLarge) {
    res.errors.assign(1, tooLargeMessage());
    return res;
  }
  if (!res.errors.empty())
    return res;
  if (counter == 0) {
    res.errors.push_back(u"No batches found in the selected files.");
    return res;
  }
  if (tooManyBatches) {
    res.errors.push_back(u"Too many batches to number: at most 9999999 fit the batch number.");
    return res;
  }

  // The first text with both records gives the File Header and the File Control to recompute.
  body.replace(0, RECORD_LENGTH, *fileHeader);
  appendFitted(body, *fileControl);

  AutoFixResult fixed = autoFixAch(body);
  if (!fixed.errors.empty()) {
    res.errors = std::move(fixed.errors);
    return res;
  }
  res.text = std::move(fixed.text);
  res.batchCount = counter;
  return res;
}

ReversalResult reverseAchFile(View text) {
  ReversalResult res;
  LineIndex idx = indexLines(text);
  // The repair that ends the reversal keeps at least these records; the records are checked
  // against the limit as they are written, too.
  auto refused = [&] {
    res.error = tooLargeMessage();
    res.text = std::u16string(text);
    res.flippedCount = 0;
    return std::move(res);
  };
  if (recordsTooLarge(recordsKeptByRepair(text, idx)))
    return refused();
  bool tooLarge = false;
  std::u16string out;
  out.reserve(std::min(idx.size() * RECORD_STRIDE, MAX_RESULT_BYTES + RECORD_STRIDE));
  // Credits only and debits only trade places.
  auto swapClass = [](std::span<char16_t> rec, const FieldDef &serviceClass) {
    View sc = fieldText(View(rec.data(), rec.size()), serviceClass);
    if (sc == u"220")
      writeText(rec, serviceClass, u"225");
    else if (sc == u"225")
      writeText(rec, serviceClass, u"220");
  };
  auto take = [&](View l) {
    const size_t recStart = out.size();
    if (tooLarge || recordsTooLarge(recStart / RECORD_STRIDE + 1)) {
      tooLarge = true;
      return;
    }
    appendFitted(out, l);
    const std::span<char16_t> rec = lastRecord(out);
    if (isPaddingRecord(View(rec.data(), rec.size()))) {
      out.resize(recStart);
      return;
    }
    switch (rec[0]) {
    case u'5':
      swapClass(rec, field(LayoutId::BATCH_HEADER, bh::serviceClassCode));
      writeText(rec, field(LayoutId::BATCH_HEADER, bh::companyEntryDescription), u"REVERSAL");
      break;
    case u'6': {
      const FieldDef &code = field(LayoutId::ENTRY_DETAIL, ed::transactionCode);
      if (auto r = reversingCode(fieldText(View(rec.data(), rec.size()), code))) {
        writeText(rec, code, *r);
        ++res.flippedCount;
      }
      break;
    }
    case u'8':
      swapClass(rec, field(LayoutId::BATCH_CONTROL, bc::serviceClassCode));
      break;
    default:
      break;
    }
  };
  for (size_t i = 0; i < idx.size() && !tooLarge; ++i)
    forEachRecord(idx.line(text, i), take);
  if (tooLarge)
    return refused();
  // The repair keeps at most these records, so it stays within the limit checked above.
  AutoFixResult fixed = autoFixAch(out);
  res.text = std::move(fixed.text);
  return res;
}

} // namespace ach
