// Code tables: transaction codes, service class codes, SEC codes and return / change reasons.
// Lookups are by the exact key text: a key with a space or in other case is not found.
#pragma once

#include <span>
#include <string_view>

namespace ach {

enum class Direction : uint8_t { Credit, Debit };
enum class TxKind : uint8_t { Live, Prenote, Zero, Return };

struct TransactionCodeInfo {
  std::string_view code;
  std::string_view label; // UTF-8 (the return labels hold U+2013)
  std::string_view account;
  Direction direction;
  TxKind kind;
};

struct CodeDescription {
  std::string_view code;
  std::string_view description;
};

std::span<const TransactionCodeInfo> transactionCodes();
std::span<const CodeDescription> serviceClassCodes();
std::span<const CodeDescription> secCodes();
std::span<const CodeDescription> returnReasonCodes();
std::span<const std::string_view> singleAddendaSec();
std::span<const std::string_view> debitOnlySec();

std::string_view directionName(Direction d);
std::string_view kindName(TxKind k);

// The row of a two-character transaction code; nullptr when the table has no such key.
const TransactionCodeInfo *lookupTransactionCode(std::u16string_view code);
bool isServiceClassCode(std::u16string_view code);
bool isSecCode(std::u16string_view code);
bool isSingleAddendaSec(std::u16string_view code);
bool isDebitOnlySec(std::u16string_view code);

} // namespace ach
