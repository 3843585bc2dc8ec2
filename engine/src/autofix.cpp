#include "ach/autofix.hpp"

#include "ach/analysis.hpp"
#include "ach/fold.hpp"
#include "ach/recalc.hpp"
#include "ach/size_limit.hpp"
#include "recalc_core.hpp"

#include <memory>

namespace ach {

namespace {

constexpr std::string_view SKIP_ACCOUNT[] = {"dfiAccountNumber"};

// The records whose alphanumeric fields the repair upper-cases: the headers and the entries.
bool upperCased(LayoutId id) {
  return id == LayoutId::FILE_HEADER || id == LayoutId::BATCH_HEADER ||
         id == LayoutId::ENTRY_DETAIL || id == LayoutId::ENTRY_DETAIL_CTX;
}

// Folds one span of the record in place of itself, refitted to the span's length, so that a
// character folding to more or fewer characters never moves the columns after it.
void foldSpan(std::u16string &out, std::u16string_view span) {
  size_t before = out.size();
  appendAsciiSafe(out, span);
  out.resize(before + span.size(), u' ');
}

// The record folded field by field through its layout (one span when it has none).
std::u16string foldRecord(std::u16string_view line, std::u16string_view sec) {
  std::u16string out;
  out.reserve(line.size());
  const Layout *l = layoutForLine(line, sec);
  size_t done = 0;
  if (l) {
    for (const FieldDef &f : l->fields) {
      if (done >= line.size())
        break;
      std::u16string_view span = fieldText(line, f);
      foldSpan(out, span);
      done += span.size();
    }
  }
  if (done < line.size())
    foldSpan(out, line.substr(done));
  return out;
}

bool needsFold(std::u16string_view line) {
  for (char16_t c : line)
    if (c < 0x20 || c > 0x7E)
      return true;
  return false;
}

void note(std::vector<std::u16string> &fixes, const char *before, int64_t n, const char *after) {
  if (n == 0)
    return;
  std::u16string m = u16(before);
  appendInt(m, n);
  appendUtf8(m, after);
  fixes.push_back(std::move(m));
}

// The input left as it was, with the one message of a result too large to write.
AutoFixResult refused(std::u16string_view text) {
  AutoFixResult res;
  res.text = std::u16string(text);
  res.errors.push_back(tooLargeMessage());
  return res;
}

} // namespace

size_t recordsKeptByRepair(std::u16string_view text, const LineIndex &idx) {
  size_t kept = 0;
  for (size_t i = 0; i < idx.size(); ++i) {
    std::u16string_view line = idx.line(text, i).substr(0, RECORD_LENGTH);
    for (char16_t c : line) {
      if (c > u' ' && c < 0x7F && c != u'9') {
        ++kept;
        break;
      }
    }
  }
  return kept;
}

namespace {

// The repaired text written out whole: 94 characters and CR LF per record.
class TextSink {
public:
  static constexpr size_t STRIDE = RECORD_LENGTH + 2;
  explicit TextSink(std::u16string &out) : out_(out) {}
  void reserve(size_t lines) {
    // Short lines grow to 96 characters each: never reserve past the largest result.
    out_.reserve(std::min((lines + BLOCKING_FACTOR) * STRIDE, MAX_RESULT_BYTES + STRIDE));
  }
  size_t count() const { return out_.size() / STRIDE; }
  void keep(std::u16string_view rec, std::u16string_view) {
    out_.append(rec);
    out_ += u"\r\n";
  }
  std::vector<char16_t *> records() {
    std::vector<char16_t *> recs(count());
    for (size_t r = 0; r < recs.size(); ++r)
      recs[r] = out_.data() + r * STRIDE;
    return recs;
  }
  void pad() {
    out_.append(static_cast<size_t>(RECORD_LENGTH), u'9');
    out_ += u"\r\n";
  }
  bool differsFrom(std::u16string_view text) const { return out_ != text; }

private:
  std::u16string &out_;
};

// Whether the repair would change a text, without writing the repaired text: a record kept as
// its line holds it is read where it stands; only the others (and the control records, which the
// recalculation rewrites) are copied.
class CheckSink {
public:
  void reserve(size_t lines) { recs_.reserve(lines); }
  size_t count() const { return recs_.size(); }
  void keep(std::u16string_view rec, std::u16string_view line) {
    if (rec[0] != u'8' && rec[0] != u'9' && rec == line) {
      recs_.push_back(const_cast<char16_t *>(line.data())); // never written: not a control
      return;
    }
    if (copies_.empty() || used_ == CHUNK) {
      copies_.emplace_back(new char16_t[CHUNK * RECORD_LENGTH]);
      used_ = 0;
    }
    char16_t *at = copies_.back().get() + used_++ * RECORD_LENGTH;
    std::copy(rec.begin(), rec.end(), at);
    recs_.push_back(at);
  }
  std::vector<char16_t *> records() { return recs_; }
  void pad() { ++padding_; }
  // The repaired text, record by record, against the text.
  bool differsFrom(std::u16string_view text) const {
    size_t at = 0;
    auto same = [&](std::u16string_view piece) {
      if (text.compare(at, piece.size(), piece) != 0)
        return false;
      at += piece.size();
      return true;
    };
    const std::u16string nines(static_cast<size_t>(RECORD_LENGTH), u'9');
    for (const char16_t *rec : recs_)
      if (!same(std::u16string_view(rec, RECORD_LENGTH)) || !same(u"\r\n"))
        return true;
    for (size_t i = 0; i < padding_; ++i)
      if (!same(nines) || !same(u"\r\n"))
        return true;
    return at != text.size();
  }

private:
  // Copies go into chunks that never move, a few thousand records each.
  static constexpr size_t CHUNK = 4096;
  std::vector<char16_t *> recs_;
  std::vector<std::unique_ptr<char16_t[]>> copies_;
  size_t used_ = 0;
  size_t padding_ = 0;
};

template <class Sink>
void repairInto(std::u16string_view text, const LineIndex &idx, Sink &sink, AutoFixResult &res) {
  const bool bom = !text.empty() && text[0] == 0xFEFF;
  if (bom)
    res.fixes.push_back(u16("Removed UTF-8 BOM"));
  if (idx.ending != LineEnding::CRLF && idx.size() > 1)
    res.fixes.push_back(u16("Normalized line endings to CRLF"));

  int64_t converted = 0, split = 0, fitted = 0, upper = 0, misplaced = 0, existingPad = 0,
          empty = 0;
  bool fileControlSeen = false;
  std::u16string sec;
  sink.reserve(idx.size());
  std::u16string folded;
  std::u16string rec(static_cast<size_t>(RECORD_LENGTH), u' ');
  bool tooLarge = false;
  // One record through the repair; a piece of a line holding several records counts as fitted.
  auto repair = [&](std::u16string_view line, bool piece) {
    if (fileControlSeen && isAllNines(line)) {
      ++existingPad;
      if (piece || line.size() != static_cast<size_t>(RECORD_LENGTH))
        ++fitted;
      return;
    }
    const bool fold = needsFold(line);
    if (fold)
      folded = foldRecord(line, sec);
    const std::u16string_view src = fold ? std::u16string_view(folded) : line;
    const bool converted1 = fold && src != line;
    const bool fitted1 = piece || src.size() != static_cast<size_t>(RECORD_LENGTH);
    if (tooLarge || recordsTooLarge(sink.count() + 1)) {
      tooLarge = true;
      return;
    }
    const std::u16string_view head = src.substr(0, RECORD_LENGTH);
    std::copy(head.begin(), head.end(), rec.begin());
    std::fill(rec.begin() + static_cast<std::ptrdiff_t>(head.size()), rec.end(), u' ');
    const std::u16string_view view(rec);
    // Nothing but spaces in its 94 columns once folded (control characters, say): a stray line.
    if (isBlank(view)) {
      ++empty;
      return;
    }
    converted += converted1;
    fitted += fitted1;
    if (rec[0] == u'5')
      sec = readTrimmed(view, field(LayoutId::BATCH_HEADER, bh::secCode));
    if (isPaddingRecord(view)) {
      if (!fileControlSeen)
        ++misplaced;
      return;
    }
    if (rec[0] == u'9')
      fileControlSeen = true;
    const Layout *l = layoutForLine(view, sec);
    if (l && upperCased(l->id) &&
        uppercaseLayoutFields(std::span<char16_t>(rec.data(), rec.size()), *l, SKIP_ACCOUNT))
      ++upper;
    sink.keep(view, line);
  };
  for (size_t i = 0; i < idx.size() && !tooLarge; ++i) {
    std::u16string_view line = idx.line(text, i);
    // A blank line between records is a stray line break, not a record of spaces.
    if (isBlank(line)) {
      ++empty;
      continue;
    }
    // Nines after the File Control are padding whatever their length; any other line holding
    // several whole records is cut into them, never cut down to its first.
    if ((fileControlSeen && isAllNines(line)) || gluedRecordCount(line) == 1) {
      repair(line, false);
      continue;
    }
    ++split;
    forEachRecord(line, [&](std::u16string_view piece) { repair(piece, true); });
  }

  if (tooLarge) {
    res = refused(text);
    return;
  }
  note(res.fixes, "Converted non-ASCII characters to ASCII in ", converted, " record(s)");
  note(res.fixes, "Split ", split, " line(s) holding several records into 94-character records");
  note(res.fixes, "Padded/trimmed ", fitted, " record(s) to 94 characters");
  note(res.fixes, "Uppercased alphanumeric text in ", upper, " record(s)");
  note(res.fixes, "Removed ", misplaced, " misplaced padding line(s)");
  note(res.fixes, "Removed ", empty, " empty line(s)");

  const std::vector<char16_t *> recs = sink.records();
  RecalcCounts rc = recalcRecords(recs);
  int64_t padAdded = 0;
  for (size_t n = recs.size(); n % BLOCKING_FACTOR != 0; ++n, ++padAdded)
    sink.pad();
  note(res.fixes, "Recalculated ", rc.batchFixed, " Batch Control record(s)");
  if (rc.fileControlFixed)
    res.fixes.push_back(u16("Recalculated File Control totals and block count"));
  if (padAdded != existingPad) {
    std::u16string m = u16("Adjusted block-padding lines (");
    appendInt(m, existingPad);
    appendUtf8(m, " \u2192 ");
    appendInt(m, padAdded);
    appendUtf8(m, ") to reach a multiple of 10");
    res.fixes.push_back(std::move(m));
  }
  res.errors = std::move(rc.errors);
  // A repair that lands on the input (padding removed and appended anew, say) changes nothing.
  res.changed = !res.fixes.empty() && sink.differsFrom(text);
}

// Whether the text needs the repair at all: it has records, and their count is writable.
bool repairable(std::u16string_view text, const LineIndex &idx, AutoFixResult &res) {
  if (idx.size() == 0)
    return false;
  if (recordsTooLarge(recordsKeptByRepair(text, idx))) {
    res = refused(text);
    return false;
  }
  return true;
}

} // namespace

AutoFixResult autoFixAch(std::u16string_view text) {
  AutoFixResult res;
  const LineIndex idx = indexLines(text);
  if (!repairable(text, idx, res)) {
    if (res.errors.empty())
      res.text = std::u16string(text);
    return res;
  }
  TextSink sink(res.text);
  repairInto(text, idx, sink, res);
  return res;
}

RepairCheck checkRepair(std::u16string_view text) {
  AutoFixResult res;
  const LineIndex idx = indexLines(text);
  if (repairable(text, idx, res)) {
    CheckSink sink;
    repairInto(text, idx, sink, res);
  }
  return RepairCheck{res.changed, std::move(res.errors)};
}

} // namespace ach
