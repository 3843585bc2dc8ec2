/*
 * Holds the fixed reference tables for transaction codes, service class codes, SEC codes, and
 * return and notification-of-change reason codes, plus two SEC subsets. All of them are constexpr
 * arrays with static lifetime. The span accessors hand out views of these arrays without copying,
 * so callers may keep the views for the life of the program. The is... predicates take UTF-16
 * input and answer by a linear, case-sensitive scan that compares each code unit with the ASCII
 * table key. Transaction codes go instead through a 100-slot index built on the first lookup, so
 * that table may hold only two-digit keys.
 */
#include "ach/codes.hpp"

#include <algorithm>
#include <array>

namespace ach {
namespace {

using D = Direction;
using K = TxKind;

// Each row gives the code, a label, the account type, the direction and the kind of entry. Every
// code must be two ASCII digits, because lookupTransactionCode uses them to index a 100-slot array
// and rejects any first digit outside 2–5. A row outside 20–59 could never be found. A later row
// with a repeated code would replace the earlier one in the index.
constexpr TransactionCodeInfo TRANSACTION_CODES[] = {
    {"21", "Checking credit \u2013 return / NOC", "Checking", D::Credit, K::Return},
    {"22", "Checking credit", "Checking", D::Credit, K::Live},
    {"23", "Checking credit prenote", "Checking", D::Credit, K::Prenote},
    {"24", "Checking zero-dollar credit with remittance", "Checking", D::Credit, K::Zero},
    {"26", "Checking debit \u2013 return / NOC", "Checking", D::Debit, K::Return},
    {"27", "Checking debit", "Checking", D::Debit, K::Live},
    {"28", "Checking debit prenote", "Checking", D::Debit, K::Prenote},
    {"29", "Checking zero-dollar debit with remittance", "Checking", D::Debit, K::Zero},
    {"31", "Savings credit \u2013 return / NOC", "Savings", D::Credit, K::Return},
    {"32", "Savings credit", "Savings", D::Credit, K::Live},
    {"33", "Savings credit prenote", "Savings", D::Credit, K::Prenote},
    {"34", "Savings zero-dollar credit with remittance", "Savings", D::Credit, K::Zero},
    {"36", "Savings debit \u2013 return / NOC", "Savings", D::Debit, K::Return},
    {"37", "Savings debit", "Savings", D::Debit, K::Live},
    {"38", "Savings debit prenote", "Savings", D::Debit, K::Prenote},
    {"39", "Savings zero-dollar debit with remittance", "Savings", D::Debit, K::Zero},
    {"41", "General ledger credit \u2013 return / NOC", "General Ledger", D::Credit, K::Return},
    {"42", "General ledger credit", "General Ledger", D::Credit, K::Live},
    {"43", "General ledger credit prenote", "General Ledger", D::Credit, K::Prenote},
    {"44", "General ledger zero-dollar credit with remittance", "General Ledger", D::Credit,
     K::Zero},
    {"46", "General ledger debit \u2013 return / NOC", "General Ledger", D::Debit, K::Return},
    {"47", "General ledger debit", "General Ledger", D::Debit, K::Live},
    {"48", "General ledger debit prenote", "General Ledger", D::Debit, K::Prenote},
    {"49", "General ledger zero-dollar debit with remittance", "General Ledger", D::Debit, K::Zero},
    {"51", "Loan credit \u2013 return / NOC", "Loan", D::Credit, K::Return},
    {"52", "Loan credit", "Loan", D::Credit, K::Live},
    {"53", "Loan credit prenote", "Loan", D::Credit, K::Prenote},
    {"54", "Loan zero-dollar credit with remittance", "Loan", D::Credit, K::Zero},
    {"55", "Loan debit (reversal only)", "Loan", D::Debit, K::Live},
    {"56", "Loan debit \u2013 return / NOC", "Loan", D::Debit, K::Return},
};

// Only these four strings pass isServiceClassCode, and matching is exact, so a padded or lowercase
// value fails.
constexpr CodeDescription SERVICE_CLASS_CODES[] = {
    {"200", "Mixed debits and credits"},
    {"220", "Credits only"},
    {"225", "Debits only"},
    {"280", "Automated accounting advices"},
};

// These rows are matched by isSecCode. Their order does not matter, since the lookup scans every
// row.
constexpr CodeDescription SEC_CODES[] = {
    {"ACK", "ACH payment acknowledgment"}, {"ADV", "Automated accounting advice"},
    {"ARC", "Accounts receivable entry"},  {"ATX", "Financial EDI acknowledgment"},
    {"BOC", "Back office conversion"},     {"CCD", "Corporate credit or debit"},
    {"CIE", "Customer initiated entry"},   {"COR", "Notification of change / refused NOC"},
    {"CTX", "Corporate trade exchange"},   {"DNE", "Death notification entry"},
    {"ENR", "Automated enrollment entry"}, {"IAT", "International ACH transaction"},
    {"MTE", "Machine transfer entry"},     {"POP", "Point-of-purchase entry"},
    {"POS", "Point-of-sale entry"},        {"PPD", "Prearranged payment and deposit"},
    {"RCK", "Re-presented check entry"},   {"SHR", "Shared network entry"},
    {"TEL", "Telephone-initiated entry"},  {"TRC", "Truncated entry"},
    {"TRX", "Truncated entries exchange"}, {"WEB", "Internet-initiated / mobile entry"},
    {"XCK", "Destroyed check entry"},
};

// These SEC codes are listed bare, without descriptions, and are consulted by isSingleAddendaSec.
// As plain string_views they take the direct comparison branch of inTable.
constexpr std::string_view SINGLE_ADDENDA_SEC[] = {"PPD", "CCD", "WEB", "TEL", "CIE",
                                                   "POP", "ARC", "BOC", "RCK"};
// These are the codes isDebitOnlySec accepts. The list shares ARC, BOC, POP, RCK and TEL with
// SINGLE_ADDENDA_SEC, and XCK appears only here.
constexpr std::string_view DEBIT_ONLY_SEC[] = {"ARC", "BOC", "POP", "RCK", "TEL", "XCK"};

// Return reason codes (R..) and notification-of-change codes (C..) share one table. The numbering
// has gaps: there is no R48–R49, R54–R60, R63–R66 or R78–R79. So a code of the right shape is not
// thereby listed.
constexpr CodeDescription RETURN_REASON_CODES[] = {
    {"R01", "Insufficient funds"},
    {"R02", "Account closed"},
    {"R03", "No account / unable to locate account"},
    {"R04", "Invalid account number structure"},
    {"R05", "Unauthorized debit to consumer account using corporate SEC code"},
    {"R06", "Returned per ODFI's request"},
    {"R07", "Authorization revoked by customer"},
    {"R08", "Payment stopped"},
    {"R09", "Uncollected funds"},
    {"R10", "Customer advises unauthorized / improper / ineligible"},
    {"R11", "Customer advises entry not in accordance with the terms of the authorization"},
    {"R12", "Account sold to another DFI"},
    {"R13", "Invalid ACH routing number"},
    {"R14", "Representative payee deceased or unable to continue in that capacity"},
    {"R15", "Beneficiary or account holder deceased"},
    {"R16", "Account frozen / entry returned per OFAC"},
    {"R17", "File record edit criteria (RDFI edit rejection)"},
    {"R18", "Improper effective entry date"},
    {"R19", "Amount field error"},
    {"R20", "Non-transaction account"},
    {"R21", "Invalid company identification"},
    {"R22", "Invalid individual ID number"},
    {"R23", "Credit entry refused by receiver"},
    {"R24", "Duplicate entry"},
    {"R25", "Addenda error"},
    {"R26", "Mandatory field error"},
    {"R27", "Trace number error"},
    {"R28", "Routing number check digit error"},
    {"R29", "Corporate customer advises not authorized"},
    {"R30", "RDFI not participant in check truncation program"},
    {"R31", "Permissible return entry (CCD/CTX)"},
    {"R32", "RDFI non-settlement"},
    {"R33", "Return of XCK entry"},
    {"R34", "Limited participation DFI"},
    {"R35", "Return of improper debit entry"},
    {"R36", "Return of improper credit entry"},
    {"R37", "Source document presented for payment"},
    {"R38", "Stop payment on source document"},
    {"R39", "Improper source document / source document presented for payment"},
    {"R40", "Return of ENR entry by federal government agency"},
    {"R41", "Invalid transaction code (ENR)"},
    {"R42", "Routing number / check digit error (ENR)"},
    {"R43", "Invalid DFI account number (ENR)"},
    {"R44", "Invalid individual ID number / identification number (ENR)"},
    {"R45", "Invalid individual name / company name (ENR)"},
    {"R46", "Invalid representative payee indicator (ENR)"},
    {"R47", "Duplicate enrollment (ENR)"},
    {"R50", "State law affecting RCK acceptance"},
    {"R51", "Item related to RCK entry is ineligible / RCK entry is improper"},
    {"R52", "Stop payment on item related to RCK entry"},
    {"R53", "Item and RCK entry presented for payment"},
    {"R61", "Misrouted return"},
    {"R62", "Return of erroneous or reversing debit"},
    {"R67", "Duplicate return"},
    {"R68", "Untimely return"},
    {"R69", "Field error(s)"},
    {"R70", "Permissible return entry not accepted / return not requested by ODFI"},
    {"R71", "Misrouted dishonored return"},
    {"R72", "Untimely dishonored return"},
    {"R73", "Timely original return"},
    {"R74", "Corrected return"},
    {"R75", "Return not a duplicate"},
    {"R76", "No errors found"},
    {"R77", "Non-acceptance of R62 dishonored return"},
    {"R80", "IAT entry coding error"},
    {"R81", "Non-participant in IAT program"},
    {"R82", "Invalid foreign receiving DFI identification"},
    {"R83", "Foreign receiving DFI unable to settle"},
    {"R84", "Entry not processed by gateway"},
    {"R85", "Incorrectly coded outbound international payment"},
    {"C01", "NOC: Incorrect DFI account number"},
    {"C02", "NOC: Incorrect routing number"},
    {"C03", "NOC: Incorrect routing number and DFI account number"},
    {"C04", "NOC: Incorrect individual name / receiving company name"},
    {"C05", "NOC: Incorrect transaction code"},
    {"C06", "NOC: Incorrect DFI account number and transaction code"},
    {"C07", "NOC: Incorrect routing number, account number, and transaction code"},
    {"C08", "NOC: Incorrect foreign receiving DFI identification (IAT)"},
    {"C09", "NOC: Incorrect individual ID number / identification number"},
    {"C10", "NOC: Incorrect company name"},
    {"C11", "NOC: Incorrect company identification"},
    {"C12", "NOC: Incorrect company name and company identification"},
    {"C13", "NOC: Addenda format error"},
};

// Compares a UTF-16 key with an ASCII table key, unit by unit.
bool sameKey(std::u16string_view a, std::string_view b) {
  // Lengths are compared first so that the loop can index both strings by the same i.
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != static_cast<unsigned char>(b[i]))
      return false;
  return true;
}

// This works for both kinds of table: a string_view row is the key itself, and any other row gives
// its key through its code member. The scan stops at the first match. It answers false for an
// empty key, since no table key here is empty.
template <typename Table> bool inTable(const Table &t, std::u16string_view key) {
  return std::any_of(std::begin(t), std::end(t), [&](const auto &row) {
    if constexpr (std::is_same_v<std::decay_t<decltype(row)>, std::string_view>)
      return sameKey(key, row);
    else
      return sameKey(key, row.code);
  });
}

} // namespace

// Each accessor returns a span over a static array, so the view never dangles. Its size is the
// array's row count, for example 30 for the transaction codes.
std::span<const TransactionCodeInfo> transactionCodes() {
  return TRANSACTION_CODES;
}
std::span<const CodeDescription> serviceClassCodes() {
  return SERVICE_CLASS_CODES;
}
std::span<const CodeDescription> secCodes() {
  return SEC_CODES;
}
std::span<const CodeDescription> returnReasonCodes() {
  return RETURN_REASON_CODES;
}
std::span<const std::string_view> singleAddendaSec() {
  return SINGLE_ADDENDA_SEC;
}
std::span<const std::string_view> debitOnlySec() {
  return DEBIT_ONLY_SEC;
}

// Any value other than Credit, including one outside the enumeration, is named debit.
std::string_view directionName(Direction d) {
  return d == D::Credit ? "credit" : "debit";
}
std::string_view kindName(TxKind k) {
  switch (k) {
  case K::Live:
    return "live";
  case K::Prenote:
    return "prenote";
  case K::Zero:
    return "zero";
  case K::Return:
    return "return";
  }
  // This is reached only for a value outside the four enumerators, which then gets an empty name.
  return "";
}

const TransactionCodeInfo *lookupTransactionCode(std::u16string_view code) {
  // Two ASCII digits index the table directly; anything else is not a key.
  if (code.size() != 2 || code[0] < u'2' || code[0] > u'5' || code[1] < u'0' || code[1] > u'9')
    return nullptr;
  // The index is built once, on the first call, by a static local initialiser that the language
  // runs only once even across threads. The slot at 10 × first digit + second digit points at its
  // row, and slots with no code stay null. For "27" that is slot 2*10+7 = 27, the checking debit.
  // "25" passes the digit check but finds a null slot, so nullptr is returned.
  static const auto index = [] {
    std::array<const TransactionCodeInfo *, 100> t{};
    for (const auto &row : TRANSACTION_CODES)
      t[(row.code[0] - '0') * 10 + (row.code[1] - '0')] = &row;
    return t;
  }();
  // The digit check above keeps this index between 20 and 59, inside the array.
  return index[(code[0] - u'0') * 10 + (code[1] - u'0')];
}

// The input must match one of the four service class codes exactly: "220" is accepted, but " 220"
// and "22" are not.
bool isServiceClassCode(std::u16string_view c) {
  return inTable(SERVICE_CLASS_CODES, c);
}
bool isSecCode(std::u16string_view c) {
  return inTable(SEC_CODES, c);
}
bool isSingleAddendaSec(std::u16string_view c) {
  return inTable(SINGLE_ADDENDA_SEC, c);
}
bool isDebitOnlySec(std::u16string_view c) {
  return inTable(DEBIT_ONLY_SEC, c);
}

} // namespace ach
