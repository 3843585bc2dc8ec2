#include "ach/autofix.hpp"

#include "ach/analysis.hpp"
#include "ach/fold.hpp"
#include "ach/recalc.hpp"
#include "ach/size_limit.hpp"
#include "recalc_core.hpp"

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

AutoFixResult autoFixAch(std::u16string_view text) {
  AutoFixResult res;
  const bool bom = !text.empty() && text[0] == 0xFEFF;
  LineIndex idx = indexLines(text);
  if (idx.size() == 0) {
    res.text = std::u16string(text);
    return res;
  }
  if (recordsTooLarge(recordsKeptByRepair(text, idx)))
    return refused(text);
  if (bom)
    res.fixes.push_back(u16("Removed UTF-8 BOM"));
  if (idx.ending != LineEnding::CRLF && idx.size() > 1)
    res.fixes.push_back(u16("Normalized line endings to CRLF"));

  int64_t converted = 0, split = 0, fitted = 0, upper = 0, misplaced = 0, existingPad = 0,
          empty = 0;
  bool fileControlSeen = false;
  std::u16string sec;
  // The repaired records are written straight into the result: 94 characters and CR LF each.
  constexpr size_t STRIDE = RECORD_LENGTH + 2;
  std::u16string &out = res.text;
  // Short lines grow to 96 characters each: never reserve past the largest result.
  out.reserve(std::min((idx.size() + BLOCKING_FACTOR) * STRIDE, MAX_RESULT_BYTES + STRIDE));
  std::u16string folded;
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
    const size_t at = out.size();
    if (tooLarge || recordsTooLarge(at / STRIDE + 1)) {
      tooLarge = true;
      return;
    }
    out.append(src.substr(0, RECORD_LENGTH));
    out.resize(at + RECORD_LENGTH, u' ');
    const std::span<char16_t> rec(out.data() + at, RECORD_LENGTH);
    const std::u16string_view view(rec.data(), rec.size());
    // Nothing but spaces in its 94 columns once folded (control characters, say): a stray line.
    if (isBlank(view)) {
      out.resize(at);
      ++empty;
      return;
    }
    converted += converted1;
    fitted += fitted1;
    if (rec[0] == u'5')
      sec = readTrimmed(view, field(LayoutId::BATCH_HEADER, bh::secCode));
    if (isPaddingRecord(view)) {
      out.resize(at);
      if (!fileControlSeen)
        ++misplaced;
      return;
    }
    if (rec[0] == u'9')
      fileControlSeen = true;
    const Layout *l = layoutForLine(view, sec);
    if (l && upperCased(l->id) && uppercaseLayoutFields(rec, *l, SKIP_ACCOUNT))
      ++upper;
    out += u"\r\n";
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
    forEachRecord(line, [&](std::u16string_view rec) { repair(rec, true); });
  }

  if (tooLarge)
    return refused(text);
  note(res.fixes, "Converted non-ASCII characters to ASCII in ", converted, " record(s)");
  note(res.fixes, "Split ", split, " line(s) holding several records into 94-character records");
  note(res.fixes, "Padded/trimmed ", fitted, " record(s) to 94 characters");
  note(res.fixes, "Uppercased alphanumeric text in ", upper, " record(s)");
  note(res.fixes, "Removed ", misplaced, " misplaced padding line(s)");
  note(res.fixes, "Removed ", empty, " empty line(s)");

  const size_t count = out.size() / STRIDE;
  std::vector<char16_t *> recs(count);
  for (size_t r = 0; r < count; ++r)
    recs[r] = out.data() + r * STRIDE;
  RecalcCounts rc = recalcRecords(recs);
  int64_t padAdded = 0;
  for (size_t n = count; n % BLOCKING_FACTOR != 0; ++n, ++padAdded) {
    out.append(static_cast<size_t>(RECORD_LENGTH), u'9');
    out += u"\r\n";
  }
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
  res.changed = !res.fixes.empty() && res.text != text;
  return res;
}

} // namespace ach
