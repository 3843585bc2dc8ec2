#include "ach/analysis.hpp"

#include <algorithm>
#include <cstring>

namespace ach {

std::string_view lineEndingName(LineEnding e) {
  switch (e) {
  case LineEnding::CRLF:
    return "CRLF";
  case LineEnding::LF:
    return "LF";
  case LineEnding::CR:
    return "CR";
  case LineEnding::None:
    return "none";
  }
  return "none";
}

std::u16string_view LineIndex::line(std::u16string_view text, size_t i) const {
  uint32_t start = starts[i];
  uint32_t end;
  if (i + 1 == starts.size()) {
    end = lastEnd;
  } else if (ending == LineEnding::None) {
    end = starts[i + 1];
  } else {
    uint32_t next = starts[i + 1];
    // The break before the next line is CR LF, a lone LF or a lone CR.
    end = (text[next - 1] == u'\n' && next >= start + 2 && text[next - 2] == u'\r') ? next - 2
                                                                                    : next - 1;
  }
  return text.substr(start, end - start);
}

namespace {
// Four UTF-16 units at a time: does any of them lie below 0x0E (CR, LF and the controls before)?
inline bool anyBelowCR(const char16_t *p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return ((x - 0x000E000E000E000EULL) & ~x & 0x8000800080008000ULL) != 0;
}
} // namespace

LineIndex indexLines(std::u16string_view text) {
  LineIndex idx;
  // Offsets are 32-bit: anything past 4 GiB code units is not read.
  if (text.size() > 0xFFFFFFF0u)
    text = text.substr(0, 0xFFFFFFF0u);
  size_t origin = 0;
  if (!text.empty() && text[0] == 0xFEFF) {
    idx.bom = true;
    origin = 1;
  }
  const char16_t *p = text.data();
  const size_t n = text.size();

  // One pass: the start of the line after each break, and which kinds of break occur. Records
  // are usually 94 units and a break, so room for that many lines is a close first guess.
  bool crlf = false, lf = false, cr = false;
  size_t firstBreak = n;
  idx.starts.reserve((n - origin) / (RECORD_LENGTH + 1) + 2);
  idx.starts.push_back(static_cast<uint32_t>(origin));
  for (size_t i = origin; i < n; ++i) {
    while (i + 8 <= n && !anyBelowCR(p + i) && !anyBelowCR(p + i + 4))
      i += 8;
    while (i + 4 <= n && !anyBelowCR(p + i))
      i += 4;
    if (i >= n)
      break;
    char16_t c = p[i];
    if (c > u'\r')
      continue;
    if ((c == u'\n' || c == u'\r') && firstBreak == n)
      firstBreak = i;
    if (c == u'\n') {
      lf = true;
      idx.starts.push_back(static_cast<uint32_t>(i + 1));
    } else if (c == u'\r') {
      if (i + 1 < n && p[i + 1] == u'\n') {
        crlf = true;
        ++i;
      } else {
        cr = true;
      }
      idx.starts.push_back(static_cast<uint32_t>(i + 1));
    }
  }
  idx.ending = crlf ? LineEnding::CRLF
               : lf ? LineEnding::LF
               : cr ? LineEnding::CR
                    : LineEnding::None;

  // Fixed-length files often end in one line break and have none between their records: with
  // every break at the end and more than one record's worth before them, the text is unbroken.
  size_t end = n;
  while (end > firstBreak && (p[end - 1] == u'\n' || p[end - 1] == u'\r'))
    --end;
  const bool breaksOnlyAtEnd =
      end == firstBreak && end - origin > static_cast<size_t>(RECORD_LENGTH);
  if (breaksOnlyAtEnd)
    idx.ending = LineEnding::None;

  if (idx.ending == LineEnding::None) {
    size_t len = end - origin;
    idx.noBreaks = len > static_cast<size_t>(RECORD_LENGTH);
    std::vector<uint32_t>().swap(idx.starts);
    idx.starts.reserve((len + RECORD_LENGTH - 1) / RECORD_LENGTH);
    for (size_t s = origin; s < end; s += RECORD_LENGTH)
      idx.starts.push_back(static_cast<uint32_t>(s));
    idx.lastEnd = static_cast<uint32_t>(end);
    return idx;
  }

  idx.lastEnd = static_cast<uint32_t>(n);
  // Drop every empty line at the end.
  while (!idx.starts.empty() && idx.line(text, idx.starts.size() - 1).empty()) {
    if (idx.starts.size() == 1) {
      idx.starts.clear();
      break;
    }
    size_t last = idx.starts.size() - 1;
    uint32_t prevEnd = static_cast<uint32_t>(idx.line(text, last - 1).data() - p +
                                             idx.line(text, last - 1).size());
    idx.starts.pop_back();
    idx.lastEnd = prevEnd;
  }
  // A copy costs fresh memory too: give back only a room that the guess overshot by much.
  if (idx.starts.capacity() - idx.starts.size() > idx.starts.size() / 8)
    idx.starts.shrink_to_fit();
  return idx;
}

SplitRecordsResult splitRecords(std::u16string_view text) {
  LineIndex idx = indexLines(text);
  SplitRecordsResult r;
  r.lineEnding = idx.ending;
  r.lines.reserve(idx.size());
  for (size_t i = 0; i < idx.size(); ++i)
    r.lines.push_back(idx.line(text, i));
  if (idx.bom)
    r.issues.push_back({Severity::Warning, "BOM",
                        u16("File starts with a Unicode byte-order mark (BOM). Many banks reject "
                            "this; save the file as plain ASCII."),
                        1u, std::nullopt, std::nullopt, std::nullopt});
  if (idx.noBreaks)
    r.issues.push_back({Severity::Info, "NO_LINE_BREAKS",
                        u16("File has no line breaks; records were split every 94 characters."),
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  return r;
}

} // namespace ach
