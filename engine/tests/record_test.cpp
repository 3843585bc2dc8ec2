// The record writer: every field of every layout written and read back through the layout
// table, numbers never cut, and the columns that span or split the Entry Detail's fields.
#include "ach/record.hpp"
#include "test_util.hpp"

#include "ach/size_limit.hpp"

#include <gtest/gtest.h>

using namespace ach;
using ach::test::readSample;
using ach::test::s8;

namespace {

// A value as wide as the field, different in each field: digits for numbers, letters for text.
std::u16string valueFor(const FieldDef &f, size_t index) {
  // Character i is (index + i) % 10, written as a digit or as a letter A-J; for example, index 2
  // and width 3 give "234" for a number. Each field starts differently, so a value written into
  // the wrong columns shows up.
  std::u16string v;
  for (int i = 0; i < f.width(); ++i) {
    const auto k = static_cast<char16_t>((index + static_cast<size_t>(i)) % 10);
    v +=
        f.type == FieldType::AN ? static_cast<char16_t>(u'A' + k) : static_cast<char16_t>(u'0' + k);
  }
  return v;
}

} // namespace

TEST(RecordWriter, EveryFieldOfEveryLayoutReadsBackWhatWasWrittenAndNothingElseMoves) {
  for (const Layout &l : allLayouts()) {
    // A blank record is RECORD_LENGTH long, with its record type in the first column.
    std::u16string rec = blankRecord(l.id);
    ASSERT_EQ(rec.size(), static_cast<size_t>(RECORD_LENGTH));
    EXPECT_EQ(rec[0], recordTypeOf(l.id)) << l.name;
    // Index 0 is the record type, already set by blankRecord.
    for (size_t i = 1; i < l.fields.size(); ++i) {
      const FieldDef &f = l.fields[i];
      const std::u16string v = valueFor(f, i);
      // Wider fields go in as text, because 19 digits can exceed int64, while 18 digits always
      // fit.
      if (f.type == FieldType::AN || f.width() > 18)
        writeText(rec, f, v);
      else
        ASSERT_TRUE(writeNumber(rec, f, *toInt(v))) << l.name << " " << f.key;
    }
    ASSERT_EQ(rec.size(), static_cast<size_t>(RECORD_LENGTH));
    // Every field must still hold its own value after all writes, so no write spilled into a
    // neighbour.
    const std::vector<std::u16string_view> got = extract(rec, l);
    for (size_t i = 1; i < l.fields.size(); ++i)
      EXPECT_EQ(s8(got[i]), s8(valueFor(l.fields[i], i))) << l.name << " " << l.fields[i].key;
  }
}

TEST(RecordWriter, TextIsFilledOrCutAndNumbersAreZeroFilledButNeverCut) {
  const FieldDef &name = field(LayoutId::ENTRY_DETAIL, ed::receiverName); // 22 columns
  const FieldDef &amount = field(LayoutId::ENTRY_DETAIL, ed::amount);     // 10 digits
  const FieldDef &next = field(LayoutId::ENTRY_DETAIL, ed::identificationNumber);
  std::u16string rec = blankRecord(LayoutId::ENTRY_DETAIL);
  // Written first so that the check at the end can show that the later writes left it alone.
  writeText(rec, next, u"ID");

  writeText(rec, name, u"JO");
  EXPECT_EQ(s8(fieldText(rec, name)), "JO                    ");
  writeText(rec, name, u"A NAME MUCH LONGER THAN ITS FIELD");
  EXPECT_EQ(s8(fieldText(rec, name)), "A NAME MUCH LONGER THA");

  // A negative value is written as zeros. Ten digits fit, but ten billion is refused, and the
  // field keeps the nines written before it.
  const struct {
    int64_t value;
    bool fits;
    const char *field;
  } numbers[] = {
      {0, true, "0000000000"},
      {125000, true, "0000125000"},
      {-5, true, "0000000000"},
      {9'999'999'999, true, "9999999999"},
      {10'000'000'000, false, "9999999999"}, // refused: the field keeps its last value
  };
  for (const auto &n : numbers) {
    EXPECT_EQ(fitsField(amount, n.value), n.fits) << n.value;
    EXPECT_EQ(writeNumber(rec, amount, n.value), n.fits) << n.value;
    EXPECT_EQ(s8(fieldText(rec, amount)), n.field) << n.value;
  }
  EXPECT_EQ(s8(readTrimmed(rec, next)), "ID"); // the neighbour stayed
  EXPECT_EQ(rec.size(), static_cast<size_t>(RECORD_LENGTH));
}

TEST(RecordWriter, NumbersAreReadOnlyFromWholeFieldsOfDigits) {
  const FieldDef &amount = field(LayoutId::ENTRY_DETAIL, ed::amount);
  std::u16string rec = blankRecord(LayoutId::ENTRY_DETAIL);
  writeNumber(rec, amount, 42);
  EXPECT_EQ(readNumber(rec, amount), 42);
  // A space inside the field makes the number unreadable, and so does an all-blank field.
  writeText(rec, amount, u"12345 6789");
  EXPECT_EQ(readNumber(rec, amount), std::nullopt);
  writeText(rec, amount, u"");
  EXPECT_EQ(readNumber(rec, amount), std::nullopt);
  // A line that ends inside the field has no value there, however many digits it holds.
  EXPECT_EQ(readNumber(std::u16string_view(u"6220210000210123456789       00000125"), amount),
            std::nullopt);
}

TEST(RecordWriter, WritesStayInsideARecordThatEndsEarly) {
  std::u16string text = u"6XXX";
  std::span<char16_t> shortRec(text.data(), text.size());
  // The name columns lie past the record's end, so nothing is written.
  writeText(shortRec, field(LayoutId::ENTRY_DETAIL, ed::receiverName), u"NOBODY");
  // Only column 4 lies inside, so the routing number's first digit, 0, is written and the call
  // still reports success.
  EXPECT_TRUE(writeNumber(shortRec, entryRouting(), 21000021)); // 021000021: its first digit
  EXPECT_EQ(s8(text), "6XX0");
}

TEST(RecordWriter, RoutingAndTraceNumberPartsOfTheEntry) {
  // RECORD_STRIDE includes the line terminator, so this takes the third record.
  const std::u16string entry =
      readSample("valid-payroll.ach").substr(RECORD_STRIDE * 2, RECORD_LENGTH);
  ASSERT_EQ(entry[0], u'6');
  const Layout &E = layout(LayoutId::ENTRY_DETAIL);
  // entryRouting spans the RDFI identification and its check digit.
  std::u16string routing(fieldText(entry, E.fields[ed::rdfiId]));
  routing += fieldText(entry, E.fields[ed::checkDigit]);
  EXPECT_EQ(fieldText(entry, entryRouting()), routing);
  // The trace number splits into traceOdfi and traceSequence.
  std::u16string trace(fieldText(entry, traceOdfi()));
  trace += fieldText(entry, traceSequence());
  EXPECT_EQ(fieldText(entry, E.fields[ed::traceNumber]), trace);

  std::u16string rec = blankRecord(LayoutId::ENTRY_DETAIL_CTX);
  writeText(rec, traceOdfi(), u"021000021"); // a routing number: its first eight digits
  // Seven is zero-filled to seven digits, giving 0000007.
  writeNumber(rec, traceSequence(), 7);
  EXPECT_EQ(s8(fieldText(rec, field(LayoutId::ENTRY_DETAIL_CTX, ctx::traceNumber))),
            "021000020000007");
}

TEST(RecordWriter, BlankRecordsAppendedToAText) {
  std::u16string out = u"X";
  // The returned span points at the new record inside out.
  std::span<char16_t> rec = appendBlankRecord(out, LayoutId::BATCH_CONTROL);
  writeNumber(rec, field(LayoutId::BATCH_CONTROL, bc::batchNumber), 3);
  EXPECT_EQ(out.size(), 1u + RECORD_LENGTH);
  // The record is a type 8 followed by 86 blanks, then the 7-digit batch number, for 94
  // characters.
  EXPECT_EQ(s8(out.substr(1)), "8" + std::string(86, ' ') + "0000003");
}
