// The layout table: every field of the nine record layouts as constants, so that a hot loop
// reads its columns as it would read numbers written in place. Included by layouts.hpp; its
// layout(), allLayouts() and field() give the same fields at run time.
#pragma once

#include "ach/layouts.hpp"

namespace ach {
namespace table {

using T = FieldType;

// Rows are in column order, and each row's position is its index constant in layouts.hpp (fh::
// here), so inserting or reordering a row shifts every index after it; for example,
// immediateDestination is row 2 and covers columns 4..13, 10 wide.
inline constexpr FieldDef FILE_HEADER[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"priorityCode", "Priority Code", 2, 3, T::N},
    {"immediateDestination", "Immediate Destination", 4, 13, T::ID},
    {"immediateOrigin", "Immediate Origin", 14, 23, T::ID},
    {"fileCreationDate", "File Creation Date", 24, 29, T::DATE},
    {"fileCreationTime", "File Creation Time", 30, 33, T::TIME},
    {"fileIdModifier", "File ID Modifier", 34, 34, T::AN},
    {"recordSize", "Record Size", 35, 37, T::N},
    {"blockingFactor", "Blocking Factor", 38, 39, T::N},
    {"formatCode", "Format Code", 40, 40, T::N},
    {"immediateDestinationName", "Immediate Destination Name", 41, 63, T::AN},
    {"immediateOriginName", "Immediate Origin Name", 64, 86, T::AN},
    {"referenceCode", "Reference Code", 87, 94, T::AN},
};

// Settlement Date covers only 3 columns (76..78) and, like Company Descriptive Date, is typed AN,
// not DATE. The Originating DFI at 80..87 sets ODFI_WIDTH below.
inline constexpr FieldDef BATCH_HEADER[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"serviceClassCode", "Service Class Code", 2, 4, T::N},
    {"companyName", "Company Name", 5, 20, T::AN},
    {"companyDiscretionaryData", "Company Discretionary Data", 21, 40, T::AN},
    {"companyIdentification", "Company Identification", 41, 50, T::AN},
    {"secCode", "Standard Entry Class Code", 51, 53, T::AN},
    {"companyEntryDescription", "Company Entry Description", 54, 63, T::AN},
    {"companyDescriptiveDate", "Company Descriptive Date", 64, 69, T::AN},
    {"effectiveEntryDate", "Effective Entry Date", 70, 75, T::DATE},
    {"settlementDate", "Settlement Date (Julian)", 76, 78, T::AN},
    {"originatorStatusCode", "Originator Status Code", 79, 79, T::AN},
    {"originatingDfi", "Originating DFI Identification", 80, 87, T::TTTTAAAA},
    {"batchNumber", "Batch Number", 88, 94, T::N},
};

// The Receiving DFI (4..11) and the Check Digit (12) are adjacent, which lets ENTRY_ROUTING span
// both. The amount takes 10 columns (30..39).
inline constexpr FieldDef ENTRY_DETAIL[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"transactionCode", "Transaction Code", 2, 3, T::N},
    {"rdfiId", "Receiving DFI Identification", 4, 11, T::TTTTAAAA},
    {"checkDigit", "Check Digit", 12, 12, T::N},
    {"dfiAccountNumber", "DFI Account Number", 13, 29, T::AN},
    {"amount", "Amount", 30, 39, T::AMOUNT},
    {"identificationNumber", "Identification Number", 40, 54, T::AN},
    {"receiverName", "Receiver Name", 55, 76, T::AN},
    {"discretionaryData", "Discretionary Data", 77, 78, T::AN},
    {"addendaIndicator", "Addenda Record Indicator", 79, 79, T::N},
    {"traceNumber", "Trace Number", 80, 94, T::N},
};

// This layout differs from ENTRY_DETAIL only in columns 55..76: Number of Addenda (55..58), a
// 16-column name (59..74) and a reserve (75..76). Its index constants differ too; for example,
// ctx::discretionaryData is 10 where ed::discretionaryData is 8.
inline constexpr FieldDef ENTRY_DETAIL_CTX[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"transactionCode", "Transaction Code", 2, 3, T::N},
    {"rdfiId", "Receiving DFI Identification", 4, 11, T::TTTTAAAA},
    {"checkDigit", "Check Digit", 12, 12, T::N},
    {"dfiAccountNumber", "DFI Account Number", 13, 29, T::AN},
    {"amount", "Amount", 30, 39, T::AMOUNT},
    {"identificationNumber", "Identification Number", 40, 54, T::AN},
    {"numberOfAddenda", "Number of Addenda Records", 55, 58, T::N},
    {"receiverName", "Receiving Company Name", 59, 74, T::AN},
    {"reserved", "Reserved", 75, 76, T::AN},
    {"discretionaryData", "Discretionary Data", 77, 78, T::AN},
    {"addendaIndicator", "Addenda Record Indicator", 79, 79, T::N},
    {"traceNumber", "Trace Number", 80, 94, T::N},
};

// Entry Detail Sequence Number (88..94) must keep the columns of TRACE_SEQUENCE; the assert after
// the table checks that.
inline constexpr FieldDef ADDENDA_05[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"addendaTypeCode", "Addenda Type Code", 2, 3, T::N},
    {"paymentRelatedInfo", "Payment Related Information", 4, 83, T::AN},
    {"addendaSequenceNumber", "Addenda Sequence Number", 84, 87, T::N},
    {"entryDetailSequenceNumber", "Entry Detail Sequence Number", 88, 94, T::N},
};

// Original Entry Trace Number covers 7..21, 15 columns, as wide as a trace number.
inline constexpr FieldDef ADDENDA_RETURN[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"addendaTypeCode", "Addenda Type Code", 2, 3, T::N},
    {"reasonCode", "Return / Change Reason Code", 4, 6, T::AN},
    {"originalTraceNumber", "Original Entry Trace Number", 7, 21, T::N},
    {"detail", "Detail", 22, 79, T::AN},
    {"traceNumber", "Trace Number", 80, 94, T::N},
};

// Everything after the addenda type code, 4..94, is one AN field.
inline constexpr FieldDef ADDENDA_GENERIC[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"addendaTypeCode", "Addenda Type Code", 2, 3, T::N},
    {"content", "Addenda Content", 4, 94, T::AN},
};

// The totals are 12 columns each and the hash is 10. A recomputed value with more digits is not
// written, because writeNumber refuses it.
inline constexpr FieldDef BATCH_CONTROL[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"serviceClassCode", "Service Class Code", 2, 4, T::N},
    {"entryAddendaCount", "Entry/Addenda Count", 5, 10, T::N},
    {"entryHash", "Entry Hash", 11, 20, T::N},
    {"totalDebit", "Total Debit Entry Dollar Amount", 21, 32, T::AMOUNT},
    {"totalCredit", "Total Credit Entry Dollar Amount", 33, 44, T::AMOUNT},
    {"companyIdentification", "Company Identification", 45, 54, T::AN},
    {"messageAuthenticationCode", "Message Authentication Code", 55, 73, T::AN},
    {"reserved", "Reserved", 74, 79, T::AN},
    {"originatingDfi", "Originating DFI Identification", 80, 87, T::TTTTAAAA},
    {"batchNumber", "Batch Number", 88, 94, T::N},
};

// The Entry/Addenda Count here has 8 columns (14..21), where the Batch Control's has 6. The
// reserve fills 56..94.
inline constexpr FieldDef FILE_CONTROL[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"batchCount", "Batch Count", 2, 7, T::N},
    {"blockCount", "Block Count", 8, 13, T::N},
    {"entryAddendaCount", "Entry/Addenda Count", 14, 21, T::N},
    {"entryHash", "Entry Hash", 22, 31, T::N},
    {"totalDebit", "Total Debit Entry Dollar Amount", 32, 43, T::AMOUNT},
    {"totalCredit", "Total Credit Entry Dollar Amount", 44, 55, T::AMOUNT},
    {"reserved", "Reserved", 56, 94, T::AN},
};

// The routing number: the Receiving DFI Identification and the Check Digit after it.
inline constexpr FieldDef ENTRY_ROUTING = {"routing", "Routing Number",
                                           ENTRY_DETAIL[ed::rdfiId].start,
                                           ENTRY_DETAIL[ed::checkDigit].end, T::N};
// A trace number: the ODFI identification (as wide as the Batch Header's), then the sequence.
inline constexpr FieldDef TRACE = ENTRY_DETAIL[ed::traceNumber];
// 87 - 80 + 1 = 8 columns.
inline constexpr int ODFI_WIDTH = BATCH_HEADER[bh::originatingDfi].width();
// Starts where the trace number starts: 80..(80 + 8 - 1) = 80..87.
inline constexpr FieldDef TRACE_ODFI = {"traceOdfi", "Trace Number: ODFI Identification",
                                        TRACE.start, TRACE.start + ODFI_WIDTH - 1, T::TTTTAAAA};
// The rest of the trace number: 88..94, 7 columns.
inline constexpr FieldDef TRACE_SEQUENCE = {"traceSequence", "Trace Number: Sequence Number",
                                            TRACE.start + ODFI_WIDTH, TRACE.end, T::N};

// Both Entry Detail layouts place these alike, so one definition serves them both, and the
// checker reads them through the standard layout's fields in either.
constexpr bool sameColumns(const FieldDef &a, const FieldDef &b) {
  // Only the columns are compared; the key, label and type may differ.
  return a.start == b.start && a.end == b.end;
}
// Moving one of these fields in only one Entry Detail layout stops compilation, because code that
// reads either layout through ed:: indexes depends on these columns being shared.
static_assert(
    sameColumns(ENTRY_DETAIL[ed::transactionCode], ENTRY_DETAIL_CTX[ctx::transactionCode]) &&
    sameColumns(ENTRY_DETAIL[ed::rdfiId], ENTRY_DETAIL_CTX[ctx::rdfiId]) &&
    sameColumns(ENTRY_DETAIL[ed::checkDigit], ENTRY_DETAIL_CTX[ctx::checkDigit]) &&
    sameColumns(ENTRY_DETAIL[ed::dfiAccountNumber], ENTRY_DETAIL_CTX[ctx::dfiAccountNumber]) &&
    sameColumns(ENTRY_DETAIL[ed::amount], ENTRY_DETAIL_CTX[ctx::amount]) &&
    sameColumns(ENTRY_DETAIL[ed::addendaIndicator], ENTRY_DETAIL_CTX[ctx::addendaIndicator]) &&
    sameColumns(TRACE, ENTRY_DETAIL_CTX[ctx::traceNumber]));
// The addenda repeats the entry's sequence number, so both must occupy 88..94.
static_assert(sameColumns(ADDENDA_05[a05::entryDetailSequenceNumber], TRACE_SEQUENCE));
// 94 - 80 + 1 = 15, the width that callers use when they keep a trace number aside.
static_assert(TRACE.width() == TRACE_NUMBER_WIDTH);

} // namespace table

// Returns a reference to a namespace-scope constexpr object, so it stays valid for the whole
// program. Its span is 4..12, nine columns typed N.
constexpr const FieldDef &entryRouting() {
  return table::ENTRY_ROUTING;
}
// Columns 80..87 of either Entry Detail layout.
constexpr const FieldDef &traceOdfi() {
  return table::TRACE_ODFI;
}
// Columns 88..94, the same columns as the Addenda 05 Entry Detail Sequence Number.
constexpr const FieldDef &traceSequence() {
  return table::TRACE_SEQUENCE;
}

} // namespace ach
