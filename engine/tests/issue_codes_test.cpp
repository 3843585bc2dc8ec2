// Every issue code, raised from one small change to the valid sample. For the field rules the
// row names the whole finding (severity, line, columns, field, message); for the structure and
// control codes the code and line. The last test checks that the table covers all 99 codes.
#include "test_util.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace ach;
using namespace ach::test;

namespace {

using Lines = std::vector<std::u16string>;

// What a row expects the analyser to report. Code and line pick out the issue; the other fields
// are checked only when set.
struct Want {
  std::string code;
  uint32_t line; // 0: no line
  int start = 0, end = 0;
  std::string field;
  std::string message; // empty: not checked
};

// One case: a change applied to the sample's lines, the finding it must raise, the date the
// analyser takes as today, and how the lines are joined.
struct Row {
  std::string name;
  // Mutates the lines in place. Line numbers in the Want are counted after this change.
  std::function<void(Lines &)> change;
  Want want;
  // Rows that depend on the current date override this. The "before today" row uses the next day.
  CivilDate today{2026, 12, 1};
  // When set, the lines are concatenated with no separator, as the NO_LINE_BREAKS row needs.
  bool joinWithoutBreaks = false;
};

// Sets columns start..end of line n (1-based) to value, space-padded.
std::function<void(Lines &)> cols(int n, int start, int end, std::u16string value) {
  // Line n becomes index n − 1. Capturing by value keeps the value alive after cols returns.
  return [=](Lines &l) { setCols(l[static_cast<size_t>(n - 1)], start, end, value); };
}
std::function<void(Lines &)> both(std::function<void(Lines &)> a, std::function<void(Lines &)> b) {
  return [=](Lines &l) {
    a(l);
    b(l);
  };
}

// Indexed by the Severity value cast to int, so a mismatch prints names instead of numbers. This
// needs Error, Warning and Info to be 0, 1 and 2.
const char *SEV[] = {"error", "warning", "info"};

// Looks up the severity that the code table gives a code. An unknown code is recorded as a failure
// without stopping the test, and Error is returned so the comparison can still run.
Severity kindInfoByCode(const std::string &code) {
  for (const auto &c : issueCodes())
    if (c.code == code)
      return c.severity;
  ADD_FAILURE() << "unknown code " << code;
  return Severity::Error;
}

std::vector<Row> fieldRuleRows() {
  // An en dash, spliced into the expected letter and digit ranges of the File ID Modifier message.
  const std::string en = "\u2013";
  return {
      {"priority",
       cols(1, 2, 3, u"02"),
       {"PRIORITY_CODE", 1, 2, 3, "Priority Code",
        "Priority Code is \"02\"; it is normally \"01\"."}},
      {"destination 8 digits",
       cols(1, 4, 13, u" 02100002 "),
       {"IMMEDIATE_DESTINATION", 1, 4, 13, "Immediate Destination",
        "Immediate Destination \" 02100002 \" must be a 9-digit routing number (usually preceded "
        "by a space)."}},
      {"destination check digit",
       cols(1, 4, 13, u" 021000022"),
       {"IMMEDIATE_DESTINATION_CHECK", 1, 4, 13, "Immediate Destination",
        "Immediate Destination 021000022 fails the ABA routing check digit. Confirm it with your "
        "bank."}},
      {"destination not padded",
       cols(1, 4, 13, u"021000021 "),
       {"IMMEDIATE_DESTINATION_PAD", 1, 4, 13, "Immediate Destination",
        "Immediate Destination is normally a space followed by the 9-digit routing number."}},
      {"origin blank",
       cols(1, 14, 23, u""),
       {"IMMEDIATE_ORIGIN", 1, 14, 23, "Immediate Origin", "Immediate Origin is blank."}},
      {"creation date",
       cols(1, 24, 29, u"261131"),
       {"FILE_DATE", 1, 24, 29, "File Creation Date",
        "File Creation Date \"261131\" is not a valid YYMMDD date."}},
      {"creation time",
       cols(1, 30, 33, u"2400"),
       {"FILE_TIME", 1, 30, 33, "File Creation Time",
        "File Creation Time \"2400\" is not a valid HHMM time."}},
      {"modifier",
       cols(1, 34, 34, u"a"),
       {"FILE_ID_MODIFIER", 1, 34, 34, "File ID Modifier",
        "File ID Modifier \"a\" must be an uppercase letter A" + en + "Z or digit 0" + en + "9."}},
      {"record size",
       cols(1, 35, 37, u"095"),
       {"RECORD_SIZE", 1, 35, 37, "Record Size", "Record Size must be \"094\" (found \"095\")."}},
      {"blocking factor",
       cols(1, 38, 39, u"20"),
       {"BLOCKING_FACTOR", 1, 38, 39, "Blocking Factor",
        "Blocking Factor must be \"10\" (found \"20\")."}},
      {"format code",
       cols(1, 40, 40, u"2"),
       {"FORMAT_CODE", 1, 40, 40, "Format Code", "Format Code must be \"1\" (found \"2\")."}},
      {"service class",
       cols(2, 2, 4, u"210"),
       {"SERVICE_CLASS", 2, 2, 4, "Service Class Code",
        "Service Class Code \"210\" is invalid (expected 200, 220, 225 or 280)."}},
      {"company name",
       cols(2, 5, 20, u""),
       {"COMPANY_NAME", 2, 5, 20, "Company Name", "Company Name is blank."}},
      {"company id",
       cols(2, 41, 50, u""),
       {"COMPANY_ID", 2, 41, 50, "Company Identification", "Company Identification is blank."}},
      {"sec code",
       cols(2, 51, 53, u"XYZ"),
       {"SEC_CODE", 2, 51, 53, "Standard Entry Class Code",
        "Standard Entry Class code \"XYZ\" is not recognised."}},
      {"iat",
       cols(2, 51, 53, u"IAT"),
       {"IAT_LIMITED", 2, 51, 53, "Standard Entry Class Code",
        "IAT (international) batches use different record layouts; only structural checks and "
        "control totals are validated for this batch."}},
      {"entry description",
       cols(2, 54, 63, u""),
       {"ENTRY_DESCRIPTION", 2, 54, 63, "Company Entry Description",
        "Company Entry Description is blank (e.g. PAYROLL, VENDOR PMT)."}},
      {"effective date",
       cols(2, 70, 75, u"261301"),
       {"EFFECTIVE_DATE", 2, 70, 75, "Effective Entry Date",
        "Effective Entry Date \"261301\" is not a valid YYMMDD date."}},
      {"weekend",
       cols(2, 70, 75, u"261205"),
       {"EFFECTIVE_WEEKEND", 2, 70, 75, "Effective Entry Date",
        "Effective Entry Date 2026-12-05 falls on a weekend; it will settle on the next banking "
        "day."}},
      {"before creation",
       cols(2, 70, 75, u"261126"),
       {"EFFECTIVE_PAST", 2, 70, 75, "Effective Entry Date",
        "Effective Entry Date 2026-11-26 is before the file creation date; the bank will treat it "
        "as stale-dated."}},
      {"before today",
       [](Lines &) {},
       {"EFFECTIVE_BEFORE_TODAY", 9, 70, 75, "Effective Entry Date",
        "Effective Entry Date 2026-12-01 is in the past."},
       {2026, 12, 2}},
      {"settlement",
       cols(2, 76, 78, u"123"),
       {"SETTLEMENT_DATE_SET", 2, 76, 78, "Settlement Date (Julian)",
        "Settlement Date is filled in. It is normally left blank for the ACH operator to insert."}},
      {"originator status",
       cols(2, 79, 79, u"3"),
       {"ORIGINATOR_STATUS", 2, 79, 79, "Originator Status Code",
        "Originator Status Code \"3\" must be 0, 1 or 2."}},
      {"odfi",
       cols(2, 80, 87, u"0210000A"),
       {"ODFI_ID", 2, 80, 87, "Originating DFI Identification",
        "Originating DFI Identification \"0210000A\" must be 8 digits."}},
      {"batch number",
       cols(2, 88, 94, u"000001A"),
       {"BATCH_NUMBER", 2, 88, 94, "Batch Number", "Batch Number \"000001A\" must be 7 digits."}},
      {"transaction code",
       cols(3, 2, 3, u"99"),
       {"TRANSACTION_CODE", 3, 2, 3, "Transaction Code", "Transaction Code \"99\" is not valid."}},
      {"debit in credits batch",
       cols(3, 2, 3, u"27"),
       {"DEBIT_IN_CREDIT_BATCH", 3, 2, 3, "Transaction Code",
        "Debit entry (code 27) in a credits-only batch (service class 220)."}},
      {"credit in debits batch",
       cols(9, 2, 4, u"225"),
       {"CREDIT_IN_DEBIT_BATCH", 10, 2, 3, "Transaction Code",
        "Credit entry (code 22) in a debits-only batch (service class 225)."}},
      {"credit in TEL",
       cols(2, 51, 53, u"TEL"),
       {"CREDIT_NOT_ALLOWED", 3, 2, 3, "Transaction Code",
        "TEL entries must be debits, but transaction code 22 is a credit."}},
      {"return code",
       cols(3, 2, 3, u"21"),
       {"RETURN_CODE", 3, 2, 3, "Transaction Code",
        "Transaction code 21 is a return/NOC code, which is normally created by a receiving bank, "
        "not an originator."}},
      {"routing letter",
       cols(3, 4, 12, u"02100A021"),
       {"RDFI_ID", 3, 4, 12, "Receiving DFI Identification",
        "Receiving routing number \"02100A021\" must be 9 digits."}},
      {"check digit",
       cols(3, 12, 12, u"2"),
       {"ROUTING_CHECK_DIGIT", 3, 4, 12, "Routing Number",
        "Routing number 021000022 fails the ABA check digit (expected 1). This entry will be "
        "rejected."}},
      {"account blank",
       cols(3, 13, 29, u""),
       {"ACCOUNT_BLANK", 3, 13, 29, "DFI Account Number", "DFI Account Number is blank."}},
      {"account chars",
       cols(3, 13, 29, u"0001_23"),
       {"ACCOUNT_CHARS", 3, 13, 29, "DFI Account Number",
        "Account number contains unusual characters."}},
      {"account align",
       cols(3, 13, 29, u" 000123456789"),
       {"ACCOUNT_ALIGN", 3, 13, 29, "DFI Account Number",
        "Account number should be left-justified."}},
      {"amount point",
       cols(3, 30, 39, u"00002450.7"),
       {"AMOUNT_FORMAT", 3, 30, 39, "Amount",
        "Amount \"00002450.7\" must be 10 digits (cents, zero-padded, no decimal point)."}},
      {"prenote amount",
       cols(7, 30, 39, u"0000000100"),
       {"PRENOTE_AMOUNT", 7, 30, 39, "Amount",
        "Transaction code 23 (Checking credit prenote) must have a zero amount."}},
      {"zero live",
       cols(3, 30, 39, u"0000000000"),
       {"ZERO_AMOUNT", 3, 30, 39, "Amount", "Live entry has a $0.00 amount."}},
      {"receiver blank",
       cols(3, 55, 76, u""),
       {"RECEIVER_NAME", 3, 55, 76, "Receiver Name", "Receiver name is blank."}},
      {"ctx receiver blank",
       both(cols(9, 51, 53, u"CTX"), cols(10, 55, 76, u"0001")),
       {"RECEIVER_NAME", 10, 59, 74, "Receiving Company Name", "Receiver name is blank."}},
      {"indicator",
       cols(3, 79, 79, u"2"),
       {"ADDENDA_INDICATOR", 3, 79, 79, "Addenda Record Indicator",
        "Addenda Record Indicator \"2\" must be 0 or 1."}},
      {"zero needs addenda",
       both(cols(3, 2, 3, u"24"), cols(3, 30, 39, u"0000000000")),
       {"ZERO_NEEDS_ADDENDA", 3, 79, 79, "Addenda Record Indicator",
        "Zero-dollar remittance entries must carry an addenda record."}},
      {"trace format",
       cols(3, 80, 94, u"02100002000000A"),
       {"TRACE_FORMAT", 3, 80, 94, "Trace Number",
        "Trace Number \"02100002000000A\" must be 15 digits."}},
      {"trace odfi",
       cols(3, 80, 94, u"021000030000001"),
       {"TRACE_ODFI", 3, 80, 94, "Trace Number",
        "Trace Number should start with the Originating DFI ID 02100002 (found 02100003)."}},
      {"trace order",
       both(cols(3, 80, 94, u"021000020000002"), cols(4, 80, 94, u"021000020000001")),
       {"TRACE_ORDER", 4, 80, 94, "Trace Number",
        "Trace numbers must be in ascending order within a batch."}},
      {"trace duplicate",
       cols(10, 80, 94, u"021000020000001"),
       {"TRACE_DUPLICATE", 10, 80, 94, "Trace Number",
        "Duplicate trace number 021000020000001 (also on line 3)."}},
      {"unexpected addenda",
       cols(10, 79, 79, u"0"),
       {"UNEXPECTED_ADDENDA", 11, 0, 0, "",
        "Addenda record follows an entry whose Addenda Record Indicator is 0."}},
      {"too many addenda",
       [](Lines &l) {
         std::u16string second = l[10];
         setCols(second, 84, 87, u"0002");
         l.insert(l.begin() + 11, second);
       },
       {"TOO_MANY_ADDENDA", 12, 0, 0, "", "CCD entries may carry only one addenda record."}},
      {"addenda sequence",
       cols(11, 84, 87, u"0002"),
       {"ADDENDA_SEQUENCE", 11, 84, 87, "Addenda Sequence Number",
        "Addenda Sequence Number should be 0001 (found \"0002\")."}},
      {"addenda entry sequence",
       cols(11, 88, 94, u"0000007"),
       {"ADDENDA_ENTRY_SEQ", 11, 88, 94, "Entry Detail Sequence Number",
        "Entry Detail Sequence Number should be 0000006 (last 7 digits of the entry's trace "
        "number), "
        "found \"0000007\"."}},
      {"iat addenda type",
       cols(11, 2, 3, u"17"),
       {"ADDENDA_TYPE_SEC", 11, 0, 0, "", "Addenda type 17 is only used with IAT entries."}},
      {"addenda type",
       cols(11, 2, 3, u"03"),
       {"ADDENDA_TYPE", 11, 2, 3, "Addenda Type Code",
        "Addenda Type Code \"03\" is not recognised."}},
      {"ctx addenda beyond declared",
       both(cols(9, 51, 53, u"CTX"), cols(10, 55, 58, u"0000")),
       {"CTX_ADDENDA_COUNT", 11, 0, 0, "", "CTX entry declares 0 addenda but more follow."}},
      {"ctx count at close",
       both(cols(9, 51, 53, u"CTX"), cols(10, 55, 58, u"0000")),
       {"CTX_ADDENDA_COUNT", 10, 55, 58, "Number of Addenda Records",
        "CTX entry declares 0 addenda records but has 1."}},
      {"lowercase",
       cols(2, 5, 20, u"Acme Widgets"),
       {"LOWERCASE", 2, 5, 20, "Company Name",
        "Company Name contains lowercase letters; some banks only accept uppercase."}},
  };
}

// Structure and control codes: code and line.
std::vector<Row> structureRows() {
  // Replaces every line with the single string t.
  auto text = [](std::u16string t) { return [t](Lines &l) { l = {t}; }; };
  // Removes line n, counted from 1. Every later line moves up by one.
  auto erase = [](int n) { return [n](Lines &l) { l.erase(l.begin() + (n - 1)); }; };
  // Inserts a copy of line from so that it becomes line at. from is counted before the insertion.
  auto insertCopy = [](int at, int from) {
    return
        [at, from](Lines &l) { l.insert(l.begin() + (at - 1), l[static_cast<size_t>(from - 1)]); };
  };
  // Inserts s so that it becomes line at, pushing the old line at down.
  auto insert = [](int at, std::u16string s) {
    return [at, s](Lines &l) { l.insert(l.begin() + (at - 1), s); };
  };
  // A padding record of 94 nines, used both inside a batch and after the file control.
  std::u16string nines(94, u'9');
  return {
      {"bom", [](Lines &l) { l[0] = u"\uFEFF" + l[0]; }, {"BOM", 1}},
      {"no breaks", [](Lines &) {}, {"NO_LINE_BREAKS", 0}, {2026, 12, 1}, true},
      {"empty", text(u""), {"EMPTY", 0}},
      {"line length",
       [](Lines &l) { l[2].resize(79); },
       {"LINE_LENGTH", 3, 0, 0, "",
        "Record is 79 characters long; every record must be exactly 94. Trailing spaces may have "
        "been stripped by a text editor or spreadsheet."}},
      {"bad char", cols(3, 30, 30, u"\t"), {"BAD_CHAR", 3}},
      {"no header first", erase(1), {"NO_FILE_HEADER", 1}},
      {"no header anywhere", erase(1), {"NO_FILE_HEADER", 0}},
      {"dup header", insertCopy(2, 1), {"DUP_FILE_HEADER", 2}},
      {"missing control next",
       erase(8),
       {"MISSING_BATCH_CONTROL", 8, 0, 0, "",
        "Batch starting on line 2 has no Batch Control record before the next Batch Header."}},
      {"missing control plain",
       erase(13),
       {"MISSING_BATCH_CONTROL", 13, 0, 0, "",
        "Batch starting on line 9 has no Batch Control record."}},
      {"entry outside", insertCopy(9, 3), {"ENTRY_OUTSIDE_BATCH", 9}},
      {"addenda orphan", insertCopy(9, 11), {"ADDENDA_ORPHAN", 9}},
      {"control outside", insertCopy(9, 8), {"CONTROL_OUTSIDE_BATCH", 9}},
      {"padding before control", insert(5, nines), {"PADDING_BEFORE_CONTROL", 5}},
      {"after control", insertCopy(15, 14), {"AFTER_FILE_CONTROL", 15}},
      {"unknown record",
       cols(5, 1, 1, u"2"),
       {"UNKNOWN_RECORD", 5, 0, 0, "",
        "Unknown record type \"2\". Records must start with 1, 5, 6, 7, 8 or 9."}},
      {"addenda missing",
       cols(3, 79, 79, u"1"),
       {"ADDENDA_MISSING", 3, 79, 79, "Addenda Record Indicator"}},
      {"no file control", erase(14), {"NO_FILE_CONTROL", 0}},
      {"batch order",
       both(cols(9, 88, 94, u"0000001"), cols(13, 88, 94, u"0000001")),
       {"BATCH_ORDER", 9, 88, 94, "Batch Number",
        "Batch number 0000001 is not greater than the previous batch number; batch numbers should "
        "ascend."}},
      {"possible duplicate",
       [](Lines &l) { setCols(l[3], 2, 79, std::u16string(l[2]).substr(1, 78)); },
       {"POSSIBLE_DUPLICATE", 4, 0, 0, "",
        "Possible duplicate payment: same routing, account, amount and transaction code on lines "
        "3, 4."}},
      {"empty batch", [](Lines &l) { l.erase(l.begin() + 2, l.begin() + 7); }, {"EMPTY_BATCH", 2}},
      {"bc service class",
       cols(8, 2, 4, u"200"),
       {"BC_SERVICE_CLASS", 8, 2, 4, "Service Class Code",
        "Batch Control service class 200 does not match the Batch Header (220)."}},
      {"bc count",
       cols(8, 5, 10, u"000006"),
       {"BC_COUNT", 8, 5, 10, "Entry/Addenda Count",
        "Entry/Addenda Count is 6 but the records add up to 5."}},
      {"bc count format",
       cols(8, 5, 10, u"5"),
       {"BC_COUNT_FORMAT", 8, 5, 10, "Entry/Addenda Count",
        "Entry/Addenda Count \"5     \" must be numeric and zero-padded."}},
      {"bc hash", cols(8, 11, 20, u"0064507178"), {"BC_HASH", 8}},
      {"bc hash format", cols(8, 11, 20, u"x"), {"BC_HASH_FORMAT", 8}},
      {"bc debit",
       cols(8, 21, 32, u"000000000001"),
       {"BC_DEBIT", 8, 21, 32, "Total Debit Entry Dollar Amount",
        "Total Debit is $0.01 but the records add up to $0.00."}},
      {"bc debit format", cols(8, 21, 32, u""), {"BC_DEBIT_FORMAT", 8}},
      {"bc credit", cols(8, 33, 44, u"000000843541"), {"BC_CREDIT", 8}},
      {"bc credit format", cols(8, 33, 44, u"-"), {"BC_CREDIT_FORMAT", 8}},
      {"bc company id",
       cols(8, 45, 54, u"999"),
       {"BC_COMPANY_ID", 8, 45, 54, "Company Identification",
        "Batch Control Company Identification \"999\" does not match the Batch Header "
        "(\"1234567890\")."}},
      {"bc odfi",
       cols(8, 80, 87, u"02100003"),
       {"BC_ODFI", 8, 80, 87, "Originating DFI Identification"}},
      {"bc batch number",
       cols(8, 88, 94, u"0000009"),
       {"BC_BATCH_NUMBER", 8, 88, 94, "Batch Number",
        "Batch Control batch number 0000009 does not match the Batch Header (0000001)."}},
      {"fc batch count",
       cols(14, 2, 7, u"000003"),
       {"FC_BATCH_COUNT", 14, 2, 7, "Batch Count",
        "Batch Count is 3 but the records add up to 2."}},
      {"fc batch count format", cols(14, 2, 7, u"00000A"), {"FC_BATCH_COUNT_FORMAT", 14}},
      {"fc block count", cols(14, 8, 13, u"000001"), {"FC_BLOCK_COUNT", 14}},
      {"fc block count format", cols(14, 8, 13, u""), {"FC_BLOCK_COUNT_FORMAT", 14}},
      {"fc count", cols(14, 14, 21, u"00000009"), {"FC_COUNT", 14}},
      {"fc count format", cols(14, 14, 21, u"0000000 "), {"FC_COUNT_FORMAT", 14}},
      {"fc hash", cols(14, 22, 31, u"0069208139"), {"FC_HASH", 14}},
      {"fc hash format", cols(14, 22, 31, u"006920813."), {"FC_HASH_FORMAT", 14}},
      {"fc debit",
       cols(14, 32, 43, u"000001250001"),
       {"FC_DEBIT", 14, 32, 43, "Total Debit Entry Dollar Amount",
        "Total Debit is $12,500.01 but the records add up to $12,500.00."}},
      {"fc debit format", cols(14, 32, 43, u"x"), {"FC_DEBIT_FORMAT", 14}},
      {"fc credit", cols(14, 44, 55, u"000002093541"), {"FC_CREDIT", 14}},
      {"fc credit format", cols(14, 44, 55, u""), {"FC_CREDIT_FORMAT", 14}},
      {"fc reserved",
       cols(14, 56, 94, u"X"),
       {"FC_RESERVED", 14, 56, 94, "Reserved",
        "Reserved area of the File Control record should be blank."}},
      {"not blocked",
       erase(20),
       {"NOT_BLOCKED", 14, 0, 0, "",
        "File has 19 records, which is not a multiple of 10. Many banks require padding with lines "
        "of 94 nines."}},
      {"extra padding",
       [nines](Lines &l) {
         // Ten more lines make 30 records: a whole block beyond the 20 the sample already fills.
         for (int i = 0; i < 10; ++i)
           l.push_back(nines);
       },
       {"EXTRA_PADDING", 14, 0, 0, "",
        "File contains a full block or more of unnecessary padding lines."}},
  };
}

// Each row starts from a fresh copy of the sample, so no change leaks into the next row.
void expectRaised(const Row &row) {
  SCOPED_TRACE(row.name);
  Lines lines = sampleLines("valid-payroll.ach");
  row.change(lines);
  std::u16string text;
  // Rows testing a file with no breaks concatenate the records; all others join with CR LF.
  if (row.joinWithoutBreaks)
    for (const auto &l : lines)
      text += l;
  else
    text = joinCrlf(lines);
  // Today comes from the row, so date rules give the same result on any day the test runs.
  AchAnalysis a = analyzeAch(text, {row.today});
  const Want &w = row.want;
  // Several issues may share a code, so the line and, when given, the message pick out the one
  // meant. The first issue that matches is checked.
  for (const Issue &i : a.allIssues()) {
    // A wanted line of 0 matches an issue that has no line, because a missing line reads as 0.
    if (i.code != w.code || i.line.value_or(0) != w.line)
      continue;
    // The message is converted by s8 to compare with the UTF-8 text in the row.
    if (!w.message.empty() && s8(i.message) != w.message)
      continue;
    // Columns and field are checked only for rows that name columns. A row with a message but no
    // columns requires the issue to carry neither start nor field.
    if (w.start) {
      // value_or turns a missing column or field into a reported mismatch instead of an exception.
      EXPECT_EQ(i.start.value_or(0), w.start);
      EXPECT_EQ(i.end.value_or(0), w.end);
      EXPECT_EQ(std::string(i.field.value_or("")), w.field);
    } else if (!w.message.empty()) {
      EXPECT_FALSE(i.start.has_value());
      EXPECT_FALSE(i.field.has_value());
    }
    // Compares the issue's severity with the one the code table lists for its code. An issue
    // raised with another severity fails here even when code, line and message match.
    EXPECT_STREQ(SEV[static_cast<int>(i.severity)], SEV[static_cast<int>(kindInfoByCode(w.code))]);
    // Stops at the first match; later issues with the same code and line are not checked.
    return;
  }
  // With no match, every issue is listed as code@line: message, so the failure shows what was
  // raised instead.
  std::string got;
  for (const Issue &i : a.allIssues())
    got += std::string(i.code) + "@" + std::to_string(i.line.value_or(0)) + ": " + s8(i.message) +
           "\n";
  ADD_FAILURE() << "expected " << w.code << " on line " << w.line << " (" << w.message
                << "), got:\n"
                << got;
}

} // namespace

// Each row is checked through expectRaised, which names the row in its trace, so one failing row
// neither stops nor hides the others.
TEST(IssueCodes, FieldRulesEachFromOneChange) {
  for (const Row &row : fieldRuleRows())
    expectRaised(row);
}

// Structure rows run on the same sample; their line numbers are counted after rows are inserted or
// erased.
TEST(IssueCodes, StructureAndControlsEachFromOneChange) {
  for (const Row &row : structureRows())
    expectRaised(row);
}

// The code table must hold 99 codes, split 76 errors, 19 warnings and 4 infos (76 + 19 + 4 = 99).
// Every code must be the expected code of at least one row.
TEST(IssueCodes, TablesCoverAllNinetyNineCodes) {
  auto codes = issueCodes();
  EXPECT_EQ(codes.size(), 99u);
  int errors = 0, warnings = 0, infos = 0;
  for (const auto &c : codes)
    (c.severity == Severity::Error ? errors : c.severity == Severity::Warning ? warnings : infos)++;
  EXPECT_EQ(errors, 76);
  EXPECT_EQ(warnings, 19);
  EXPECT_EQ(infos, 4);
  // A set, because several codes are the expected code of more than one row, for example
  // NO_FILE_HEADER, MISSING_BATCH_CONTROL, RECEIVER_NAME and CTX_ADDENDA_COUNT.
  std::set<std::string> covered;
  for (const Row &r : fieldRuleRows())
    covered.insert(r.want.code);
  for (const Row &r : structureRows())
    covered.insert(r.want.code);
  // The check runs from the table to the rows. A row whose code is missing from the table is
  // caught by kindInfoByCode when the row runs.
  for (const auto &c : codes)
    EXPECT_TRUE(covered.count(std::string(c.code))) << c.code;
}
