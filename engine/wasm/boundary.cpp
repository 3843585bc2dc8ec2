/*
 * Carries texts, dates, numbers and layout constants between the engine and JavaScript. Texts come
 * in through a TextBuffer: JavaScript calls reserve, writes UTF-16 units or ASCII bytes at the
 * returned address and, for bytes, calls a widening function before the engine reads the view.
 * Texts go out through textView as a typed-array view whose element type tells the page how to
 * decode it. The bindings register the buffer, the value objects and constants, from which
 * JavaScript takes strides, member indexes and config defaults.
 */
#include "boundary.hpp"

#include "ach/analysis.hpp"
#include "ach/edit.hpp"
#include "ach/generator.hpp"
#include "ach/layouts.hpp"
#include "ach/pain001.hpp"

#include <emscripten/bind.h>

#include <cmath>
#include <cstring>

using namespace emscripten;

namespace boundary {

// Fills n zero units, so any unit JavaScript leaves unwritten reads as zero, and returns the
// storage's address as a number; a later reserve may move the storage, so the address holds only
// until then.
size_t TextBuffer::reserve(size_t n) {
  text_.assign(n, u'\0');
  return reinterpret_cast<size_t>(text_.data());
}

// JavaScript wrote n ASCII bytes at the front of the buffer; widen them from the back, so every
// byte is read before its place is overwritten (unit i takes bytes 2i and 2i+1), four at a time.
void TextBuffer::widenAscii(size_t n) {
  if (n > text_.size())
    return;
  auto *bytes = reinterpret_cast<unsigned char *>(text_.data());
  size_t i = n;
  // Handles the bytes past the last multiple of four one at a time, so the block loop starts on a
  // multiple of four: for n = 6, bytes 5 and 4 go here, then bytes 0 to 3 as one block.
  while (i % 4 != 0) {
    --i;
    unsigned char b = bytes[i];
    text_[i] = b;
  }
  while (i > 0) {
    i -= 4;
    uint32_t four;
    std::memcpy(&four, bytes + i, 4);
    uint64_t x = four;
    // Spreads four bytes into four 16-bit lanes: bytes 41 42 43 44, read as 0x44434241, become
    // 0x0044004300420041, which lands as units i to i+3.
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFULL;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFULL;
    std::memcpy(bytes + 2 * i, &x, 8); // little-endian: byte k becomes unit k
  }
}

bool TextBuffer::widenAsciiBytes(size_t n) {
  if (n > text_.size())
    return false;
  const auto *bytes = reinterpret_cast<const unsigned char *>(text_.data());
  unsigned char seen = 0;
  // A byte with its top bit set leaves bit 7 in the OR of all bytes, so one test catches every
  // non-ASCII byte; the bytes are then left as they are for the caller.
  for (size_t i = 0; i < n; ++i)
    seen |= bytes[i];
  if (seen & 0x80)
    return false;
  widenAscii(n);
  return true;
}

namespace {

// Whether every surrogate in text[from..] is half of a pair.
bool wellFormed(std::u16string_view text, size_t from) {
  for (size_t k = from; k < text.size(); ++k) {
    const char16_t c = text[k];
    if (c < 0xD800 || c > 0xDFFF)
      continue;
    // A high surrogate needs a low one right after it; a lone low surrogate, or a high one in the
    // last place, fails, and a valid pair skips its second unit.
    if (c > 0xDBFF || k + 1 == text.size() || text[k + 1] < 0xDC00 || text[k + 1] > 0xDFFF)
      return false;
    ++k;
  }
  return true;
}

val bytesView(const std::string &bytes) {
  return val(typed_memory_view(bytes.size(), reinterpret_cast<const uint8_t *>(bytes.data())));
}

} // namespace

// All-ASCII text narrows unit by unit into bytes. Otherwise only the rest from the first non-ASCII
// unit needs checking, since the prefix holds no surrogates. A text with an unpaired surrogate
// leaves bytes empty and goes out as a Uint16Array over text itself, so text must outlive the
// read.
val textView(std::u16string_view text, std::string &bytes) {
  size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80)
    ++ascii;
  if (ascii == text.size()) {
    bytes.assign(text.begin(), text.end());
    return bytesView(bytes);
  }
  if (wellFormed(text, ascii)) {
    bytes = ach::utf8(text);
    return bytesView(bytes);
  }
  bytes.clear();
  return val(typed_memory_view(text.size(), reinterpret_cast<const uint16_t *>(text.data())));
}

// Null and undefined both mean no date; any other value converts through the CivilDate value
// object.
std::optional<ach::CivilDate> civilDateIn(const val &v) {
  if (v.isNull() || v.isUndefined())
    return std::nullopt;
  return v.as<ach::CivilDate>();
}

val civilDateOut(const std::optional<ach::CivilDate> &d) {
  return d ? val(*d) : val::null();
}

// Keeps only finite values with no fraction and a magnitude below 9e15: 42.0 gives 42, while 2.5,
// NaN and 1e16 all give 0.
int64_t wholeNumber(double v) {
  return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15 ? static_cast<int64_t>(v)
                                                                       : 0;
}

namespace {

// Where each member of a compact record sits, in 32-bit values from the record's start.
#define BOUNDARY_MEMBER(o, T, m) (o).set(#m, offsetof(T, m) / sizeof(uint32_t))

val constants() {
  val o = val::object();
  o.set("RECORD_LENGTH", ach::RECORD_LENGTH);
  o.set("BLOCKING_FACTOR", ach::BLOCKING_FACTOR);

  val batch = val::object();
  batch.set("stride", STRIDE<ach::BatchRec>);
  // Each index counts 32-bit values from the record's start: a member at byte offset 8 is listed
  // as 2 and read as view[record * stride + 2].
  BOUNDARY_MEMBER(batch, ach::BatchRec, headerLine);
  BOUNDARY_MEMBER(batch, ach::BatchRec, firstEntry);
  BOUNDARY_MEMBER(batch, ach::BatchRec, controlLine);
  o.set("BATCH_RECORD", batch);

  val entry = val::object();
  entry.set("stride", STRIDE<ach::EntryRec>);
  BOUNDARY_MEMBER(entry, ach::EntryRec, line);
  BOUNDARY_MEMBER(entry, ach::EntryRec, firstAddenda);
  o.set("ENTRY_RECORD", entry);

  // The members of the value objects JavaScript fills, with their defaults: the facade takes
  // the names and types from these.
  o.set("GENERATOR_CONFIG", val(ach::GeneratorConfig{}));
  o.set("COLUMN_MAP", val(ach::CsvColumnMap{}));
  return o;
}

#undef BOUNDARY_MEMBER

} // namespace

} // namespace boundary

EMSCRIPTEN_BINDINGS(boundary) {
  using boundary::TextBuffer;
  // JavaScript constructs the buffer, calls reserve, writes, then may widen; view and take, which
  // the engine uses, are not bound.
  class_<TextBuffer>("TextBuffer")
      .constructor<>()
      .function("reserve", &TextBuffer::reserve)
      .function("widenAscii", &TextBuffer::widenAscii)
      .function("widenAsciiBytes", &TextBuffer::widenAsciiBytes);

  // Structs that cross whole, declared here once; every member must be present on the way in.
  value_object<ach::CivilDate>("CivilDate")
      .field("year", &ach::CivilDate::year)
      .field("month", &ach::CivilDate::month)
      .field("day", &ach::CivilDate::day);
  value_object<ach::LocalDateTime>("LocalDateTime")
      .field("year", &ach::LocalDateTime::year)
      .field("month", &ach::LocalDateTime::month)
      .field("day", &ach::LocalDateTime::day)
      .field("hour", &ach::LocalDateTime::hour)
      .field("minute", &ach::LocalDateTime::minute);
  value_object<ach::UtcDateTime>("UtcDateTime")
      .field("year", &ach::UtcDateTime::year)
      .field("month", &ach::UtcDateTime::month)
      .field("day", &ach::UtcDateTime::day)
      .field("hour", &ach::UtcDateTime::hour)
      .field("minute", &ach::UtcDateTime::minute)
      .field("second", &ach::UtcDateTime::second);
  value_object<ach::GeneratorConfig>("GeneratorConfig")
      .field("destRouting", &ach::GeneratorConfig::destRouting)
      .field("destName", &ach::GeneratorConfig::destName)
      .field("originId", &ach::GeneratorConfig::originId)
      .field("originName", &ach::GeneratorConfig::originName)
      .field("companyName", &ach::GeneratorConfig::companyName)
      .field("companyId", &ach::GeneratorConfig::companyId)
      .field("secCode", &ach::GeneratorConfig::secCode)
      .field("entryDesc", &ach::GeneratorConfig::entryDesc)
      .field("effectiveDate", &ach::GeneratorConfig::effectiveDate)
      .field("balancedOffset", &ach::GeneratorConfig::balancedOffset)
      .field("offsetRouting", &ach::GeneratorConfig::offsetRouting)
      .field("offsetAccount", &ach::GeneratorConfig::offsetAccount);
  value_object<ach::CsvColumnMap>("CsvColumnMap")
      .field("nameCol", &ach::CsvColumnMap::nameCol)
      .field("routingCol", &ach::CsvColumnMap::routingCol)
      .field("accountCol", &ach::CsvColumnMap::accountCol)
      .field("amountCol", &ach::CsvColumnMap::amountCol)
      .field("typeCol", &ach::CsvColumnMap::typeCol)
      .field("idCol", &ach::CsvColumnMap::idCol)
      .field("addendaCol", &ach::CsvColumnMap::addendaCol);
  value_object<ach::FieldPatch>("FieldPatch")
      .field("start", &ach::FieldPatch::start)
      .field("end", &ach::FieldPatch::end)
      .field("value", &ach::FieldPatch::value)
      .field("padChar", &ach::FieldPatch::padChar)
      .field("alignRight", &ach::FieldPatch::alignRight);

  function("constants", &boundary::constants);
}
