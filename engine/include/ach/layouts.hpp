// Record layouts: the width of a record, the size of a block, and every field of the nine
// record layouts. Columns are 1-based and inclusive; each layout covers 1..94 exactly once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ach {

inline constexpr int RECORD_LENGTH = 94;
inline constexpr int BLOCKING_FACTOR = 10;

enum class FieldType : uint8_t { N, AN, ID, DATE, TIME, AMOUNT, TTTTAAAA };
std::string_view fieldTypeName(FieldType t);

struct FieldDef {
  std::string_view key;
  std::string_view label;
  int start;
  int end;
  FieldType type;
  constexpr int width() const { return end - start + 1; }
};

enum class LayoutId : uint8_t {
  FILE_HEADER,
  BATCH_HEADER,
  ENTRY_DETAIL,
  ENTRY_DETAIL_CTX,
  ADDENDA_05,
  ADDENDA_RETURN,
  ADDENDA_GENERIC,
  BATCH_CONTROL,
  FILE_CONTROL,
};
inline constexpr int LAYOUT_COUNT = 9;

struct Layout {
  LayoutId id;
  std::string_view name;
  std::span<const FieldDef> fields;
};

const Layout &layout(LayoutId id);
std::span<const Layout> allLayouts();

// Display name of a record type character ('1', '5', '6', '7', '8', '9'); empty for others.
std::string_view recordName(char16_t recordType);

// The layout that describes a raw line; nullptr for padding, empty lines and unknown types.
// secCode is the trimmed SEC code of the line's batch (compared exactly with "CTX").
const Layout *layoutForLine(std::u16string_view line, std::u16string_view secCode = {});

// First field of the layout with that key, or nullptr.
const FieldDef *fieldDef(const Layout &layout, std::string_view key);
int fieldIndex(const Layout &layout, std::string_view key);
// A field by the index constants below (ed::amount, bh::secCode...).
const FieldDef &field(LayoutId id, int index);

// The record type character that begins a layout's records ('1', '5', '6', '7', '8' or '9').
char16_t recordTypeOf(LayoutId id);

// Columns of the Entry Detail (placed alike in both of its layouts) that span or split its
// fields: the routing number is the Receiving DFI Identification and its Check Digit; a trace
// number is the ODFI identification followed by the entry's sequence number, which the Entry
// Detail Sequence Number of its addenda repeats.
// entryRouting(), traceOdfi() and traceSequence(), defined with the table (layout_table.hpp).
// The width of the trace number, for those who keep one aside.
inline constexpr int TRACE_NUMBER_WIDTH = 15;

// Columns start..end of the line, untrimmed; what the line has of them when it is shorter.
std::u16string_view fieldText(std::u16string_view line, const FieldDef &f);

// Every field of the layout in order, untrimmed.
std::vector<std::u16string_view> extract(std::u16string_view line, const Layout &layout);

// Indexes into the layouts for fields the checker reads directly.
namespace fh {
inline constexpr int recordType = 0;
inline constexpr int priorityCode = 1;
inline constexpr int immediateDestination = 2;
inline constexpr int immediateOrigin = 3;
inline constexpr int fileCreationDate = 4;
inline constexpr int fileCreationTime = 5;
inline constexpr int fileIdModifier = 6;
inline constexpr int recordSize = 7;
inline constexpr int blockingFactor = 8;
inline constexpr int formatCode = 9;
inline constexpr int immediateDestinationName = 10;
inline constexpr int immediateOriginName = 11;
inline constexpr int referenceCode = 12;
} // namespace fh
namespace bh {
inline constexpr int recordType = 0;
inline constexpr int serviceClassCode = 1;
inline constexpr int companyName = 2;
inline constexpr int companyDiscretionaryData = 3;
inline constexpr int companyIdentification = 4;
inline constexpr int secCode = 5;
inline constexpr int companyEntryDescription = 6;
inline constexpr int companyDescriptiveDate = 7;
inline constexpr int effectiveEntryDate = 8;
inline constexpr int settlementDate = 9;
inline constexpr int originatorStatusCode = 10;
inline constexpr int originatingDfi = 11;
inline constexpr int batchNumber = 12;
} // namespace bh
namespace ed {
inline constexpr int recordType = 0;
inline constexpr int transactionCode = 1;
inline constexpr int rdfiId = 2;
inline constexpr int checkDigit = 3;
inline constexpr int dfiAccountNumber = 4;
inline constexpr int amount = 5;
inline constexpr int identificationNumber = 6;
inline constexpr int receiverName = 7;
inline constexpr int discretionaryData = 8;
inline constexpr int addendaIndicator = 9;
inline constexpr int traceNumber = 10;
} // namespace ed
namespace ctx {
inline constexpr int recordType = 0;
inline constexpr int transactionCode = 1;
inline constexpr int rdfiId = 2;
inline constexpr int checkDigit = 3;
inline constexpr int dfiAccountNumber = 4;
inline constexpr int amount = 5;
inline constexpr int identificationNumber = 6;
inline constexpr int numberOfAddenda = 7;
inline constexpr int receiverName = 8;
inline constexpr int reserved = 9;
inline constexpr int discretionaryData = 10;
inline constexpr int addendaIndicator = 11;
inline constexpr int traceNumber = 12;
} // namespace ctx
namespace a05 {
inline constexpr int recordType = 0;
inline constexpr int addendaTypeCode = 1;
inline constexpr int paymentRelatedInfo = 2;
inline constexpr int addendaSequenceNumber = 3;
inline constexpr int entryDetailSequenceNumber = 4;
} // namespace a05
namespace aret {
inline constexpr int recordType = 0;
inline constexpr int addendaTypeCode = 1;
inline constexpr int reasonCode = 2;
inline constexpr int originalTraceNumber = 3;
inline constexpr int detail = 4;
inline constexpr int traceNumber = 5;
} // namespace aret
namespace agen {
inline constexpr int recordType = 0;
inline constexpr int addendaTypeCode = 1;
inline constexpr int content = 2;
} // namespace agen
namespace bc {
inline constexpr int recordType = 0;
inline constexpr int serviceClassCode = 1;
inline constexpr int entryAddendaCount = 2;
inline constexpr int entryHash = 3;
inline constexpr int totalDebit = 4;
inline constexpr int totalCredit = 5;
inline constexpr int companyIdentification = 6;
inline constexpr int messageAuthenticationCode = 7;
inline constexpr int reserved = 8;
inline constexpr int originatingDfi = 9;
inline constexpr int batchNumber = 10;
} // namespace bc
namespace fc {
inline constexpr int recordType = 0;
inline constexpr int batchCount = 1;
inline constexpr int blockCount = 2;
inline constexpr int entryAddendaCount = 3;
inline constexpr int entryHash = 4;
inline constexpr int totalDebit = 5;
inline constexpr int totalCredit = 6;
inline constexpr int reserved = 7;
} // namespace fc

} // namespace ach

#include "ach/layout_table.hpp"
