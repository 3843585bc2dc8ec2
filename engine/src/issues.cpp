// Issue codes and their messages. A stored issue keeps its kind, line and one parameter; the
// message is rendered here from the analysed text when someone asks for it.
//
// MESSAGES holds one row per kind, in the kinds' order. Most rows are a template that reads one
// field of the record on the issue's line (which is then the finding's field) and perhaps one
// field of the record on the line the parameter names. The kinds whose message computes
// something (a check digit, a date, a list of lines) name a function instead.
#include "ach/analysis.hpp"
#include <algorithm>
#include <iterator>

namespace ach {

namespace {
// Built from the ACH_ISSUE_KINDS list, so its order is that list's order; kindInfo indexes it by
// the IssueKind value, which therefore must follow the same order. Each entry turns the code into
// a string and keeps the kind's severity. Several kinds may carry the same code.
constexpr IssueKindInfo KIND_INFO[] = {
#define ACH_KIND_INFO(kind, code, sev) {#code, Severity::sev},
    ACH_ISSUE_KINDS(ACH_KIND_INFO)
#undef ACH_KIND_INFO
};

// Keeps the first entry for each code and drops later kinds with the same code, so a shared code
// reports the severity of its earliest kind. The nested scan is quadratic in the number of kinds.
std::vector<IssueKindInfo> distinctCodes() {
  std::vector<IssueKindInfo> out;
  for (const auto &k : KIND_INFO) {
    bool seen = false;
    for (const auto &o : out)
      seen = seen || o.code == k.code;
    if (!seen)
      out.push_back(k);
  }
  return out;
}

// A small builder for messages: UTF-8 literals, UTF-16 values and numbers.
struct Msg {
  std::u16string s;
  // Literals are UTF-8 and are converted on the way into the UTF-16 message; values from the
  // analysed text are appended as they are.
  Msg &operator<<(std::string_view lit) {
    appendUtf8(s, lit);
    return *this;
  }
  Msg &operator<<(std::u16string_view v) {
    s += v;
    return *this;
  }
  Msg &operator<<(const std::u16string &v) {
    s += v;
    return *this;
  }
  // Callers cast smaller integers and characters to int64_t so that this overload renders them as
  // decimal digits.
  Msg &operator<<(int64_t v) {
    appendInt(s, v);
    return *this;
  }
};

// start and end are copied from the layout's FieldDef; start is 1-based, as fieldText in
// layouts.cpp shows.
struct FieldRef {
  int start, end;
  std::string_view label;
};
// No bounds check: idx must be a real index of the layout, which the field constants passed by the
// callers provide.
FieldRef fieldOf(LayoutId l, int idx) {
  const FieldDef &f = layout(l).fields[static_cast<size_t>(idx)];
  return {f.start, f.end, f.label};
}

// One message being rendered: the issue, what the message says so far, and the field it points at.
struct Render {
  // Holds references to the analysis and the stored issue, so a Render lives only inside one
  // AchAnalysis::issue call. field stays empty when the message points at no field, and the issue
  // then gets no columns.
  const AchAnalysis &a;
  const StoredIssue &si;
  Msg m;
  std::optional<FieldRef> field;

  uint32_t param() const { return si.param; }
  // Reads the record on the issue's own line with the given layout; recAt reads another line,
  // usually one that param names.
  Record rec(LayoutId l) const { return a.record(si.line, layout(l)); }
  Record recAt(uint32_t line, LayoutId l) const { return a.record(line, layout(l)); }
  void mark(LayoutId l, int idx) { field = fieldOf(l, idx); }
  // The entry on the issue's line belongs to the last batch opened before it.
  LayoutId entryLayout() const {
    // When no batch was opened before the line, or that batch is not CTX, the plain Entry Detail
    // layout is used.
    auto b = a.batchOpenedBefore(si.line);
    return b && a.batchIsCtx(*b) ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL;
  }
  // The CTX layout keeps the indicator at a different index from the plain entry layout, so the
  // index has to follow the layout.
  int addendaIndicatorOf(LayoutId l) const {
    return l == LayoutId::ENTRY_DETAIL_CTX ? ctx::addendaIndicator : ed::addendaIndicator;
  }
};
using Compute = void (*)(Render &);

// A field of one layout; index -1 for none.
struct FieldAt {
  // An index of -1 means no field; messagesAreWhole rejects a template that reads an own or other
  // field whose index is negative.
  LayoutId layout = LayoutId::FILE_HEADER;
  int index = -1;
};

// A template's placeholders:
//   {raw} {trimmed}        the `own` field of the record on the issue's line
//   {number} {money}       that field's value, as a number or as dollars
//   {other.raw} {other.trimmed} {other.number}
//                          the `other` field of the record on the line that param names
//   {param}                param itself
//   {computed} {computed.money}
//                          the computed total that param indexes in AchAnalysis::wideParams
// The `own` field is the finding's field (its columns and label) unless `located` is false.
struct MessageRow {
  IssueKind kind;
  std::string_view text;
  FieldAt own{};
  FieldAt other{};
  // When false, the template still reads the own field, but fill does not mark it as the finding's
  // location.
  bool located = true;
  // Set exactly when text is empty; messagesAreWhole checks this for every row.
  Compute compute = nullptr;
};

// Rows built this way have no template and no fields; the function alone writes the message and
// calls mark if it wants a location.
constexpr MessageRow computedBy(IssueKind k, Compute f) {
  return {k, {}, {}, {}, false, f};
}

using K = IssueKind;
using LI = LayoutId;

// A stripped record gets the extra hint. For example, 90 characters gives "Record is 90 characters
// long; …" plus the editor hint, while lengths of 0 or 95 and above get no hint.
void lineLength(Render &r) {
  auto n = static_cast<int64_t>(r.a.line(r.si.line).size());
  r.m << "Record is " << n << " characters long; every record must be exactly 94.";
  if (n >= 1 && n <= 93)
    r.m << " Trailing spaces may have been stripped by a text editor or spreadsheet.";
}

// param is the 1-based column of the offending character, so the character is read at column - 1.
// A tab at column 5 reads "code 9, tab … at position 5".
void badChar(Render &r) {
  const uint32_t column = r.param();
  char16_t c = r.a.line(r.si.line)[column - 1];
  r.m << "Invalid character (code " << static_cast<int64_t>(c) << (c == 9 ? ", tab" : "")
      << ") at position " << static_cast<int64_t>(column) << ". Only printable ASCII is allowed.";
}

// param carries the character code of the record's first character; a one-character view over the
// local puts it back into the message.
void unknownRecord(Render &r) {
  char16_t c = static_cast<char16_t>(r.param());
  r.m << "Unknown record type \"" << std::u16string_view(&c, 1)
      << "\". Records must start with 1, 5, 6, 7, 8 or 9.";
}

// Points at the indicator field of whichever entry layout the enclosing batch implies.
void addendaMissing(Render &r) {
  LI l = r.entryLayout();
  r.mark(l, r.addendaIndicatorOf(l));
  r.m << "Addenda Record Indicator is 1 but no addenda record follows this entry.";
}

void possibleDuplicate(Render &r) {
  r.m << "Possible duplicate payment: same routing, account, amount and transaction code on lines ";
  const uint32_t group = r.param();
  const uint32_t n = r.a.dupLines[group];
  for (uint32_t i = 0; i < n; ++i) {
    if (i)
      r.m << ", ";
    r.m << static_cast<int64_t>(r.a.dupLines[group + 1 + i]);
  }
  r.m << ".";
}

void notBlocked(Render &r) {
  r.m << "File has " << static_cast<int64_t>(r.a.lineCount())
      << " records, which is not a multiple of 10. Many banks require padding with lines of 94 "
         "nines.";
}

// Serves three kinds: the date from the Batch Header on the issue's line is shown in ISO form, and
// the kind picks the ending. EFFECTIVE_BEFORE_TODAY takes the final branch.
void effectiveDate(Render &r) {
  r.mark(LI::BATCH_HEADER, bh::effectiveEntryDate);
  std::u16string iso = isoDate(*parseYYMMDD(r.rec(LI::BATCH_HEADER).raw(bh::effectiveEntryDate)));
  r.m << "Effective Entry Date " << iso;
  if (r.si.kind == K::EFFECTIVE_WEEKEND)
    r.m << " falls on a weekend; it will settle on the next banking day.";
  else if (r.si.kind == K::EFFECTIVE_PAST)
    r.m << " is before the file creation date; the bank will treat it as stale-dated.";
  else
    r.m << " is in the past.";
}

// The routing number spans the RDFI identification and its check digit.
FieldRef routingField(std::string_view label) {
  // The highlighted range runs from the start of the RDFI identification to the end of the check
  // digit, so both fields are covered as one routing number. The columns come from the plain entry
  // layout.
  const auto &fields = layout(LI::ENTRY_DETAIL).fields;
  return {fields[ed::rdfiId].start, fields[ed::checkDigit].end, label};
}

// The two raw fields are concatenated, so the user sees the routing number exactly as written,
// spaces included.
void rdfiId(Render &r) {
  Record e = r.rec(LI::ENTRY_DETAIL);
  r.field = routingField("Receiving DFI Identification");
  r.m << "Receiving routing number \"" << e.raw(ed::rdfiId) << e.raw(ed::checkDigit)
      << "\" must be 9 digits.";
}

// The expected digit is computed from the RDFI identification alone, which is what the check digit
// is checked against.
void routingCheckDigit(Render &r) {
  Record e = r.rec(LI::ENTRY_DETAIL);
  r.field = routingField("Routing Number");
  r.m << "Routing number " << e.raw(ed::rdfiId) << e.raw(ed::checkDigit)
      << " fails the ABA check digit (expected "
      << static_cast<int64_t>(abaCheckDigit(e.raw(ed::rdfiId)))
      << "). This entry will be rejected.";
}

// When the transaction code is not in the table, the parentheses stay empty rather than dropping
// the code.
void prenoteAmount(Render &r) {
  Record e = r.rec(LI::ENTRY_DETAIL);
  r.mark(LI::ENTRY_DETAIL, ed::amount);
  const TransactionCodeInfo *tx = lookupTransactionCode(e.raw(ed::transactionCode));
  r.m << "Transaction code " << e.trimmed(ed::transactionCode) << " (" << (tx ? tx->label : "")
      << ") must have a zero amount.";
}

// Shows the raw indicator read with the same layout whose field is marked, so CTX and plain
// entries both point at the right columns.
void addendaIndicator(Render &r) {
  LI l = r.entryLayout();
  int idx = r.addendaIndicatorOf(l);
  r.mark(l, idx);
  r.m << "Addenda Record Indicator \"" << r.rec(l).raw(idx) << "\" must be 0 or 1.";
}

void zeroNeedsAddenda(Render &r) {
  LI l = r.entryLayout();
  r.mark(l, r.addendaIndicatorOf(l));
  r.m << "Zero-dollar remittance entries must carry an addenda record.";
}

// param is the line of the batch's header. ach::traceOdfi is qualified because this function's own
// name hides it inside its body.
void traceOdfi(Render &r) {
  r.mark(LI::ENTRY_DETAIL, ed::traceNumber);
  r.m << "Trace Number should start with the Originating DFI ID "
      << r.recAt(r.param(), LI::BATCH_HEADER).raw(bh::originatingDfi) << " (found "
      << r.rec(LI::ENTRY_DETAIL).raw(ach::traceOdfi()) << ").";
}

// param is the expected sequence number, left-padded with zeros to four digits; for example, 3
// becomes "0003".
void addendaSequence(Render &r) {
  r.mark(LI::ADDENDA_05, a05::addendaSequenceNumber);
  std::u16string seq;
  appendInt(seq, r.param());
  while (seq.size() < 4)
    seq.insert(seq.begin(), u'0');
  r.m << "Addenda Sequence Number should be " << seq << " (found \""
      << r.rec(LI::ADDENDA_05).raw(a05::addendaSequenceNumber) << "\").";
}

// param is the line of the entry the addenda belongs to; the expected value is that entry's trace
// sequence field, as written.
void addendaEntrySeq(Render &r) {
  r.mark(LI::ADDENDA_05, a05::entryDetailSequenceNumber);
  r.m << "Entry Detail Sequence Number should be "
      << r.recAt(r.param(), LI::ENTRY_DETAIL).raw(traceSequence())
      << " (last 7 digits of the entry's trace number), found \""
      << r.rec(LI::ADDENDA_05).raw(a05::entryDetailSequenceNumber) << "\".";
}

// param packs both a layout and a field index, which paramLayout and paramFieldIndex take apart;
// the message names the field by its label.
void lowercase(Render &r) {
  r.field = fieldOf(paramLayout(r.param()), paramFieldIndex(r.param()));
  r.m << r.field->label << " contains lowercase letters; some banks only accept uppercase.";
}

// These shorthands keep the MESSAGES rows short; each pairs a layout with a field index.
constexpr FieldAt FH(int i) {
  return {LI::FILE_HEADER, i};
}
constexpr FieldAt BH(int i) {
  return {LI::BATCH_HEADER, i};
}
constexpr FieldAt ED(int i) {
  return {LI::ENTRY_DETAIL, i};
}
constexpr FieldAt CTX(int i) {
  return {LI::ENTRY_DETAIL_CTX, i};
}
constexpr FieldAt BC(int i) {
  return {LI::BATCH_CONTROL, i};
}
constexpr FieldAt FC(int i) {
  return {LI::FILE_CONTROL, i};
}

// clang-format off
constexpr MessageRow MESSAGES[] = {
  {K::BOM, "File starts with a Unicode byte-order mark (BOM). Many banks reject this; save the file as plain ASCII."},
  {K::NO_LINE_BREAKS, "File has no line breaks; records were split every 94 characters."},
  {K::EMPTY, "The file is empty."},
  computedBy(K::LINE_LENGTH, lineLength),
  computedBy(K::BAD_CHAR, badChar),
  {K::NO_FILE_HEADER_FIRST, "The first record must be a File Header (record type 1)."},
  {K::NO_FILE_HEADER_NONE, "No File Header (record type 1) found."},
  {K::DUP_FILE_HEADER, "Duplicate File Header record."},
  {K::MISSING_BATCH_CONTROL_NEXT, "Batch starting on line {param} has no Batch Control record before the next Batch Header."},
  {K::MISSING_BATCH_CONTROL_PLAIN, "Batch starting on line {param} has no Batch Control record."},
  {K::ENTRY_OUTSIDE_BATCH, "Entry Detail record is not inside a batch."},
  {K::ADDENDA_ORPHAN, "Addenda record does not follow an Entry Detail record."},
  {K::CONTROL_OUTSIDE_BATCH, "Batch Control record without a matching Batch Header."},
  {K::PADDING_BEFORE_CONTROL, "Padding line (all 9s) appears before the File Control record."},
  {K::AFTER_FILE_CONTROL, "Unexpected record after the File Control record (only 9-filled padding lines may follow)."},
  computedBy(K::UNKNOWN_RECORD, unknownRecord),
  computedBy(K::ADDENDA_MISSING, addendaMissing),
  {K::NO_FILE_CONTROL, "No File Control (record type 9) found."},
  {K::BATCH_ORDER, "Batch number {trimmed} is not greater than the previous batch number; batch numbers should ascend.", BH(bh::batchNumber)},
  computedBy(K::POSSIBLE_DUPLICATE, possibleDuplicate),
  {K::CTX_ADDENDA_COUNT_CLOSE, "CTX entry declares {number} addenda records but has {param}.", CTX(ctx::numberOfAddenda)},
  {K::CTX_ADDENDA_COUNT_MORE, "CTX entry declares {other.number} addenda but more follow.", {}, CTX(ctx::numberOfAddenda)},
  {K::EMPTY_BATCH, "Batch contains no entries."},
  {K::BC_SERVICE_CLASS, "Batch Control service class {trimmed} does not match the Batch Header ({other.trimmed}).", BC(bc::serviceClassCode), BH(bh::serviceClassCode)},
  {K::BC_COUNT, "Entry/Addenda Count is {number} but the records add up to {computed}.", BC(bc::entryAddendaCount)},
  {K::BC_COUNT_FORMAT, "Entry/Addenda Count \"{raw}\" must be numeric and zero-padded.", BC(bc::entryAddendaCount)},
  {K::BC_HASH, "Entry Hash is {number} but the records add up to {computed}.", BC(bc::entryHash)},
  {K::BC_HASH_FORMAT, "Entry Hash \"{raw}\" must be numeric and zero-padded.", BC(bc::entryHash)},
  {K::BC_DEBIT, "Total Debit is {money} but the records add up to {computed.money}.", BC(bc::totalDebit)},
  {K::BC_DEBIT_FORMAT, "Total Debit \"{raw}\" must be numeric and zero-padded.", BC(bc::totalDebit)},
  {K::BC_CREDIT, "Total Credit is {money} but the records add up to {computed.money}.", BC(bc::totalCredit)},
  {K::BC_CREDIT_FORMAT, "Total Credit \"{raw}\" must be numeric and zero-padded.", BC(bc::totalCredit)},
  {K::BC_COMPANY_ID, "Batch Control Company Identification \"{trimmed}\" does not match the Batch Header (\"{other.trimmed}\").", BC(bc::companyIdentification), BH(bh::companyIdentification)},
  {K::BC_ODFI, "Batch Control Originating DFI does not match the Batch Header.", BC(bc::originatingDfi)},
  {K::BC_BATCH_NUMBER, "Batch Control batch number {raw} does not match the Batch Header ({other.raw}).", BC(bc::batchNumber), BH(bh::batchNumber)},
  {K::FC_BATCH_COUNT, "Batch Count is {number} but the records add up to {computed}.", FC(fc::batchCount)},
  {K::FC_BATCH_COUNT_FORMAT, "Batch Count \"{raw}\" must be numeric and zero-padded.", FC(fc::batchCount)},
  {K::FC_BLOCK_COUNT, "Block Count is {number} but the records add up to {computed}.", FC(fc::blockCount)},
  {K::FC_BLOCK_COUNT_FORMAT, "Block Count \"{raw}\" must be numeric and zero-padded.", FC(fc::blockCount)},
  {K::FC_COUNT, "Entry/Addenda Count is {number} but the records add up to {computed}.", FC(fc::entryAddendaCount)},
  {K::FC_COUNT_FORMAT, "Entry/Addenda Count \"{raw}\" must be numeric and zero-padded.", FC(fc::entryAddendaCount)},
  {K::FC_HASH, "Entry Hash is {number} but the records add up to {computed}.", FC(fc::entryHash)},
  {K::FC_HASH_FORMAT, "Entry Hash \"{raw}\" must be numeric and zero-padded.", FC(fc::entryHash)},
  {K::FC_DEBIT, "Total Debit is {money} but the records add up to {computed.money}.", FC(fc::totalDebit)},
  {K::FC_DEBIT_FORMAT, "Total Debit \"{raw}\" must be numeric and zero-padded.", FC(fc::totalDebit)},
  {K::FC_CREDIT, "Total Credit is {money} but the records add up to {computed.money}.", FC(fc::totalCredit)},
  {K::FC_CREDIT_FORMAT, "Total Credit \"{raw}\" must be numeric and zero-padded.", FC(fc::totalCredit)},
  {K::FC_RESERVED, "Reserved area of the File Control record should be blank.", FC(fc::reserved)},
  computedBy(K::NOT_BLOCKED, notBlocked),
  {K::EXTRA_PADDING, "File contains a full block or more of unnecessary padding lines."},

  // File Header rules.
  {K::PRIORITY_CODE, "Priority Code is \"{raw}\"; it is normally \"01\".", FH(fh::priorityCode)},
  {K::IMMEDIATE_DESTINATION, "Immediate Destination \"{raw}\" must be a 9-digit routing number (usually preceded by a space).", FH(fh::immediateDestination)},
  {K::IMMEDIATE_DESTINATION_CHECK, "Immediate Destination {trimmed} fails the ABA routing check digit. Confirm it with your bank.", FH(fh::immediateDestination)},
  {K::IMMEDIATE_DESTINATION_PAD, "Immediate Destination is normally a space followed by the 9-digit routing number.", FH(fh::immediateDestination)},
  {K::IMMEDIATE_ORIGIN, "Immediate Origin is blank.", FH(fh::immediateOrigin)},
  {K::FILE_DATE, "File Creation Date \"{raw}\" is not a valid YYMMDD date.", FH(fh::fileCreationDate)},
  {K::FILE_TIME, "File Creation Time \"{raw}\" is not a valid HHMM time.", FH(fh::fileCreationTime)},
  {K::FILE_ID_MODIFIER, "File ID Modifier \"{raw}\" must be an uppercase letter A\u2013Z or digit 0\u20139.", FH(fh::fileIdModifier)},
  {K::RECORD_SIZE, "Record Size must be \"094\" (found \"{raw}\").", FH(fh::recordSize)},
  {K::BLOCKING_FACTOR, "Blocking Factor must be \"10\" (found \"{raw}\").", FH(fh::blockingFactor)},
  {K::FORMAT_CODE, "Format Code must be \"1\" (found \"{raw}\").", FH(fh::formatCode)},

  // Batch Header rules.
  {K::SERVICE_CLASS, "Service Class Code \"{raw}\" is invalid (expected 200, 220, 225 or 280).", BH(bh::serviceClassCode)},
  {K::COMPANY_NAME, "Company Name is blank.", BH(bh::companyName)},
  {K::COMPANY_ID, "Company Identification is blank.", BH(bh::companyIdentification)},
  {K::SEC_CODE, "Standard Entry Class code \"{raw}\" is not recognised.", BH(bh::secCode)},
  {K::IAT_LIMITED, "IAT (international) batches use different record layouts; only structural checks and control totals are validated for this batch.", BH(bh::secCode)},
  {K::ENTRY_DESCRIPTION, "Company Entry Description is blank (e.g. PAYROLL, VENDOR PMT).", BH(bh::companyEntryDescription)},
  {K::EFFECTIVE_DATE, "Effective Entry Date \"{raw}\" is not a valid YYMMDD date.", BH(bh::effectiveEntryDate)},
  computedBy(K::EFFECTIVE_WEEKEND, effectiveDate),
  computedBy(K::EFFECTIVE_PAST, effectiveDate),
  computedBy(K::EFFECTIVE_BEFORE_TODAY, effectiveDate),
  {K::SETTLEMENT_DATE_SET, "Settlement Date is filled in. It is normally left blank for the ACH operator to insert.", BH(bh::settlementDate)},
  {K::ORIGINATOR_STATUS, "Originator Status Code \"{raw}\" must be 0, 1 or 2.", BH(bh::originatorStatusCode)},
  {K::ODFI_ID, "Originating DFI Identification \"{raw}\" must be 8 digits.", BH(bh::originatingDfi)},
  {K::BATCH_NUMBER, "Batch Number \"{raw}\" must be 7 digits.", BH(bh::batchNumber)},

  // Entry Detail rules.
  {K::TRANSACTION_CODE, "Transaction Code \"{raw}\" is not valid.", ED(ed::transactionCode)},
  {K::DEBIT_IN_CREDIT_BATCH, "Debit entry (code {trimmed}) in a credits-only batch (service class 220).", ED(ed::transactionCode)},
  {K::CREDIT_IN_DEBIT_BATCH, "Credit entry (code {trimmed}) in a debits-only batch (service class 225).", ED(ed::transactionCode)},
  {K::CREDIT_NOT_ALLOWED, "{other.trimmed} entries must be debits, but transaction code {trimmed} is a credit.", ED(ed::transactionCode), BH(bh::secCode)},
  {K::RETURN_CODE, "Transaction code {trimmed} is a return/NOC code, which is normally created by a receiving bank, not an originator.", ED(ed::transactionCode)},
  computedBy(K::RDFI_ID, rdfiId),
  computedBy(K::ROUTING_CHECK_DIGIT, routingCheckDigit),
  {K::ACCOUNT_BLANK, "DFI Account Number is blank.", ED(ed::dfiAccountNumber)},
  {K::ACCOUNT_CHARS, "Account number contains unusual characters.", ED(ed::dfiAccountNumber)},
  {K::ACCOUNT_ALIGN, "Account number should be left-justified.", ED(ed::dfiAccountNumber)},
  {K::AMOUNT_FORMAT, "Amount \"{raw}\" must be 10 digits (cents, zero-padded, no decimal point).", ED(ed::amount)},
  computedBy(K::PRENOTE_AMOUNT, prenoteAmount),
  {K::ZERO_AMOUNT, "Live entry has a $0.00 amount.", ED(ed::amount)},
  {K::RECEIVER_NAME, "Receiver name is blank.", ED(ed::receiverName)},
  {K::RECEIVER_NAME_CTX, "Receiver name is blank.", CTX(ctx::receiverName)},
  computedBy(K::ADDENDA_INDICATOR, addendaIndicator),
  computedBy(K::ZERO_NEEDS_ADDENDA, zeroNeedsAddenda),
  {K::TRACE_FORMAT, "Trace Number \"{raw}\" must be 15 digits.", ED(ed::traceNumber)},
  computedBy(K::TRACE_ODFI, traceOdfi),
  {K::TRACE_ORDER, "Trace numbers must be in ascending order within a batch.", ED(ed::traceNumber)},
  {K::TRACE_DUPLICATE, "Duplicate trace number {raw} (also on line {param}).", ED(ed::traceNumber)},

  // Addenda rules.
  {K::UNEXPECTED_ADDENDA, "Addenda record follows an entry whose Addenda Record Indicator is 0."},
  {K::TOO_MANY_ADDENDA, "{other.trimmed} entries may carry only one addenda record.", {}, BH(bh::secCode)},
  computedBy(K::ADDENDA_SEQUENCE, addendaSequence),
  computedBy(K::ADDENDA_ENTRY_SEQ, addendaEntrySeq),
  {K::ADDENDA_TYPE_SEC, "Addenda type {trimmed} is only used with IAT entries.", {LI::ADDENDA_GENERIC, agen::addendaTypeCode}, {}, false},
  {K::ADDENDA_TYPE, "Addenda Type Code \"{raw}\" is not recognised.", {LI::ADDENDA_GENERIC, agen::addendaTypeCode}},
  computedBy(K::LOWERCASE, lowercase),
};
// clang-format on

// What a placeholder reads and how it writes it.
enum class Source : uint8_t { Own, Other, Param, Computed, Unknown };
// Number and Money parse the trimmed field as an integer; Raw keeps padding, while Trimmed strips
// it.
enum class Form : uint8_t { Raw, Trimmed, Number, Money };
struct Placeholder {
  std::string_view name;
  Source source;
  Form form;
};
// Names are matched exactly, without the braces; a name missing here makes the build fail through
// messagesAreWhole.
constexpr Placeholder PLACEHOLDERS[] = {
    {"raw", Source::Own, Form::Raw},
    {"trimmed", Source::Own, Form::Trimmed},
    {"number", Source::Own, Form::Number},
    {"money", Source::Own, Form::Money},
    {"other.raw", Source::Other, Form::Raw},
    {"other.trimmed", Source::Other, Form::Trimmed},
    {"other.number", Source::Other, Form::Number},
    {"param", Source::Param, Form::Number},
    {"computed", Source::Computed, Form::Number},
    {"computed.money", Source::Computed, Form::Money},
};
// Usable at compile time by the static check. An unknown name comes back with Source::Unknown,
// which the check rejects and which fill skips.
constexpr Placeholder placeholder(std::string_view name) {
  for (const Placeholder &p : PLACEHOLDERS)
    if (p.name == name)
      return p;
  return {name, Source::Unknown, Form::Raw};
}

// Every kind has its row, in order; each row has a template or a function; every placeholder is
// known, and the field it reads is given.
constexpr bool messagesAreWhole() {
  // MESSAGES is indexed by the kind's value, so it must have exactly one row per kind.
  if (std::size(MESSAGES) != static_cast<size_t>(ISSUE_KIND_COUNT))
    return false;
  for (size_t k = 0; k < std::size(MESSAGES); ++k) {
    const MessageRow &row = MESSAGES[k];
    // A row in the wrong place, or one with both or neither of template and function, fails. For
    // example, a row with text and a compute function gives false == false and is rejected.
    if (static_cast<size_t>(row.kind) != k || row.text.empty() == !row.compute)
      return false;
    // Walks each '{' in the template; a '{' with no closing '}' fails, which lets fill rely on
    // finding the close brace.
    for (size_t open = row.text.find('{'); open != std::string_view::npos;
         open = row.text.find('{', open + 1)) {
      const size_t close = row.text.find('}', open);
      if (close == std::string_view::npos)
        return false;
      const Placeholder p = placeholder(row.text.substr(open + 1, close - open - 1));
      // An own placeholder needs the row's own field, and an other placeholder needs its other
      // field; otherwise rendering would read index -1.
      if (p.source == Source::Unknown || (p.source == Source::Own && row.own.index < 0) ||
          (p.source == Source::Other && row.other.index < 0))
        return false;
    }
  }
  return true;
}
// A malformed MESSAGES table stops the build instead of producing a wrong message at run time.
static_assert(messagesAreWhole(), "MESSAGES needs one sound row per issue kind, in order");

// Renders a field's text in the form the placeholder asks for.
void appendValue(Render &r, Form form, std::u16string_view raw) {
  switch (form) {
  case Form::Raw:
    r.m << raw;
    return;
  case Form::Trimmed:
    r.m << trim(raw);
    return;
  case Form::Number:
  case Form::Money:
    // The checker raises these only for numeric fields; anything else is shown as it stands.
    if (auto v = toInt(trim(raw)))
      form == Form::Money ? r.m << formatMoney(static_cast<double>(*v)) : r.m << *v;
    else
      r.m << trim(raw);
    return;
  }
}

// Used for param and computed totals, which are already numbers, so Raw and Trimmed print them as
// plain integers.
void appendNumber(Render &r, Form form, int64_t v) {
  if (form == Form::Money)
    r.m << formatMoney(static_cast<double>(v));
  else
    r.m << v;
}

void fill(Render &r, const MessageRow &row) {
  std::string_view text = row.text;
  for (;;) {
    const size_t open = text.find('{');
    r.m << text.substr(0, open);
    if (open == std::string_view::npos)
      break;
    const size_t close = text.find('}', open);
    const Placeholder p = placeholder(text.substr(open + 1, close - open - 1));
    switch (p.source) {
    case Source::Own:
      appendValue(r, p.form, r.rec(row.own.layout).raw(row.own.index));
      break;
    case Source::Other:
      appendValue(r, p.form, r.recAt(r.param(), row.other.layout).raw(row.other.index));
      break;
    case Source::Param:
      appendNumber(r, p.form, r.param());
      break;
    case Source::Computed:
      // param indexes the analysis's table of computed totals rather than being the value itself.
      appendNumber(r, p.form, r.a.wideParams[r.param()]);
      break;
    case Source::Unknown:
      break;
    }
    text.remove_prefix(close + 1);
  }
  // The own field becomes the finding's location unless the row is marked as not located, as
  // ADDENDA_TYPE_SEC is.
  if (row.own.index >= 0 && row.located)
    r.mark(row.own.layout, row.own.index);
}
} // namespace

// Values outside the three enumerators fall back to "error".
std::string_view severityName(Severity s) {
  switch (s) {
  case Severity::Error:
    return "error";
  case Severity::Warning:
    return "warning";
  case Severity::Info:
    return "info";
  }
  return "error";
}

// Indexes KIND_INFO by the kind's value without a bounds check.
const IssueKindInfo &kindInfo(IssueKind k) {
  return KIND_INFO[static_cast<size_t>(k)];
}

// Computed once on the first call; the span views a static vector, so it stays valid for the rest
// of the program.
std::span<const IssueKindInfo> issueCodes() {
  static const std::vector<IssueKindInfo> codes = distinctCodes();
  return codes;
}

// Builds the public Issue from the stored one, rendering the message on demand. A line of 0 means
// the issue has no line, and columns are set only when there is both a field and a line. For
// example, EMPTY has neither line nor columns.
Issue AchAnalysis::issue(size_t k) const {
  const StoredIssue &si = issues[k];
  const IssueKindInfo &info = kindInfo(si.kind);
  Issue out{info.severity, info.code, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  if (si.line != 0)
    out.line = si.line;
  // A fresh Render per call, with an empty message and no field.
  Render r{*this, si, {}, std::nullopt};
  const MessageRow &row = MESSAGES[static_cast<size_t>(si.kind)];
  if (row.compute)
    row.compute(r);
  else
    fill(r, row);
  out.message = std::move(r.m.s);
  if (r.field && out.line) {
    out.start = r.field->start;
    out.end = r.field->end;
    out.field = r.field->label;
  }
  return out;
}

// Renders every stored issue in stored order; each message is built anew on every call.
std::vector<Issue> AchAnalysis::allIssues() const {
  std::vector<Issue> out;
  out.reserve(issues.size());
  for (size_t k = 0; k < issues.size(); ++k)
    out.push_back(issue(k));
  return out;
}

} // namespace ach
