// A record written and read field by field through the layout table: the one place where a
// value meets its columns. Writers fit a record to 94 characters first (fitRecord, or a blank
// record of its layout) and then set its fields; no writer names a column of its own.
#pragma once

#include "ach/layouts.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ach {

// Left-justified text field: filled with spaces on the right and cut to n characters.
std::u16string pad(std::u16string_view s, int n);
// Right-justified numeric field of n digits, zero-filled; negatives count as 0. None when the
// value has more than n digits: a number is never written cut to some of its digits.
std::optional<std::u16string> zp(int64_t v, int n);
bool fitsDigits(int64_t v, int n);
// Columns start..end (1-based, inclusive) of the line replaced by the value, filled with spaces
// on the right and cut to the width. A line shorter than end is filled with spaces first. The
// primitive under the field writers, and the raw-line edit's, whose columns come from the page.
void setSlice(std::u16string &line, int start, int end, std::u16string_view value);
// The line cut or filled with spaces on the right to 94 characters.
void fitRecord(std::u16string &line);

// A record of the layout: its record type character, every other column blank.
std::u16string blankRecord(LayoutId id);
// The same appended to out; the span is its 94 characters, to write until out grows again.
std::span<char16_t> appendBlankRecord(std::u16string &out, LayoutId id);

// Whether v (a negative counting as 0) has no more digits than the field has columns.
bool fitsField(const FieldDef &f, int64_t v);
// The value left-justified in the field, filled with spaces and cut to the field's width.
void writeText(std::span<char16_t> rec, const FieldDef &f, std::u16string_view value);
// v right-justified and zero-filled in the field (a negative as 0); false, with the record
// left as it was, when v has more digits than the field: a number is never cut.
bool writeNumber(std::span<char16_t> rec, const FieldDef &f, int64_t v);
inline void writeText(std::u16string &rec, const FieldDef &f, std::u16string_view value) {
  writeText(std::span<char16_t>(rec.data(), rec.size()), f, value);
}
inline bool writeNumber(std::u16string &rec, const FieldDef &f, int64_t v) {
  return writeNumber(std::span<char16_t>(rec.data(), rec.size()), f, v);
}

// The field's value when each of its columns holds a digit; none when one does not, or when the
// record ends before the field does.
std::optional<int64_t> readNumber(std::u16string_view rec, const FieldDef &f);
// The field's text without surrounding white space.
std::u16string_view readTrimmed(std::u16string_view rec, const FieldDef &f);

} // namespace ach
