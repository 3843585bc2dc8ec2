// Issue codes and their messages. A stored issue keeps its kind, line and one parameter; the
// message is rendered here from the analysed text when someone asks for it.
#include "ach/analysis.hpp"
#include <algorithm>
#include <unordered_map>

namespace ach {

namespace {
constexpr IssueKindInfo KIND_INFO[] = {
#define ACH_KIND_INFO(kind, code, sev) {#code, Severity::sev},
    ACH_ISSUE_KINDS(ACH_KIND_INFO)
#undef ACH_KIND_INFO
};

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
  Msg &operator<<(int64_t v) {
    appendInt(s, v);
    return *this;
  }
};

struct FieldRef {
  int start, end;
  std::string_view label;
};
FieldRef fieldOf(LayoutId l, int idx) {
  const FieldDef &f = layout(l).fields[static_cast<size_t>(idx)];
  return {f.start, f.end, f.label};
}
} // namespace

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

const IssueKindInfo &kindInfo(IssueKind k) {
  return KIND_INFO[static_cast<size_t>(k)];
}

std::span<const IssueKindInfo> issueCodes() {
  static const std::vector<IssueKindInfo> codes = distinctCodes();
  return codes;
}

Issue AchAnalysis::issue(size_t k) const {
  const StoredIssue &si = issues[k];
  const IssueKindInfo &info = kindInfo(si.kind);
  Issue out{info.severity, info.code, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  if (si.line != 0)
    out.line = si.line;
  const uint32_t L = si.line;
  const uint32_t P = si.param;
  Msg m;
  std::optional<FieldRef> f;

  auto rec = [&](LayoutId l) { return record(L, layout(l)); };
  auto recAt = [&](uint32_t line, LayoutId l) { return record(line, layout(l)); };
  auto money = [](int64_t v) { return formatMoney(static_cast<double>(v)); };
  auto entryLayoutAt = [&](uint32_t line) {
    // The entry on this line belongs to the last batch opened before it.
    auto b = batchOpenedBefore(line);
    return b && batchIsCtx(*b) ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL;
  };
  // "<label> is <value> but the records add up to <computed>." or the format message.
  auto total = [&](LayoutId l, int idx, std::string_view label, bool isMoney, bool mismatch) {
    Record r = rec(l);
    f = fieldOf(l, idx);
    std::u16string_view raw = r.raw(idx);
    if (!mismatch) {
      m << label << " \"" << raw << "\" must be numeric and zero-padded.";
      return;
    }
    int64_t value = *toInt(raw);
    int64_t computed = wideParams[P];
    m << label << " is ";
    if (isMoney)
      m << money(value) << " but the records add up to " << money(computed) << ".";
    else
      m << value << " but the records add up to " << computed << ".";
  };

  using K = IssueKind;
  using LI = LayoutId;
  switch (si.kind) {
  case K::BOM:
    m << "File starts with a Unicode byte-order mark (BOM). Many banks reject this; save the file "
         "as plain ASCII.";
    break;
  case K::NO_LINE_BREAKS:
    m << "File has no line breaks; records were split every 94 characters.";
    break;
  case K::EMPTY:
    m << "The file is empty.";
    break;
  case K::LINE_LENGTH: {
    auto n = static_cast<int64_t>(line(L).size());
    m << "Record is " << n << " characters long; every record must be exactly 94.";
    if (n >= 1 && n <= 93)
      m << " Trailing spaces may have been stripped by a text editor or spreadsheet.";
    break;
  }
  case K::BAD_CHAR: {
    char16_t c = line(L)[P - 1];
    m << "Invalid character (code " << static_cast<int64_t>(c) << (c == 9 ? ", tab" : "")
      << ") at position " << static_cast<int64_t>(P) << ". Only printable ASCII is allowed.";
    break;
  }
  case K::NO_FILE_HEADER_FIRST:
    m << "The first record must be a File Header (record type 1).";
    break;
  case K::NO_FILE_HEADER_NONE:
    m << "No File Header (record type 1) found.";
    break;
  case K::DUP_FILE_HEADER:
    m << "Duplicate File Header record.";
    break;
  case K::MISSING_BATCH_CONTROL_NEXT:
    m << "Batch starting on line " << static_cast<int64_t>(P)
      << " has no Batch Control record before the next Batch Header.";
    break;
  case K::MISSING_BATCH_CONTROL_PLAIN:
    m << "Batch starting on line " << static_cast<int64_t>(P) << " has no Batch Control record.";
    break;
  case K::ENTRY_OUTSIDE_BATCH:
    m << "Entry Detail record is not inside a batch.";
    break;
  case K::ADDENDA_ORPHAN:
    m << "Addenda record does not follow an Entry Detail record.";
    break;
  case K::CONTROL_OUTSIDE_BATCH:
    m << "Batch Control record without a matching Batch Header.";
    break;
  case K::PADDING_BEFORE_CONTROL:
    m << "Padding line (all 9s) appears before the File Control record.";
    break;
  case K::AFTER_FILE_CONTROL:
    m << "Unexpected record after the File Control record (only 9-filled padding lines may "
         "follow).";
    break;
  case K::UNKNOWN_RECORD: {
    char16_t c = static_cast<char16_t>(P);
    m << "Unknown record type \"" << std::u16string_view(&c, 1)
      << "\". Records must start with 1, 5, 6, 7, 8 or 9.";
    break;
  }
  case K::ADDENDA_MISSING:
    f = fieldOf(entryLayoutAt(L), entryLayoutAt(L) == LI::ENTRY_DETAIL_CTX ? ctx::addendaIndicator
                                                                           : ed::addendaIndicator);
    m << "Addenda Record Indicator is 1 but no addenda record follows this entry.";
    break;
  case K::NO_FILE_CONTROL:
    m << "No File Control (record type 9) found.";
    break;
  case K::BATCH_ORDER:
    f = fieldOf(LI::BATCH_HEADER, bh::batchNumber);
    m << "Batch number " << rec(LI::BATCH_HEADER).trimmed(bh::batchNumber)
      << " is not greater than the previous batch number; batch numbers should ascend.";
    break;
  case K::POSSIBLE_DUPLICATE: {
    m << "Possible duplicate payment: same routing, account, amount and transaction code on lines ";
    uint32_t n = dupLines[P];
    for (uint32_t i = 0; i < n; ++i) {
      if (i)
        m << ", ";
      m << static_cast<int64_t>(dupLines[P + 1 + i]);
    }
    m << ".";
    break;
  }
  case K::CTX_ADDENDA_COUNT_CLOSE: {
    f = fieldOf(LI::ENTRY_DETAIL_CTX, ctx::numberOfAddenda);
    m << "CTX entry declares " << *toInt(rec(LI::ENTRY_DETAIL_CTX).trimmed(ctx::numberOfAddenda))
      << " addenda records but has " << static_cast<int64_t>(P) << ".";
    break;
  }
  case K::CTX_ADDENDA_COUNT_MORE:
    m << "CTX entry declares "
      << *toInt(recAt(P, LI::ENTRY_DETAIL_CTX).trimmed(ctx::numberOfAddenda))
      << " addenda but more follow.";
    break;
  case K::EMPTY_BATCH:
    m << "Batch contains no entries.";
    break;
  case K::BC_SERVICE_CLASS:
    f = fieldOf(LI::BATCH_CONTROL, bc::serviceClassCode);
    m << "Batch Control service class " << rec(LI::BATCH_CONTROL).trimmed(bc::serviceClassCode)
      << " does not match the Batch Header ("
      << recAt(P, LI::BATCH_HEADER).trimmed(bh::serviceClassCode) << ").";
    break;
  case K::BC_COUNT:
    total(LI::BATCH_CONTROL, bc::entryAddendaCount, "Entry/Addenda Count", false, true);
    break;
  case K::BC_COUNT_FORMAT:
    total(LI::BATCH_CONTROL, bc::entryAddendaCount, "Entry/Addenda Count", false, false);
    break;
  case K::BC_HASH:
    total(LI::BATCH_CONTROL, bc::entryHash, "Entry Hash", false, true);
    break;
  case K::BC_HASH_FORMAT:
    total(LI::BATCH_CONTROL, bc::entryHash, "Entry Hash", false, false);
    break;
  case K::BC_DEBIT:
    total(LI::BATCH_CONTROL, bc::totalDebit, "Total Debit", true, true);
    break;
  case K::BC_DEBIT_FORMAT:
    total(LI::BATCH_CONTROL, bc::totalDebit, "Total Debit", true, false);
    break;
  case K::BC_CREDIT:
    total(LI::BATCH_CONTROL, bc::totalCredit, "Total Credit", true, true);
    break;
  case K::BC_CREDIT_FORMAT:
    total(LI::BATCH_CONTROL, bc::totalCredit, "Total Credit", true, false);
    break;
  case K::BC_COMPANY_ID:
    f = fieldOf(LI::BATCH_CONTROL, bc::companyIdentification);
    m << "Batch Control Company Identification \""
      << rec(LI::BATCH_CONTROL).trimmed(bc::companyIdentification)
      << "\" does not match the Batch Header (\""
      << recAt(P, LI::BATCH_HEADER).trimmed(bh::companyIdentification) << "\").";
    break;
  case K::BC_ODFI:
    f = fieldOf(LI::BATCH_CONTROL, bc::originatingDfi);
    m << "Batch Control Originating DFI does not match the Batch Header.";
    break;
  case K::BC_BATCH_NUMBER:
    f = fieldOf(LI::BATCH_CONTROL, bc::batchNumber);
    m << "Batch Control batch number " << rec(LI::BATCH_CONTROL).raw(bc::batchNumber)
      << " does not match the Batch Header (" << recAt(P, LI::BATCH_HEADER).raw(bh::batchNumber)
      << ").";
    break;
  case K::FC_BATCH_COUNT:
    total(LI::FILE_CONTROL, fc::batchCount, "Batch Count", false, true);
    break;
  case K::FC_BATCH_COUNT_FORMAT:
    total(LI::FILE_CONTROL, fc::batchCount, "Batch Count", false, false);
    break;
  case K::FC_BLOCK_COUNT:
    total(LI::FILE_CONTROL, fc::blockCount, "Block Count", false, true);
    break;
  case K::FC_BLOCK_COUNT_FORMAT:
    total(LI::FILE_CONTROL, fc::blockCount, "Block Count", false, false);
    break;
  case K::FC_COUNT:
    total(LI::FILE_CONTROL, fc::entryAddendaCount, "Entry/Addenda Count", false, true);
    break;
  case K::FC_COUNT_FORMAT:
    total(LI::FILE_CONTROL, fc::entryAddendaCount, "Entry/Addenda Count", false, false);
    break;
  case K::FC_HASH:
    total(LI::FILE_CONTROL, fc::entryHash, "Entry Hash", false, true);
    break;
  case K::FC_HASH_FORMAT:
    total(LI::FILE_CONTROL, fc::entryHash, "Entry Hash", false, false);
    break;
  case K::FC_DEBIT:
    total(LI::FILE_CONTROL, fc::totalDebit, "Total Debit", true, true);
    break;
  case K::FC_DEBIT_FORMAT:
    total(LI::FILE_CONTROL, fc::totalDebit, "Total Debit", true, false);
    break;
  case K::FC_CREDIT:
    total(LI::FILE_CONTROL, fc::totalCredit, "Total Credit", true, true);
    break;
  case K::FC_CREDIT_FORMAT:
    total(LI::FILE_CONTROL, fc::totalCredit, "Total Credit", true, false);
    break;
  case K::FC_RESERVED:
    f = fieldOf(LI::FILE_CONTROL, fc::reserved);
    m << "Reserved area of the File Control record should be blank.";
    break;
  case K::NOT_BLOCKED:
    m << "File has " << static_cast<int64_t>(lineCount())
      << " records, which is not a multiple of 10. Many banks require padding with lines of 94 "
         "nines.";
    break;
  case K::EXTRA_PADDING:
    m << "File contains a full block or more of unnecessary padding lines.";
    break;

  // File Header rules.
  case K::PRIORITY_CODE:
    f = fieldOf(LI::FILE_HEADER, fh::priorityCode);
    m << "Priority Code is \"" << rec(LI::FILE_HEADER).raw(fh::priorityCode)
      << "\"; it is normally \"01\".";
    break;
  case K::IMMEDIATE_DESTINATION:
    f = fieldOf(LI::FILE_HEADER, fh::immediateDestination);
    m << "Immediate Destination \"" << rec(LI::FILE_HEADER).raw(fh::immediateDestination)
      << "\" must be a 9-digit routing number (usually preceded by a space).";
    break;
  case K::IMMEDIATE_DESTINATION_CHECK:
    f = fieldOf(LI::FILE_HEADER, fh::immediateDestination);
    m << "Immediate Destination " << rec(LI::FILE_HEADER).trimmed(fh::immediateDestination)
      << " fails the ABA routing check digit. Confirm it with your bank.";
    break;
  case K::IMMEDIATE_DESTINATION_PAD:
    f = fieldOf(LI::FILE_HEADER, fh::immediateDestination);
    m << "Immediate Destination is normally a space followed by the 9-digit routing number.";
    break;
  case K::IMMEDIATE_ORIGIN:
    f = fieldOf(LI::FILE_HEADER, fh::immediateOrigin);
    m << "Immediate Origin is blank.";
    break;
  case K::FILE_DATE:
    f = fieldOf(LI::FILE_HEADER, fh::fileCreationDate);
    m << "File Creation Date \"" << rec(LI::FILE_HEADER).raw(fh::fileCreationDate)
      << "\" is not a valid YYMMDD date.";
    break;
  case K::FILE_TIME:
    f = fieldOf(LI::FILE_HEADER, fh::fileCreationTime);
    m << "File Creation Time \"" << rec(LI::FILE_HEADER).raw(fh::fileCreationTime)
      << "\" is not a valid HHMM time.";
    break;
  case K::FILE_ID_MODIFIER:
    f = fieldOf(LI::FILE_HEADER, fh::fileIdModifier);
    m << "File ID Modifier \"" << rec(LI::FILE_HEADER).raw(fh::fileIdModifier)
      << "\" must be an uppercase letter A\u2013Z or digit 0\u20139.";
    break;
  case K::RECORD_SIZE:
    f = fieldOf(LI::FILE_HEADER, fh::recordSize);
    m << "Record Size must be \"094\" (found \"" << rec(LI::FILE_HEADER).raw(fh::recordSize)
      << "\").";
    break;
  case K::BLOCKING_FACTOR:
    f = fieldOf(LI::FILE_HEADER, fh::blockingFactor);
    m << "Blocking Factor must be \"10\" (found \"" << rec(LI::FILE_HEADER).raw(fh::blockingFactor)
      << "\").";
    break;
  case K::FORMAT_CODE:
    f = fieldOf(LI::FILE_HEADER, fh::formatCode);
    m << "Format Code must be \"1\" (found \"" << rec(LI::FILE_HEADER).raw(fh::formatCode)
      << "\").";
    break;

  // Batch Header rules.
  case K::SERVICE_CLASS:
    f = fieldOf(LI::BATCH_HEADER, bh::serviceClassCode);
    m << "Service Class Code \"" << rec(LI::BATCH_HEADER).raw(bh::serviceClassCode)
      << "\" is invalid (expected 200, 220, 225 or 280).";
    break;
  case K::COMPANY_NAME:
    f = fieldOf(LI::BATCH_HEADER, bh::companyName);
    m << "Company Name is blank.";
    break;
  case K::COMPANY_ID:
    f = fieldOf(LI::BATCH_HEADER, bh::companyIdentification);
    m << "Company Identification is blank.";
    break;
  case K::SEC_CODE:
    f = fieldOf(LI::BATCH_HEADER, bh::secCode);
    m << "Standard Entry Class code \"" << rec(LI::BATCH_HEADER).raw(bh::secCode)
      << "\" is not recognised.";
    break;
  case K::IAT_LIMITED:
    f = fieldOf(LI::BATCH_HEADER, bh::secCode);
    m << "IAT (international) batches use different record layouts; only structural checks and "
         "control totals are validated for this batch.";
    break;
  case K::ENTRY_DESCRIPTION:
    f = fieldOf(LI::BATCH_HEADER, bh::companyEntryDescription);
    m << "Company Entry Description is blank (e.g. PAYROLL, VENDOR PMT).";
    break;
  case K::EFFECTIVE_DATE:
    f = fieldOf(LI::BATCH_HEADER, bh::effectiveEntryDate);
    m << "Effective Entry Date \"" << rec(LI::BATCH_HEADER).raw(bh::effectiveEntryDate)
      << "\" is not a valid YYMMDD date.";
    break;
  case K::EFFECTIVE_WEEKEND:
  case K::EFFECTIVE_PAST:
  case K::EFFECTIVE_BEFORE_TODAY: {
    f = fieldOf(LI::BATCH_HEADER, bh::effectiveEntryDate);
    std::u16string iso = isoDate(*parseYYMMDD(rec(LI::BATCH_HEADER).raw(bh::effectiveEntryDate)));
    m << "Effective Entry Date " << iso;
    if (si.kind == K::EFFECTIVE_WEEKEND)
      m << " falls on a weekend; it will settle on the next banking day.";
    else if (si.kind == K::EFFECTIVE_PAST)
      m << " is before the file creation date; the bank will treat it as stale-dated.";
    else
      m << " is in the past.";
    break;
  }
  case K::SETTLEMENT_DATE_SET:
    f = fieldOf(LI::BATCH_HEADER, bh::settlementDate);
    m << "Settlement Date is filled in. It is normally left blank for the ACH operator to insert.";
    break;
  case K::ORIGINATOR_STATUS:
    f = fieldOf(LI::BATCH_HEADER, bh::originatorStatusCode);
    m << "Originator Status Code \"" << rec(LI::BATCH_HEADER).raw(bh::originatorStatusCode)
      << "\" must be 0, 1 or 2.";
    break;
  case K::ODFI_ID:
    f = fieldOf(LI::BATCH_HEADER, bh::originatingDfi);
    m << "Originating DFI Identification \"" << rec(LI::BATCH_HEADER).raw(bh::originatingDfi)
      << "\" must be 8 digits.";
    break;
  case K::BATCH_NUMBER:
    f = fieldOf(LI::BATCH_HEADER, bh::batchNumber);
    m << "Batch Number \"" << rec(LI::BATCH_HEADER).raw(bh::batchNumber) << "\" must be 7 digits.";
    break;

  // Entry Detail rules.
  case K::TRANSACTION_CODE:
    f = fieldOf(LI::ENTRY_DETAIL, ed::transactionCode);
    m << "Transaction Code \"" << rec(LI::ENTRY_DETAIL).raw(ed::transactionCode)
      << "\" is not valid.";
    break;
  case K::DEBIT_IN_CREDIT_BATCH:
    f = fieldOf(LI::ENTRY_DETAIL, ed::transactionCode);
    m << "Debit entry (code " << rec(LI::ENTRY_DETAIL).trimmed(ed::transactionCode)
      << ") in a credits-only batch (service class 220).";
    break;
  case K::CREDIT_IN_DEBIT_BATCH:
    f = fieldOf(LI::ENTRY_DETAIL, ed::transactionCode);
    m << "Credit entry (code " << rec(LI::ENTRY_DETAIL).trimmed(ed::transactionCode)
      << ") in a debits-only batch (service class 225).";
    break;
  case K::CREDIT_NOT_ALLOWED:
    f = fieldOf(LI::ENTRY_DETAIL, ed::transactionCode);
    m << recAt(P, LI::BATCH_HEADER).trimmed(bh::secCode)
      << " entries must be debits, but transaction code "
      << rec(LI::ENTRY_DETAIL).trimmed(ed::transactionCode) << " is a credit.";
    break;
  case K::RETURN_CODE:
    f = fieldOf(LI::ENTRY_DETAIL, ed::transactionCode);
    m << "Transaction code " << rec(LI::ENTRY_DETAIL).trimmed(ed::transactionCode)
      << " is a return/NOC code, which is normally created by a receiving bank, not an "
         "originator.";
    break;
  case K::RDFI_ID: {
    Record r = rec(LI::ENTRY_DETAIL);
    f = FieldRef{4, 12, "Receiving DFI Identification"};
    m << "Receiving routing number \"" << r.raw(ed::rdfiId) << r.raw(ed::checkDigit)
      << "\" must be 9 digits.";
    break;
  }
  case K::ROUTING_CHECK_DIGIT: {
    Record r = rec(LI::ENTRY_DETAIL);
    f = FieldRef{4, 12, "Routing Number"};
    m << "Routing number " << r.raw(ed::rdfiId) << r.raw(ed::checkDigit)
      << " fails the ABA check digit (expected "
      << static_cast<int64_t>(abaCheckDigit(r.raw(ed::rdfiId)))
      << "). This entry will be rejected.";
    break;
  }
  case K::ACCOUNT_BLANK:
    f = fieldOf(LI::ENTRY_DETAIL, ed::dfiAccountNumber);
    m << "DFI Account Number is blank.";
    break;
  case K::ACCOUNT_CHARS:
    f = fieldOf(LI::ENTRY_DETAIL, ed::dfiAccountNumber);
    m << "Account number contains unusual characters.";
    break;
  case K::ACCOUNT_ALIGN:
    f = fieldOf(LI::ENTRY_DETAIL, ed::dfiAccountNumber);
    m << "Account number should be left-justified.";
    break;
  case K::AMOUNT_FORMAT:
    f = fieldOf(LI::ENTRY_DETAIL, ed::amount);
    m << "Amount \"" << rec(LI::ENTRY_DETAIL).raw(ed::amount)
      << "\" must be 10 digits (cents, zero-padded, no decimal point).";
    break;
  case K::PRENOTE_AMOUNT: {
    Record r = rec(LI::ENTRY_DETAIL);
    f = fieldOf(LI::ENTRY_DETAIL, ed::amount);
    const TransactionCodeInfo *tx = lookupTransactionCode(r.raw(ed::transactionCode));
    m << "Transaction code " << r.trimmed(ed::transactionCode) << " (" << (tx ? tx->label : "")
      << ") must have a zero amount.";
    break;
  }
  case K::ZERO_AMOUNT:
    f = fieldOf(LI::ENTRY_DETAIL, ed::amount);
    m << "Live entry has a $0.00 amount.";
    break;
  case K::RECEIVER_NAME:
    f = fieldOf(LI::ENTRY_DETAIL, ed::receiverName);
    m << "Receiver name is blank.";
    break;
  case K::RECEIVER_NAME_CTX:
    f = fieldOf(LI::ENTRY_DETAIL_CTX, ctx::receiverName);
    m << "Receiver name is blank.";
    break;
  case K::ADDENDA_INDICATOR: {
    LI l = entryLayoutAt(L);
    int idx = l == LI::ENTRY_DETAIL_CTX ? ctx::addendaIndicator : ed::addendaIndicator;
    f = fieldOf(l, idx);
    m << "Addenda Record Indicator \"" << rec(l).raw(idx) << "\" must be 0 or 1.";
    break;
  }
  case K::ZERO_NEEDS_ADDENDA: {
    LI l = entryLayoutAt(L);
    f = fieldOf(l, l == LI::ENTRY_DETAIL_CTX ? ctx::addendaIndicator : ed::addendaIndicator);
    m << "Zero-dollar remittance entries must carry an addenda record.";
    break;
  }
  case K::TRACE_FORMAT:
    f = fieldOf(LI::ENTRY_DETAIL, ed::traceNumber);
    m << "Trace Number \"" << rec(LI::ENTRY_DETAIL).raw(ed::traceNumber) << "\" must be 15 digits.";
    break;
  case K::TRACE_ODFI:
    f = fieldOf(LI::ENTRY_DETAIL, ed::traceNumber);
    m << "Trace Number should start with the Originating DFI ID "
      << recAt(P, LI::BATCH_HEADER).raw(bh::originatingDfi) << " (found "
      << rec(LI::ENTRY_DETAIL).raw(ed::traceNumber).substr(0, 8) << ").";
    break;
  case K::TRACE_ORDER:
    f = fieldOf(LI::ENTRY_DETAIL, ed::traceNumber);
    m << "Trace numbers must be in ascending order within a batch.";
    break;
  case K::TRACE_DUPLICATE:
    f = fieldOf(LI::ENTRY_DETAIL, ed::traceNumber);
    m << "Duplicate trace number " << rec(LI::ENTRY_DETAIL).raw(ed::traceNumber)
      << " (also on line " << static_cast<int64_t>(P) << ").";
    break;

  // Addenda rules.
  case K::UNEXPECTED_ADDENDA:
    m << "Addenda record follows an entry whose Addenda Record Indicator is 0.";
    break;
  case K::TOO_MANY_ADDENDA:
    m << recAt(P, LI::BATCH_HEADER).trimmed(bh::secCode)
      << " entries may carry only one addenda record.";
    break;
  case K::ADDENDA_SEQUENCE: {
    f = fieldOf(LI::ADDENDA_05, a05::addendaSequenceNumber);
    std::u16string seq;
    appendInt(seq, P);
    while (seq.size() < 4)
      seq.insert(seq.begin(), u'0');
    m << "Addenda Sequence Number should be " << seq << " (found \""
      << rec(LI::ADDENDA_05).raw(a05::addendaSequenceNumber) << "\").";
    break;
  }
  case K::ADDENDA_ENTRY_SEQ:
    f = fieldOf(LI::ADDENDA_05, a05::entryDetailSequenceNumber);
    m << "Entry Detail Sequence Number should be "
      << recAt(P, LI::ENTRY_DETAIL).view().substr(87, 7)
      << " (last 7 digits of the entry's trace number), found \""
      << rec(LI::ADDENDA_05).raw(a05::entryDetailSequenceNumber) << "\".";
    break;
  case K::ADDENDA_TYPE_SEC:
    m << "Addenda type " << rec(LI::ADDENDA_GENERIC).trimmed(agen::addendaTypeCode)
      << " is only used with IAT entries.";
    break;
  case K::ADDENDA_TYPE:
    f = fieldOf(LI::ADDENDA_GENERIC, agen::addendaTypeCode);
    m << "Addenda Type Code \"" << rec(LI::ADDENDA_GENERIC).raw(agen::addendaTypeCode)
      << "\" is not recognised.";
    break;
  case K::LOWERCASE: {
    f = fieldOf(static_cast<LI>(P >> 8), static_cast<int>(P & 0xFF));
    m << f->label << " contains lowercase letters; some banks only accept uppercase.";
    break;
  }
  }
  out.message = std::move(m.s);
  if (f && out.line) {
    out.start = f->start;
    out.end = f->end;
    out.field = f->label;
  }
  return out;
}

std::vector<Issue> AchAnalysis::allIssues() const {
  std::vector<Issue> out;
  out.reserve(issues.size());
  for (size_t k = 0; k < issues.size(); ++k)
    out.push_back(issue(k));
  return out;
}

} // namespace ach
