/*
 * Helpers for fixed-width records of RECORD_LENGTH characters. Fields are 1-based inclusive column
 * ranges. Text is cut or space-padded to a field's width, and numbers are right-aligned with
 * leading zeros and refused when they need more digits than the field has. Writers clip to the
 * record, so a record shorter than a field's end keeps only the columns it has.
 */
#include "ach/record.hpp"

#include "ach/values.hpp"

#include <algorithm>

namespace ach {

// Cuts to n units or pads with spaces up to n; a negative n gives an empty string.
std::u16string pad(std::u16string_view s, int n) {
  std::u16string out(s.substr(0, static_cast<size_t>(std::max(n, 0))));
  out.resize(static_cast<size_t>(std::max(n, 0)), u' ');
  return out;
}

// Negatives count as zero, and zero has one digit: 99999 fits five columns, 100000 needs six.
bool fitsDigits(int64_t v, int n) {
  if (v < 0)
    v = 0;
  int digits = 1;
  for (int64_t x = v; x >= 10; x /= 10)
    ++digits;
  return digits <= n;
}

std::optional<std::u16string> zp(int64_t v, int n) {
  if (v < 0)
    v = 0;
  if (!fitsDigits(v, n))
    return std::nullopt;
  std::u16string out(static_cast<size_t>(n), u'0');
  // Fills digits from the right into a string of zeros: zp(42, 5) gives 00042.
  for (size_t i = out.size(); v > 0 && i > 0; v /= 10)
    out[--i] = static_cast<char16_t>(u'0' + v % 10);
  return out;
}

namespace {

// The columns start..end of the record, as far as the record reaches.
std::span<char16_t> columns(std::span<char16_t> rec, int start, int end) {
  // Column start maps to index start-1, and both ends are clamped to the record, so a range past
  // its end comes back short or empty.
  const auto from = std::min(static_cast<size_t>(start - 1), rec.size());
  const auto to = std::min(static_cast<size_t>(end), rec.size());
  return rec.subspan(from, to - from);
}

void fill(std::span<char16_t> cols, std::u16string_view value) {
  std::u16string_view v = value.substr(0, cols.size());
  std::copy(v.begin(), v.end(), cols.begin());
  std::fill(cols.begin() + static_cast<std::ptrdiff_t>(v.size()), cols.end(), u' ');
}

} // namespace

void setSlice(std::u16string &line, int start, int end, std::u16string_view value) {
  if (start < 1 || end < start)
    return;
  // Grows the line with spaces so the whole range exists before it is written.
  if (line.size() < static_cast<size_t>(end))
    line.resize(static_cast<size_t>(end), u' ');
  fill(columns(std::span<char16_t>(line.data(), line.size()), start, end), value);
}

void fitRecord(std::u16string &line) {
  line.resize(RECORD_LENGTH, u' ');
}

std::u16string blankRecord(LayoutId id) {
  std::u16string rec(RECORD_LENGTH, u' ');
  rec[0] = recordTypeOf(id);
  return rec;
}

std::span<char16_t> appendBlankRecord(std::u16string &out, LayoutId id) {
  const size_t at = out.size();
  out += recordTypeOf(id);
  out.append(RECORD_LENGTH - 1, u' ');
  // The span points into out and lasts only until out next reallocates.
  return {out.data() + at, static_cast<size_t>(RECORD_LENGTH)};
}

bool fitsField(const FieldDef &f, int64_t v) {
  return fitsDigits(v, f.width());
}

void writeText(std::span<char16_t> rec, const FieldDef &f, std::u16string_view value) {
  fill(columns(rec, f.start, f.end), value);
}

bool writeNumber(std::span<char16_t> rec, const FieldDef &f, int64_t v) {
  if (!fitsField(f, v))
    return false;
  std::span<char16_t> cols = columns(rec, f.start, f.end);
  std::fill(cols.begin(), cols.end(), u'0');
  // The digits from the field's last column leftwards; a record cut short keeps what it has.
  for (int i = f.width(); v > 0 && i > 0; v /= 10)
    if (static_cast<size_t>(--i) < cols.size())
      cols[static_cast<size_t>(i)] = static_cast<char16_t>(u'0' + v % 10);
  return true;
}

std::optional<int64_t> readNumber(std::u16string_view rec, const FieldDef &f) {
  std::u16string_view text = fieldText(rec, f);
  // Only a field read at its full width is parsed; toInt then refuses blanks and any non-digit.
  if (text.size() != static_cast<size_t>(f.width()))
    return std::nullopt;
  return toInt(text);
}

std::u16string_view readTrimmed(std::u16string_view rec, const FieldDef &f) {
  return trim(fieldText(rec, f));
}

} // namespace ach
