// The checker's findings. Every issue kind is one message template of one code; a few codes
// have two templates (NO_FILE_HEADER, MISSING_BATCH_CONTROL, CTX_ADDENDA_COUNT, RECEIVER_NAME).
// Stored issues are 12 bytes: kind, line and one parameter; the message is rendered on demand
// from the analysed text, so millions of findings stay cheap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ach {

// The numeric order matters: stored issues are sorted by severity and then line, so errors (0)
// come first and infos (2) last, and severityBounds finds where each group starts by that order;
// renumbering these values would reorder every analysis.
enum class Severity : uint8_t { Error = 0, Warning = 1, Info = 2 };
std::string_view severityName(Severity s);

// One row per issue kind: X(kind, code, severity). The list is expanded once per use with a
// different X, here to build IssueKind and to count the kinds. Row order fixes each kind's numeric
// value, which is what StoredIssue keeps in its one byte, so a row inserted in the middle
// renumbers every later kind. There are 103 rows; the four codes with two templates give two rows
// each, which leaves the 99 distinct codes. Both rows of a shared code carry the same severity, so
// a code has one severity.
#define ACH_ISSUE_KINDS(X)                                                                         \
  X(BOM, BOM, Warning)                                                                             \
  X(NO_LINE_BREAKS, NO_LINE_BREAKS, Info)                                                          \
  X(EMPTY, EMPTY, Error)                                                                           \
  X(LINE_LENGTH, LINE_LENGTH, Error)                                                               \
  X(BAD_CHAR, BAD_CHAR, Error)                                                                     \
  X(NO_FILE_HEADER_FIRST, NO_FILE_HEADER, Error)                                                   \
  X(NO_FILE_HEADER_NONE, NO_FILE_HEADER, Error)                                                    \
  X(DUP_FILE_HEADER, DUP_FILE_HEADER, Error)                                                       \
  X(MISSING_BATCH_CONTROL_NEXT, MISSING_BATCH_CONTROL, Error)                                      \
  X(MISSING_BATCH_CONTROL_PLAIN, MISSING_BATCH_CONTROL, Error)                                     \
  X(ENTRY_OUTSIDE_BATCH, ENTRY_OUTSIDE_BATCH, Error)                                               \
  X(ADDENDA_ORPHAN, ADDENDA_ORPHAN, Error)                                                         \
  X(CONTROL_OUTSIDE_BATCH, CONTROL_OUTSIDE_BATCH, Error)                                           \
  X(PADDING_BEFORE_CONTROL, PADDING_BEFORE_CONTROL, Error)                                         \
  X(AFTER_FILE_CONTROL, AFTER_FILE_CONTROL, Error)                                                 \
  X(UNKNOWN_RECORD, UNKNOWN_RECORD, Error)                                                         \
  X(ADDENDA_MISSING, ADDENDA_MISSING, Error)                                                       \
  X(NO_FILE_CONTROL, NO_FILE_CONTROL, Error)                                                       \
  X(BATCH_ORDER, BATCH_ORDER, Warning)                                                             \
  X(POSSIBLE_DUPLICATE, POSSIBLE_DUPLICATE, Warning)                                               \
  X(CTX_ADDENDA_COUNT_CLOSE, CTX_ADDENDA_COUNT, Error)                                             \
  X(CTX_ADDENDA_COUNT_MORE, CTX_ADDENDA_COUNT, Error)                                              \
  X(EMPTY_BATCH, EMPTY_BATCH, Warning)                                                             \
  X(BC_SERVICE_CLASS, BC_SERVICE_CLASS, Error)                                                     \
  X(BC_COUNT, BC_COUNT, Error)                                                                     \
  X(BC_COUNT_FORMAT, BC_COUNT_FORMAT, Error)                                                       \
  X(BC_HASH, BC_HASH, Error)                                                                       \
  X(BC_HASH_FORMAT, BC_HASH_FORMAT, Error)                                                         \
  X(BC_DEBIT, BC_DEBIT, Error)                                                                     \
  X(BC_DEBIT_FORMAT, BC_DEBIT_FORMAT, Error)                                                       \
  X(BC_CREDIT, BC_CREDIT, Error)                                                                   \
  X(BC_CREDIT_FORMAT, BC_CREDIT_FORMAT, Error)                                                     \
  X(BC_COMPANY_ID, BC_COMPANY_ID, Error)                                                           \
  X(BC_ODFI, BC_ODFI, Error)                                                                       \
  X(BC_BATCH_NUMBER, BC_BATCH_NUMBER, Error)                                                       \
  X(FC_BATCH_COUNT, FC_BATCH_COUNT, Error)                                                         \
  X(FC_BATCH_COUNT_FORMAT, FC_BATCH_COUNT_FORMAT, Error)                                           \
  X(FC_BLOCK_COUNT, FC_BLOCK_COUNT, Error)                                                         \
  X(FC_BLOCK_COUNT_FORMAT, FC_BLOCK_COUNT_FORMAT, Error)                                           \
  X(FC_COUNT, FC_COUNT, Error)                                                                     \
  X(FC_COUNT_FORMAT, FC_COUNT_FORMAT, Error)                                                       \
  X(FC_HASH, FC_HASH, Error)                                                                       \
  X(FC_HASH_FORMAT, FC_HASH_FORMAT, Error)                                                         \
  X(FC_DEBIT, FC_DEBIT, Error)                                                                     \
  X(FC_DEBIT_FORMAT, FC_DEBIT_FORMAT, Error)                                                       \
  X(FC_CREDIT, FC_CREDIT, Error)                                                                   \
  X(FC_CREDIT_FORMAT, FC_CREDIT_FORMAT, Error)                                                     \
  X(FC_RESERVED, FC_RESERVED, Warning)                                                             \
  X(NOT_BLOCKED, NOT_BLOCKED, Warning)                                                             \
  X(EXTRA_PADDING, EXTRA_PADDING, Warning)                                                         \
  X(PRIORITY_CODE, PRIORITY_CODE, Warning)                                                         \
  X(IMMEDIATE_DESTINATION, IMMEDIATE_DESTINATION, Error)                                           \
  X(IMMEDIATE_DESTINATION_CHECK, IMMEDIATE_DESTINATION_CHECK, Warning)                             \
  X(IMMEDIATE_DESTINATION_PAD, IMMEDIATE_DESTINATION_PAD, Warning)                                 \
  X(IMMEDIATE_ORIGIN, IMMEDIATE_ORIGIN, Error)                                                     \
  X(FILE_DATE, FILE_DATE, Error)                                                                   \
  X(FILE_TIME, FILE_TIME, Error)                                                                   \
  X(FILE_ID_MODIFIER, FILE_ID_MODIFIER, Error)                                                     \
  X(RECORD_SIZE, RECORD_SIZE, Error)                                                               \
  X(BLOCKING_FACTOR, BLOCKING_FACTOR, Error)                                                       \
  X(FORMAT_CODE, FORMAT_CODE, Error)                                                               \
  X(SERVICE_CLASS, SERVICE_CLASS, Error)                                                           \
  X(COMPANY_NAME, COMPANY_NAME, Error)                                                             \
  X(COMPANY_ID, COMPANY_ID, Error)                                                                 \
  X(SEC_CODE, SEC_CODE, Error)                                                                     \
  X(IAT_LIMITED, IAT_LIMITED, Info)                                                                \
  X(ENTRY_DESCRIPTION, ENTRY_DESCRIPTION, Error)                                                   \
  X(EFFECTIVE_DATE, EFFECTIVE_DATE, Error)                                                         \
  X(EFFECTIVE_WEEKEND, EFFECTIVE_WEEKEND, Warning)                                                 \
  X(EFFECTIVE_PAST, EFFECTIVE_PAST, Warning)                                                       \
  X(EFFECTIVE_BEFORE_TODAY, EFFECTIVE_BEFORE_TODAY, Warning)                                       \
  X(SETTLEMENT_DATE_SET, SETTLEMENT_DATE_SET, Info)                                                \
  X(ORIGINATOR_STATUS, ORIGINATOR_STATUS, Error)                                                   \
  X(ODFI_ID, ODFI_ID, Error)                                                                       \
  X(BATCH_NUMBER, BATCH_NUMBER, Error)                                                             \
  X(TRANSACTION_CODE, TRANSACTION_CODE, Error)                                                     \
  X(DEBIT_IN_CREDIT_BATCH, DEBIT_IN_CREDIT_BATCH, Error)                                           \
  X(CREDIT_IN_DEBIT_BATCH, CREDIT_IN_DEBIT_BATCH, Error)                                           \
  X(CREDIT_NOT_ALLOWED, CREDIT_NOT_ALLOWED, Error)                                                 \
  X(RETURN_CODE, RETURN_CODE, Info)                                                                \
  X(RDFI_ID, RDFI_ID, Error)                                                                       \
  X(ROUTING_CHECK_DIGIT, ROUTING_CHECK_DIGIT, Error)                                               \
  X(ACCOUNT_BLANK, ACCOUNT_BLANK, Error)                                                           \
  X(ACCOUNT_CHARS, ACCOUNT_CHARS, Warning)                                                         \
  X(ACCOUNT_ALIGN, ACCOUNT_ALIGN, Warning)                                                         \
  X(AMOUNT_FORMAT, AMOUNT_FORMAT, Error)                                                           \
  X(PRENOTE_AMOUNT, PRENOTE_AMOUNT, Error)                                                         \
  X(ZERO_AMOUNT, ZERO_AMOUNT, Warning)                                                             \
  X(RECEIVER_NAME, RECEIVER_NAME, Warning)                                                         \
  X(RECEIVER_NAME_CTX, RECEIVER_NAME, Warning)                                                     \
  X(ADDENDA_INDICATOR, ADDENDA_INDICATOR, Error)                                                   \
  X(ZERO_NEEDS_ADDENDA, ZERO_NEEDS_ADDENDA, Error)                                                 \
  X(TRACE_FORMAT, TRACE_FORMAT, Error)                                                             \
  X(TRACE_ODFI, TRACE_ODFI, Error)                                                                 \
  X(TRACE_ORDER, TRACE_ORDER, Error)                                                               \
  X(TRACE_DUPLICATE, TRACE_DUPLICATE, Error)                                                       \
  X(UNEXPECTED_ADDENDA, UNEXPECTED_ADDENDA, Error)                                                 \
  X(TOO_MANY_ADDENDA, TOO_MANY_ADDENDA, Error)                                                     \
  X(ADDENDA_SEQUENCE, ADDENDA_SEQUENCE, Error)                                                     \
  X(ADDENDA_ENTRY_SEQ, ADDENDA_ENTRY_SEQ, Error)                                                   \
  X(ADDENDA_TYPE_SEC, ADDENDA_TYPE_SEC, Warning)                                                   \
  X(ADDENDA_TYPE, ADDENDA_TYPE, Error)                                                             \
  X(LOWERCASE, LOWERCASE, Warning)

// Each row of the list becomes one enumerator in row order, 0 for BOM through 102 for LOWERCASE;
// 103 values fit the uint8_t base.
enum class IssueKind : uint8_t {
// The helper macro is undefined straight after its one expansion, so the name can be defined again
// elsewhere.
#define ACH_KIND_ENUM(kind, code, sev) kind,
  ACH_ISSUE_KINDS(ACH_KIND_ENUM)
#undef ACH_KIND_ENUM
};
// Expands to 0 followed by one +1 per row, so the count follows the list with no separate number
// to keep in step: 103 here.
inline constexpr int ISSUE_KIND_COUNT = 0
#define ACH_KIND_COUNT(kind, code, sev) +1
    ACH_ISSUE_KINDS(ACH_KIND_COUNT)
#undef ACH_KIND_COUNT
    ;

// What kindInfo gives for one kind: the code text shared by every template of that code and the
// severity of that code.
struct IssueKindInfo {
  // Compared as text, for example by prefix, where BC_ and FC_ mark the batch and file control
  // total checks; renaming a code changes such matches.
  std::string_view code;
  Severity severity;
};
// One row per kind, so the two kinds of a shared code, such as NO_FILE_HEADER_FIRST and
// NO_FILE_HEADER_NONE, both answer with the code NO_FILE_HEADER.
const IssueKindInfo &kindInfo(IssueKind k);
// The distinct issue codes, each with its severity (99 of them).
std::span<const IssueKindInfo> issueCodes();

// One stored finding: 12 bytes. line 0 means "no line". param is one 32-bit word whose meaning
// the kind fixes; the checker (analyze.cpp, rules.cpp) writes it and the kind's row in issues.cpp
// reads it:
//
//   kind                                        param
//   BAD_CHAR                                    1-based column of the character on `line`
//   UNKNOWN_RECORD                              the UTF-16 unit of the unknown record type
//   MISSING_BATCH_CONTROL_*, BC_SERVICE_CLASS,  the line of the batch's header
//     BC_COMPANY_ID, BC_BATCH_NUMBER,
//     CREDIT_NOT_ALLOWED, TRACE_ODFI,
//     TOO_MANY_ADDENDA
//   CTX_ADDENDA_COUNT_MORE, ADDENDA_ENTRY_SEQ   the line of the entry the addenda belong to
//   TRACE_DUPLICATE                             the line where the trace number first appeared
//   CTX_ADDENDA_COUNT_CLOSE                     how many addenda the entry really has
//   ADDENDA_SEQUENCE                            the sequence number the addenda should carry
//   BC_/FC_ total mismatches (not _FORMAT)      index into AchAnalysis::wideParams, which holds
//                                               the computed total (it may not fit 32 bits)
//   POSSIBLE_DUPLICATE                          index into AchAnalysis::dupLines of the group:
//                                               its count, then its lines
//   LOWERCASE                                   fieldParam(layout, index) of the field, packed as
//                                                 bits 15..8 layout id | bits 7..0 field index
//   every other kind                            0; the message reads the record on `line`
struct StoredIssue {
  // 1-based, in the numbering AchAnalysis::line uses.
  uint32_t line;
  // Only 32 bits: a batch entry hash can reach 9,999,999,999 (below HASH_MOD), more than the
  // 4,294,967,295 that fits here, so those mismatches store an index into wideParams instead of
  // the value.
  uint32_t param;
  // The kind comes last: two 4-byte words and one byte fill 12 bytes with the alignment of 4, so
  // the MAX_STORED_ISSUES cap of 4,000,000 findings takes at most 48,000,000 bytes.
  IssueKind kind;
};

// Declared here with its uint8_t base so the packing helpers compile without the layout tables;
// the base fits the 8 bits the layout takes in a parameter.
enum class LayoutId : uint8_t;
// LOWERCASE's param: the field's layout and its index in that layout (layouts have < 256 fields).
constexpr uint32_t fieldParam(LayoutId layout, size_t index) {
  // Shift binds tighter than OR, so this is (layout << 8) | index: layout 3 with field 17 packs to
  // 768 + 17 = 785; an index of 256 or more would wrap, hence the rule that layouts have fewer
  // than 256 fields.
  return static_cast<uint32_t>(layout) << 8 | static_cast<uint32_t>(index & 0xFF);
}
constexpr LayoutId paramLayout(uint32_t param) {
  // Shift binds tighter than AND, so this is (param >> 8) & 0xFF: 785 gives back layout 3.
  return static_cast<LayoutId>(param >> 8 & 0xFF);
}
constexpr int paramFieldIndex(uint32_t param) {
  // The low byte alone: 785 gives back field 17, as the int that Record::raw(int) takes.
  return static_cast<int>(param & 0xFF);
}

// One finding as shown to the user.
struct Issue {
  // Built from a stored issue on request; severity and code follow from its kind.
  Severity severity;
  std::string_view code;
  // The one member the Issue owns, rendered from the analysed text.
  std::u16string message;
  // Optional, unlike the stored line, which has 0 for no line.
  std::optional<uint32_t> line;
  // Each column bound is optional, so either one can be absent on its own.
  std::optional<int> start, end;
  // code and field are string_views, so unlike message their text is not owned by the Issue and
  // must outlive it.
  std::optional<std::string_view> field;
};

} // namespace ach
