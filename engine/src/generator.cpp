/*
 * Turns CSV rows and a generator config into the text of a one-batch ACH file, or into error
 * messages. generate checks the config, writes the file and batch headers, then folds and checks
 * each row's fields. While no message has been recorded, it hands each row to Writer, which
 * appends the entry detail and any 05 addenda. It may then add a balancing offset entry and checks
 * that counts and totals fit the control fields. It patches the batch header's service class,
 * writes both control records and pads with all-9 records to a whole block; any message empties
 * the text.
 */
#include "ach/generator.hpp"

#include "ach/analysis.hpp"
#include "ach/codes.hpp"
#include "ach/fold.hpp"
#include "ach/recalc.hpp"
#include "ach/size_limit.hpp"
#include "ach/values.hpp"

#include <algorithm>

namespace ach {

namespace {

// Each preset holds a key, a label, a routing number, a bank name and a flag; the flag is true
// exactly for the two presets whose labels say Balanced Offset.
constexpr BankPreset BANK_PRESETS[] = {
    {"standard", "Standard Unbalanced (Most Banks / Gusto / Mercury)", "021000021",
     "JPMORGAN CHASE", false},
    {"chase_balanced", "JPMorgan Chase (Balanced Offset)", "021000021", "JPMORGAN CHASE", true},
    {"wells_balanced", "Wells Fargo (Balanced Offset)", "121000248", "WELLS FARGO BANK", true},
    {"bofa", "Bank of America (Unbalanced)", "026009593", "BANK OF AMERICA", false},
};

// Folded to ASCII and trimmed: what a required text is checked on, so that a name folding to
// nothing but spaces counts as blank.
std::u16string folded(std::u16string_view s) {
  return std::u16string(trim(toAsciiSafe(s)));
}
std::u16string foldedUpper(std::u16string_view s) {
  return asciiUpper(folded(s));
}

bool contains(std::u16string_view s, std::u16string_view part) {
  return s.find(part) != std::u16string_view::npos;
}

// YYMMDD or YYYY-MM-DD, a real date of 2000..2099 (the years six digits can name); YYMMDD out.
std::optional<std::u16string> effectiveYYMMDD(std::u16string_view raw) {
  std::u16string_view s = trim(raw);
  if (s.size() == 6 && parseYYMMDD(s))
    return std::u16string(s);
  // The six-digit result keeps only the year's last two digits, so requiring a leading 20 stops a
  // 19xx day being read as 20xx; the result is parsed again to refuse impossible days.
  if (std::optional<std::u16string> yymmdd = yymmddOfIsoDay(s); yymmdd && s.starts_with(u"20")) {
    if (parseYYMMDD(*yymmdd))
      return yymmdd;
  }
  return std::nullopt;
}

void append(std::u16string &out, std::string_view utf8) {
  appendUtf8(out, utf8);
}

// quoted("Invalid amount ", u"12x", ".") gives Invalid amount "12x". and shows the raw cell, not
// its folded form.
std::u16string quoted(const char *before, std::u16string_view raw, const char *after) {
  std::u16string m = u16(before);
  m += u'"';
  m += raw;
  m += u'"';
  appendUtf8(m, after);
  return m;
}

std::u16string rowPrefix(size_t i) {
  std::u16string m = u16("CSV row ");
  // Adds 2 so the first data row, index 0, reads as CSV row 2, with a header line counted as row
  // 1.
  appendInt(m, static_cast<int64_t>(i) + 2);
  m += u": ";
  return m;
}

std::u16string money(int64_t cents) {
  return formatMoney(static_cast<double>(cents));
}

// The prenote code of the same account and direction as code; none for loan debits.
std::optional<std::string_view> prenoteOf(std::string_view code) {
  const TransactionCodeInfo *info = lookupTransactionCode(u16(code));
  if (!info)
    return std::nullopt;
  // Takes the first Prenote code in the table whose account and direction both match.
  for (const TransactionCodeInfo &t : transactionCodes())
    if (t.kind == TxKind::Prenote && t.account == info->account && t.direction == info->direction)
      return t.code;
  return std::nullopt;
}

// Folds s into out (reused, so rows cost no allocation), trimmed; upper-cased when asked. The
// fold leaves printable ASCII only, where the one space character left to trim is " ".
void foldInto(std::u16string &out, std::u16string_view s, bool upper) {
  out.clear();
  appendAsciiSafe(out, s);
  // Empty or all-space text gives npos and an empty result; otherwise trailing then leading spaces
  // go, so "  AB " becomes "AB". Cutting the trailing side first guarantees find_first_not_of
  // finds a character.
  size_t end = out.find_last_not_of(u' ');
  if (end == std::u16string::npos) {
    out.clear();
    return;
  }
  out.resize(end + 1);
  out.erase(0, out.find_first_not_of(u' '));
  if (upper)
    for (char16_t &c : out)
      c = asciiUpper(c);
}

// One entry as it is written: the row's values after reading and checks.
struct Entry {
  // Defaults to 22, the code generate falls back to when a row's type can't be resolved.
  std::string_view tc = "22";
  std::u16string routing; // nine digits
  std::u16string account;
  int64_t cents = 0;
  std::u16string id, name, addenda;
};

// Writes the batch's entries and their addenda, each record followed by CR LF; every value has
// been checked against its field's width.
class Writer {
public:
  // Resolves each field by name once, from the CTX entry layout when ctx is set, so writing an
  // entry needs no lookups.
  Writer(std::u16string &out, std::u16string_view odfi, bool ctx)
      : out_(out), odfi_(odfi), id_(ctx ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL) {
    const Layout &l = layout(id_);
    code_ = fieldDef(l, "transactionCode");
    rdfi_ = fieldDef(l, "rdfiId");
    account_ = fieldDef(l, "dfiAccountNumber");
    amount_ = fieldDef(l, "amount");
    ident_ = fieldDef(l, "identificationNumber");
    addendaCount_ = fieldDef(l, "numberOfAddenda"); // the CTX layout's only
    name_ = fieldDef(l, "receiverName");
    indicator_ = fieldDef(l, "addendaIndicator");
  }

  // Writes the entry with trace sequence seq; its RDFI identification, which the entry hash sums.
  int64_t entry(const Entry &e, int64_t seq) {
    const bool hasAddenda = !e.addenda.empty();
    std::span<char16_t> r = appendBlankRecord(out_, id_);
    // The code is two ASCII digits, widened to UTF-16 one by one.
    const char16_t code[] = {static_cast<char16_t>(e.tc[0]), static_cast<char16_t>(e.tc[1])};
    writeText(r, *code_, std::u16string_view(code, 2));
    writeText(r, entryRouting(), e.routing);
    writeText(r, *account_, e.account);
    writeNumber(r, *amount_, e.cents);
    writeText(r, *ident_, e.id);
    // The plain layout has no such field, so only CTX entries carry an addenda count.
    if (addendaCount_)
      writeNumber(r, *addendaCount_, hasAddenda ? 1 : 0);
    writeText(r, *name_, e.name);
    writeNumber(r, *indicator_, hasAddenda ? 1 : 0);
    writeText(r, traceOdfi(), odfi_);
    writeNumber(r, traceSequence(), seq);
    // Read back from the record just filled rather than derived from e.routing, so the hash adds
    // exactly the digits the field holds; an unreadable field counts as 0.
    const int64_t rdfi = readNumber(std::u16string_view(r.data(), r.size()), *rdfi_).value_or(0);
    out_ += u"\r\n";
    // At most one addenda per entry: type 05, sequence 1, and the entry's own trace sequence,
    // which ties it to the entry.
    if (hasAddenda) {
      const Layout &a = layout(LayoutId::ADDENDA_05);
      std::span<char16_t> ar = appendBlankRecord(out_, LayoutId::ADDENDA_05);
      writeText(ar, a.fields[a05::addendaTypeCode], u"05");
      writeText(ar, a.fields[a05::paymentRelatedInfo], e.addenda);
      writeNumber(ar, a.fields[a05::addendaSequenceNumber], 1);
      writeNumber(ar, a.fields[a05::entryDetailSequenceNumber], seq);
      out_ += u"\r\n";
    }
    return rdfi;
  }

private:
  // out_ appends to the caller's result text; odfi_ views generate's dest string, which lives for
  // the whole call.
  std::u16string &out_;
  std::u16string_view odfi_;
  LayoutId id_;
  const FieldDef *code_, *rdfi_, *account_, *amount_, *ident_, *addendaCount_, *name_, *indicator_;
};

// Records are written while the rows are read, as long as nothing has been refused; the first
// message stops the writing and the rows are only checked from then on.
GeneratorResult generate(const CellGrid &rows, const CsvColumnMap &map, const GeneratorConfig &cfg,
                         const LocalDateTime &now, bool prenotes) {
  GeneratorResult res;
  std::vector<std::u16string> &errors = res.errors;

  const std::u16string dest = digitsOf(cfg.destRouting);
  if (!isValidRouting(dest))
    errors.push_back(
        u16("Destination bank routing number must be a valid 9-digit ABA routing number."));
  // The ODFI is the destination's DFI identification: its fields take the routing number's
  // first digits.
  const std::u16string_view odfi = dest;
  const std::u16string originId = foldedUpper(cfg.originId);
  if (originId.empty())
    errors.push_back(u16("Originator ID / Tax ID is required."));
  // Only an empty company ID falls back to the originator ID; either way the value is folded,
  // trimmed and upper-cased.
  const std::u16string companyId =
      foldedUpper(cfg.companyId.empty() ? cfg.originId : cfg.companyId);
  if (folded(cfg.companyName).empty())
    errors.push_back(u16("Company Name is required."));
  const std::optional<std::u16string> effective = effectiveYYMMDD(cfg.effectiveDate);
  if (!effective)
    errors.push_back(u16("Effective date must be YYMMDD or YYYY-MM-DD."));
  const Layout &BH = layout(LayoutId::BATCH_HEADER);
  // Blank becomes PPD; longer codes are cut to the field width, so "webx" becomes WEB, while a
  // shorter one such as "PP" keeps its length and is refused.
  std::u16string sec = foldedUpper(cfg.secCode);
  if (sec.empty())
    sec = u"PPD";
  const auto secWidth = static_cast<size_t>(BH.fields[bh::secCode].width());
  sec.resize(std::min(sec.size(), secWidth));
  if (sec.size() != secWidth)
    errors.push_back(u16("SEC code must be three characters."));
  // Only the exact code CTX selects the entry layout with an addenda count.
  const bool ctx = sec == u"CTX";

  std::u16string &out = res.text;
  // Built even when the config failed; it only writes while errors stays empty.
  Writer writer(out, odfi, ctx);
  const Layout &FH = layout(LayoutId::FILE_HEADER), &BC = layout(LayoutId::BATCH_CONTROL),
               &FC = layout(LayoutId::FILE_CONTROL);
  // Kept as an offset, not a span, because the service class is patched after many appends.
  const size_t batchHeaderAt = RECORD_STRIDE; // the second record
  // Headers are written only for a valid config; with messages already recorded, the rows below
  // are still checked so every problem is reported at once.
  if (errors.empty()) {
    size_t addendaCells = 0;
    // Prenote batches drop addenda, so their cells are not counted.
    if (!prenotes)
      for (size_t i = 0; i < rows.rowCount(); ++i)
        addendaCells += !rows.cell(i, map.addendaCol).empty();
    // Headers, controls and an offset entry at most, besides one record per row and addenda.
    if (recordsTooLarge(rows.rowCount() + addendaCells + 5)) {
      errors.push_back(tooLargeMessage());
      return res;
    }
    // One block's worth extra leaves room for the filler records; each record is RECORD_LENGTH
    // characters plus CR LF.
    out.reserve((rows.rowCount() + addendaCells + 5 + BLOCKING_FACTOR) * (RECORD_LENGTH + 2));

    // Last two digits, kept non-negative: 123 gives 23 and -7 gives 93, since C++ % keeps the
    // dividend's sign.
    auto two = [](int v) { return (v % 100 + 100) % 100; };
    std::span<char16_t> fileHeader = appendBlankRecord(out, LayoutId::FILE_HEADER);
    writeNumber(fileHeader, FH.fields[fh::priorityCode], 1);
    // A space precedes the nine destination digits in the immediate destination field.
    writeText(fileHeader, FH.fields[fh::immediateDestination], u" " + dest);
    writeText(fileHeader, FH.fields[fh::immediateOrigin], originId);
    writeNumber(fileHeader, FH.fields[fh::fileCreationDate],
                two(now.year) * 10000 + two(now.month) * 100 + two(now.day));
    writeNumber(fileHeader, FH.fields[fh::fileCreationTime], two(now.hour) * 100 + two(now.minute));
    writeText(fileHeader, FH.fields[fh::fileIdModifier], u"A");
    writeNumber(fileHeader, FH.fields[fh::recordSize], RECORD_LENGTH);
    writeNumber(fileHeader, FH.fields[fh::blockingFactor], BLOCKING_FACTOR);
    writeNumber(fileHeader, FH.fields[fh::formatCode], 1);
    writeText(fileHeader, FH.fields[fh::immediateDestinationName],
              asciiUpper(toAsciiSafe(cfg.destName)));
    writeText(fileHeader, FH.fields[fh::immediateOriginName],
              asciiUpper(toAsciiSafe(cfg.originName.empty() ? cfg.companyName : cfg.originName)));
    out += u"\r\n";

    std::span<char16_t> batchHeader = appendBlankRecord(out, LayoutId::BATCH_HEADER);
    // The service class is set once every entry is known.
    writeText(batchHeader, BH.fields[bh::companyName], asciiUpper(toAsciiSafe(cfg.companyName)));
    writeText(batchHeader, BH.fields[bh::companyIdentification], companyId);
    writeText(batchHeader, BH.fields[bh::secCode], sec);
    writeText(batchHeader, BH.fields[bh::companyEntryDescription],
              asciiUpper(toAsciiSafe(cfg.entryDesc.empty() ? u"PAYROLL" : cfg.entryDesc)));
    writeText(batchHeader, BH.fields[bh::effectiveEntryDate], *effective);
    writeNumber(batchHeader, BH.fields[bh::originatorStatusCode], 1);
    writeText(batchHeader, BH.fields[bh::originatingDfi], odfi);
    writeNumber(batchHeader, BH.fields[bh::batchNumber], 1);
    out += u"\r\n";
  }

  int64_t credit = 0, debit = 0, addendaCount = 0, hash = 0, entries = 0;
  bool hasCredit = false, hasDebit = false;
  // Records a message prefixed with the row's CSV number; any message also stops the writer, which
  // runs only while errors is empty.
  auto rowMessage = [&](size_t i, std::u16string_view text) {
    std::u16string m = rowPrefix(i);
    m += text;
    errors.push_back(std::move(m));
  };
  // The plain entry layout's width is used for both layouts.
  const auto accountWidth =
      static_cast<size_t>(field(LayoutId::ENTRY_DETAIL, ed::dfiAccountNumber).width());
  // One Entry is reused for every row so its strings keep their capacity; each of its fields is
  // reset or refilled below before use.
  Entry e;
  for (size_t i = 0; i < rows.rowCount(); ++i) {
    foldInto(e.name, rows.cell(i, map.nameCol), true);
    if (e.name.empty())
      rowMessage(i, u"Receiver Name is blank.");

    std::u16string_view rawRouting = rows.cell(i, map.routingCol);
    // Only digits are kept, so "021-000-021" is checked as 021000021, while the message quotes the
    // raw cell.
    e.routing.clear();
    for (char16_t c : rawRouting)
      if (isDigit(c))
        e.routing += c;
    if (!isValidRouting(e.routing))
      rowMessage(i, quoted("Invalid routing number ", rawRouting, "."));

    std::u16string_view rawAccount = rows.cell(i, map.accountCol);
    foldInto(e.account, rawAccount, false);
    if (e.account.empty())
      rowMessage(i, u"Account number is blank.");
    else if (e.account.size() > accountWidth) // cutting it would pay another account
      rowMessage(i, quoted("Account number ", rawAccount, " is longer than 17 characters."));

    // In prenote mode the amount column is not read and every entry is $0.00.
    Cents amount{Cents::Ok, 0};
    std::u16string_view rawAmount = rows.cell(i, map.amountCol);
    if (!prenotes) {
      amount = parseCents(rawAmount);
      if (amount.status == Cents::Invalid)
        rowMessage(i, quoted("Invalid amount ", rawAmount, "."));
      else if (amount.status == Cents::TooLarge)
        rowMessage(i, quoted("Amount ", rawAmount,
                             " is too large for one entry (at most $99,999,999.99)."));
    }

    std::u16string_view rawType = rows.cell(i, map.typeCol);
    // A blank type falls back to 22.
    std::optional<std::string_view> code = resolveTxCode(rawType, "22");
    if (!code)
      rowMessage(i, quoted("Unrecognized transaction type ", rawType, "."));
    // Prenote mode replaces the code with its prenote counterpart; when there is none, code
    // becomes empty after the message, so the row adds to no total.
    if (code && prenotes) {
      std::optional<std::string_view> p = prenoteOf(*code);
      if (!p) {
        std::u16string m = u16("Transaction code ");
        append(m, *code);
        append(m, " has no prenote code.");
        rowMessage(i, m);
      }
      code = p;
    }

    foldInto(e.id, rows.cell(i, map.idCol), true);
    if (prenotes)
      e.addenda.clear();
    else
      foldInto(e.addenda, rows.cell(i, map.addendaCol), true);

    e.cents = 0;
    // Totals only count rows whose code and amount both resolved; a nonzero amount on a prenote or
    // zero-dollar code is still added, but its message keeps the file from being written.
    if (code && amount.status == Cents::Ok) {
      const TransactionCodeInfo *info = lookupTransactionCode(u16(*code));
      if ((info->kind == TxKind::Prenote || info->kind == TxKind::Zero) && amount.value != 0) {
        std::u16string m = u16("Prenote/zero-dollar transaction code ");
        append(m, *code);
        append(m, " must have $0.00 amount.");
        rowMessage(i, m);
      }
      (info->direction == Direction::Debit ? debit : credit) += amount.value;
      e.cents = amount.value;
    }
    // A row with no usable code is taken as 22 here; it already carries a message, so this only
    // feeds a service class that will not be written.
    e.tc = code.value_or("22");
    const TransactionCodeInfo *info = lookupTransactionCode(u16(e.tc));
    (info->direction == Direction::Debit ? hasDebit : hasCredit) = true;
    if (!e.addenda.empty())
      ++addendaCount;
    // entries doubles as the trace sequence, starting at 1; records written before a later row
    // fails are discarded when the text is emptied.
    ++entries;
    if (errors.empty())
      hash += writer.entry(e, entries);
  }
  if (rows.rowCount() == 0)
    errors.push_back(u16("CSV contains no data rows."));

  // Runs only when credits and debits differ: credits 500000 and debits 120000 cents give diff
  // 380000, a debit entry (27) for that much, after which both totals are 500000. Prenote batches
  // never get one.
  if (cfg.balancedOffset && !prenotes && credit != debit) {
    Entry o;
    const int64_t diff = credit - debit;
    o.tc = diff > 0 ? "27" : "22";
    o.cents = diff > 0 ? diff : -diff;
    (diff > 0 ? debit : credit) += o.cents;
    (diff > 0 ? hasDebit : hasCredit) = true;
    // A blank offset routing number falls back to the destination's.
    o.routing = digitsOf(isBlank(cfg.offsetRouting) ? cfg.destRouting : cfg.offsetRouting);
    if (!isValidRouting(o.routing))
      errors.push_back(
          u16("Balancing offset routing number must be a valid 9-digit routing number."));
    o.account = folded(cfg.offsetAccount);
    if (o.account.empty())
      errors.push_back(u16("Balancing offset account number is required when \"Add balancing "
                           "offset\" is enabled."));
    else if (o.account.size() > accountWidth)
      errors.push_back(u16("Balancing offset account number is longer than 17 characters."));
    if (o.cents > MAX_ENTRY_CENTS) {
      std::u16string m = u16("Balancing offset amount ");
      m += money(o.cents);
      append(m, " is too large for one entry (at most $99,999,999.99).");
      errors.push_back(std::move(m));
    }
    o.id = u"OFFSET";
    // Named after the company, folded and upper-cased like the batch header's name.
    o.name = asciiUpper(toAsciiSafe(cfg.companyName));
    ++entries;
    if (errors.empty())
      hash += writer.entry(o, entries);
  }

  // What the control records must hold has to fit their fields.
  const int64_t records = entries + addendaCount;
  if (!fitsField(BC.fields[bc::entryAddendaCount], records)) {
    std::u16string m = u16("The batch would hold ");
    appendInt(m, records);
    append(m, " entry and addenda records; at most 999,999 fit in one batch.");
    errors.push_back(std::move(m));
  }
  // Both totals are measured against the total-credit field.
  for (auto [total, word] : {std::pair{credit, "credit"}, std::pair{debit, "debit"}}) {
    if (fitsField(BC.fields[bc::totalCredit], total))
      continue;
    std::u16string m = u16("Total ");
    append(m, word);
    m += u' ';
    m += money(total);
    append(m, " is too large for one batch (at most $9,999,999,999.99).");
    errors.push_back(std::move(m));
  }

  // Counts and totals are reported even when errors follow.
  res.entryCount = entries;
  res.totalCreditCents = credit;
  res.totalDebitCents = debit;
  if (!errors.empty()) {
    // Swapping with an empty string frees the buffer, which clear would keep, and returns no
    // partial file.
    std::u16string().swap(out);
    return res;
  }

  // 200 for mixed credits and debits, 225 for debits only, otherwise 220.
  const std::u16string_view serviceClass = hasCredit && hasDebit ? u"200"
                                           : hasDebit            ? u"225"
                                                                 : u"220";
  // A new span from the saved offset, since appends after the header may have reallocated the
  // string and left batchHeader pointing at freed memory.
  writeText(std::span<char16_t>(out.data() + batchHeaderAt, RECORD_LENGTH),
            BH.fields[bh::serviceClassCode], serviceClass);
  // The sum of RDFI identifications is reduced by HASH_MOD so that it fits the hash fields.
  hash %= HASH_MOD;
  // File header, batch header, batch control and file control, plus every entry and addenda
  // record.
  const auto lineCount = static_cast<size_t>(4 + records);

  std::span<char16_t> batchControl = appendBlankRecord(out, LayoutId::BATCH_CONTROL);
  writeText(batchControl, BC.fields[bc::serviceClassCode], serviceClass);
  writeNumber(batchControl, BC.fields[bc::entryAddendaCount], records);
  writeNumber(batchControl, BC.fields[bc::entryHash], hash);
  writeNumber(batchControl, BC.fields[bc::totalDebit], debit);
  writeNumber(batchControl, BC.fields[bc::totalCredit], credit);
  writeText(batchControl, BC.fields[bc::companyIdentification], companyId);
  writeText(batchControl, BC.fields[bc::originatingDfi], odfi);
  writeNumber(batchControl, BC.fields[bc::batchNumber], 1);
  out += u"\r\n";

  std::span<char16_t> fileControl = appendBlankRecord(out, LayoutId::FILE_CONTROL);
  writeNumber(fileControl, FC.fields[fc::batchCount], 1);
  // Rounds up to whole blocks: 23 records with a blocking factor of 10 make 3 blocks.
  writeNumber(fileControl, FC.fields[fc::blockCount],
              static_cast<int64_t>((lineCount + BLOCKING_FACTOR - 1) / BLOCKING_FACTOR));
  writeNumber(fileControl, FC.fields[fc::entryAddendaCount], records);
  writeNumber(fileControl, FC.fields[fc::entryHash], hash);
  writeNumber(fileControl, FC.fields[fc::totalDebit], debit);
  writeNumber(fileControl, FC.fields[fc::totalCredit], credit);
  out += u"\r\n";

  // Fills the last block with records of all 9s: from 23 records with a factor of 10, seven are
  // added to reach 30.
  for (size_t i = lineCount; i % BLOCKING_FACTOR != 0; ++i) {
    out.append(static_cast<size_t>(RECORD_LENGTH), u'9');
    out += u"\r\n";
  }

  // The label gives the entry count, then the credit and debit totals, joined by middle dots.
  appendInt(res.summaryLabel, res.entryCount);
  append(res.summaryLabel, " entries \u00b7 CR ");
  res.summaryLabel += money(credit);
  append(res.summaryLabel, " \u00b7 DR ");
  res.summaryLabel += money(debit);
  return res;
}

// Each inner vector becomes one grid row, even an empty one.
CellGrid gridOf(const std::vector<std::vector<std::u16string>> &rows) {
  CellGrid g;
  for (const auto &row : rows) {
    for (const auto &cell : row)
      g.addCell(cell);
    g.endRow();
  }
  return g;
}

} // namespace

// A header line and five rows covering checking and savings credits, a prenote at 0.00 and one row
// with addenda; the last row has no trailing newline.
const std::string_view SAMPLE_CSV =
    "Name,Routing,Account,Amount,Type,ID,Addenda\n"
    "JOHN A SMITH,021000021,000123456789,2450.75,credit,EMP0001,\n"
    "MARIA GARCIA,111000614,9876543210,1983.20,credit,EMP0002,\n"
    "DAVID CHEN,321070780,55500011,3125.00,savings credit,EMP0003,\n"
    "ROBERT WILLIAMS,121000358,33300077,0.00,prenote,EMP0004,\n"
    "NORTHWIND SUPPLY CO,026009593,7788990011,1250.00,credit,"
    "INV-20931,INV 20931 NET30";

std::span<const BankPreset> bankPresets() {
  return BANK_PRESETS;
}

// Only ASCII letters are lower-cased: the words matched are ASCII, and no other character's
// Unicode lower case holds one of their letters (only U+0130 and U+212A map to ASCII, to "i"
// and "k"), so this reads every type as full Unicode lower-casing would.
std::optional<std::string_view> resolveTxCode(std::u16string_view raw, std::string_view def) {
  // Matching ignores case and surrounding spaces.
  const std::u16string t = asciiLower(trim(raw));
  if (t.empty())
    return def;
  // A value the code table recognizes, such as 27, is taken as is before any keyword match.
  if (const TransactionCodeInfo *info = lookupTransactionCode(t))
    return info->code;
  // Prenote is checked before savings and debit, so "prenote savings debit" gives 38; "deb" wins
  // over "cred", so "debit/credit" gives 27; dr and cr match only as the whole text.
  const bool sav = contains(t, u"sav"), deb = contains(t, u"deb");
  if (contains(t, u"prenote")) {
    if (sav)
      return deb ? "38" : "33";
    return deb ? "28" : "23";
  }
  if (sav)
    return deb ? "37" : "32";
  if (deb || t == u"dr")
    return "27";
  if (contains(t, u"cred") || t == u"cr")
    return "22";
  return std::nullopt;
}

GeneratorResult csvToAch(const CellGrid &rows, const CsvColumnMap &map, const GeneratorConfig &cfg,
                         const LocalDateTime &now) {
  // A payment batch: amounts are read, addenda kept, and the offset follows the config.
  return generate(rows, map, cfg, now, false);
}

GeneratorResult csvToAch(const std::vector<std::vector<std::u16string>> &rows,
                         const CsvColumnMap &map, const GeneratorConfig &cfg,
                         const LocalDateTime &now) {
  // Copies the rows into a grid first.
  return generate(gridOf(rows), map, cfg, now, false);
}

GeneratorResult buildPrenoteBatch(const CellGrid &rows, const GeneratorConfig &cfg,
                                  const LocalDateTime &now) {
  // A copy with description PRENOTE and the offset off; rows are read through PAYEE_ROW_MAP
  // instead of a caller's column map.
  GeneratorConfig c = cfg;
  c.entryDesc = u"PRENOTE";
  c.balancedOffset = false;
  return generate(rows, PAYEE_ROW_MAP, c, now, true);
}

GeneratorResult buildPrenoteBatch(const std::vector<std::vector<std::u16string>> &rows,
                                  const GeneratorConfig &cfg, const LocalDateTime &now) {
  // Copies the rows into a grid first.
  return buildPrenoteBatch(gridOf(rows), cfg, now);
}

} // namespace ach
