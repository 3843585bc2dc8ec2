#include "ach/layouts.hpp"

#include <array>

namespace ach {
namespace {

using T = FieldType;

constexpr FieldDef FILE_HEADER[] = {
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

constexpr FieldDef BATCH_HEADER[] = {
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

constexpr FieldDef ENTRY_DETAIL[] = {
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

constexpr FieldDef ENTRY_DETAIL_CTX[] = {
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

constexpr FieldDef ADDENDA_05[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"addendaTypeCode", "Addenda Type Code", 2, 3, T::N},
    {"paymentRelatedInfo", "Payment Related Information", 4, 83, T::AN},
    {"addendaSequenceNumber", "Addenda Sequence Number", 84, 87, T::N},
    {"entryDetailSequenceNumber", "Entry Detail Sequence Number", 88, 94, T::N},
};

constexpr FieldDef ADDENDA_RETURN[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"addendaTypeCode", "Addenda Type Code", 2, 3, T::N},
    {"reasonCode", "Return / Change Reason Code", 4, 6, T::AN},
    {"originalTraceNumber", "Original Entry Trace Number", 7, 21, T::N},
    {"detail", "Detail", 22, 79, T::AN},
    {"traceNumber", "Trace Number", 80, 94, T::N},
};

constexpr FieldDef ADDENDA_GENERIC[] = {
    {"recordType", "Record Type Code", 1, 1, T::N},
    {"addendaTypeCode", "Addenda Type Code", 2, 3, T::N},
    {"content", "Addenda Content", 4, 94, T::AN},
};

constexpr FieldDef BATCH_CONTROL[] = {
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

constexpr FieldDef FILE_CONTROL[] = {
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
constexpr FieldDef ENTRY_ROUTING = {"routing", "Routing Number", ENTRY_DETAIL[ed::rdfiId].start,
                                    ENTRY_DETAIL[ed::checkDigit].end, T::N};
// A trace number: the ODFI identification (as wide as the Batch Header's), then the sequence.
constexpr FieldDef TRACE = ENTRY_DETAIL[ed::traceNumber];
constexpr int ODFI_WIDTH = BATCH_HEADER[bh::originatingDfi].width();
constexpr FieldDef TRACE_ODFI = {"traceOdfi", "Trace Number: ODFI Identification", TRACE.start,
                                 TRACE.start + ODFI_WIDTH - 1, T::TTTTAAAA};
constexpr FieldDef TRACE_SEQUENCE = {"traceSequence", "Trace Number: Sequence Number",
                                     TRACE.start + ODFI_WIDTH, TRACE.end, T::N};

// Both Entry Detail layouts place these alike, so one definition serves them both.
constexpr bool sameColumns(const FieldDef &a, const FieldDef &b) {
  return a.start == b.start && a.end == b.end;
}
static_assert(sameColumns(ENTRY_DETAIL[ed::rdfiId], ENTRY_DETAIL_CTX[ctx::rdfiId]) &&
              sameColumns(ENTRY_DETAIL[ed::checkDigit], ENTRY_DETAIL_CTX[ctx::checkDigit]) &&
              sameColumns(TRACE, ENTRY_DETAIL_CTX[ctx::traceNumber]));
static_assert(sameColumns(ADDENDA_05[a05::entryDetailSequenceNumber], TRACE_SEQUENCE));
static_assert(TRACE.width() == TRACE_NUMBER_WIDTH);

const std::array<Layout, LAYOUT_COUNT> LAYOUTS = {{
    {LayoutId::FILE_HEADER, "FILE_HEADER", FILE_HEADER},
    {LayoutId::BATCH_HEADER, "BATCH_HEADER", BATCH_HEADER},
    {LayoutId::ENTRY_DETAIL, "ENTRY_DETAIL", ENTRY_DETAIL},
    {LayoutId::ENTRY_DETAIL_CTX, "ENTRY_DETAIL_CTX", ENTRY_DETAIL_CTX},
    {LayoutId::ADDENDA_05, "ADDENDA_05", ADDENDA_05},
    {LayoutId::ADDENDA_RETURN, "ADDENDA_RETURN", ADDENDA_RETURN},
    {LayoutId::ADDENDA_GENERIC, "ADDENDA_GENERIC", ADDENDA_GENERIC},
    {LayoutId::BATCH_CONTROL, "BATCH_CONTROL", BATCH_CONTROL},
    {LayoutId::FILE_CONTROL, "FILE_CONTROL", FILE_CONTROL},
}};

} // namespace

std::string_view fieldTypeName(FieldType t) {
  switch (t) {
  case T::N:
    return "N";
  case T::AN:
    return "AN";
  case T::ID:
    return "ID";
  case T::DATE:
    return "DATE";
  case T::TIME:
    return "TIME";
  case T::AMOUNT:
    return "AMOUNT";
  case T::TTTTAAAA:
    return "TTTTAAAA";
  }
  return "";
}

const Layout &layout(LayoutId id) {
  return LAYOUTS[static_cast<size_t>(id)];
}
std::span<const Layout> allLayouts() {
  return LAYOUTS;
}

std::string_view recordName(char16_t t) {
  switch (t) {
  case u'1':
    return "File Header";
  case u'5':
    return "Batch Header";
  case u'6':
    return "Entry Detail";
  case u'7':
    return "Addenda";
  case u'8':
    return "Batch Control";
  case u'9':
    return "File Control";
  default:
    return "";
  }
}

const Layout *layoutForLine(std::u16string_view line, std::u16string_view secCode) {
  if (line.empty())
    return nullptr;
  switch (line[0]) {
  case u'1':
    return &layout(LayoutId::FILE_HEADER);
  case u'5':
    return &layout(LayoutId::BATCH_HEADER);
  case u'6':
    return &layout(secCode == u"CTX" ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL);
  case u'7': {
    std::u16string_view type = line.size() >= 3 ? line.substr(1, 2) : std::u16string_view{};
    if (type == u"05")
      return &layout(LayoutId::ADDENDA_05);
    if (type == u"98" || type == u"99")
      return &layout(LayoutId::ADDENDA_RETURN);
    return &layout(LayoutId::ADDENDA_GENERIC);
  }
  case u'8':
    return &layout(LayoutId::BATCH_CONTROL);
  case u'9':
    for (char16_t c : line)
      if (c != u'9')
        return &layout(LayoutId::FILE_CONTROL);
    return nullptr;
  default:
    return nullptr;
  }
}

const FieldDef *fieldDef(const Layout &l, std::string_view key) {
  for (const FieldDef &f : l.fields)
    if (f.key == key)
      return &f;
  return nullptr;
}

const FieldDef &field(LayoutId id, int index) {
  return layout(id).fields[static_cast<size_t>(index)];
}

char16_t recordTypeOf(LayoutId id) {
  switch (id) {
  case LayoutId::FILE_HEADER:
    return u'1';
  case LayoutId::BATCH_HEADER:
    return u'5';
  case LayoutId::ENTRY_DETAIL:
  case LayoutId::ENTRY_DETAIL_CTX:
    return u'6';
  case LayoutId::ADDENDA_05:
  case LayoutId::ADDENDA_RETURN:
  case LayoutId::ADDENDA_GENERIC:
    return u'7';
  case LayoutId::BATCH_CONTROL:
    return u'8';
  case LayoutId::FILE_CONTROL:
    return u'9';
  }
  return u' ';
}

const FieldDef &entryRouting() {
  return ENTRY_ROUTING;
}
const FieldDef &traceOdfi() {
  return TRACE_ODFI;
}
const FieldDef &traceSequence() {
  return TRACE_SEQUENCE;
}

int fieldIndex(const Layout &l, std::string_view key) {
  for (size_t i = 0; i < l.fields.size(); ++i)
    if (l.fields[i].key == key)
      return static_cast<int>(i);
  return -1;
}

std::u16string_view fieldText(std::u16string_view line, const FieldDef &f) {
  size_t from = static_cast<size_t>(f.start - 1);
  if (from >= line.size())
    return {};
  return line.substr(from, static_cast<size_t>(f.width()));
}

std::vector<std::u16string_view> extract(std::u16string_view line, const Layout &l) {
  std::vector<std::u16string_view> out;
  out.reserve(l.fields.size());
  for (const FieldDef &f : l.fields)
    out.push_back(fieldText(line, f));
  return out;
}

} // namespace ach
