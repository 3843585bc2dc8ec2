// CSV → ACH generation: the file it writes, every message it can refuse with, and the readers of
// amounts and type words.
#include "ach/autofix.hpp"
#include "ach/fold.hpp"
#include "ach/generator.hpp"
#include "ach/recalc.hpp"
#include "test_util.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ach;
using namespace ach::test;

namespace {

// NOW is the caller's clock for csvToAch; the file header's creation date and time (261127, 0915)
// are taken from it.
const LocalDateTime NOW{2026, 11, 27, 9, 15};
// TODAY is passed to analyzeAch through issueCodes as the date the checker works from.
const CivilDate TODAY{2026, 11, 27};

// validConfig passes every check, so a case that changes one field can trace its message to that
// field alone.
GeneratorConfig validConfig() {
  GeneratorConfig c;
  c.destRouting = u"021000021";
  c.destName = u"JPMorgan Chase";
  c.originId = u"1234567890";
  c.originName = u"Acme Widgets Inc";
  c.companyName = u"Acme Widgets Inc";
  c.companyId = u"1234567890";
  c.secCode = u"PPD";
  c.entryDesc = u"Payroll";
  c.effectiveDate = u"2026-12-01";
  return c;
}

using Rows = std::vector<std::vector<std::u16string>>;

// records copies each split record into its own string, so tests can keep, index and compare them.
std::vector<std::u16string> records(const std::u16string &text) {
  std::vector<std::u16string> out;
  for (auto l : splitRecords(text).lines)
    out.emplace_back(l);
  return out;
}

std::vector<std::string> strings(const std::vector<std::u16string> &v) {
  std::vector<std::string> out;
  for (const auto &s : v)
    out.push_back(s8(s));
  return out;
}

// Only the issue codes are kept; an empty list means the checker found nothing.
std::vector<std::string> issueCodes(const std::u16string &text) {
  std::vector<std::string> out;
  for (const auto &i : analyzeAch(text, {TODAY}).allIssues())
    out.emplace_back(i.code);
  return out;
}

} // namespace

TEST(Generator, SampleCsvMakesTheTenRecordFileThatPassesAndNeedsNoRepair) {
  CsvTable t = parseCsv(u16(SAMPLE_CSV));
  EXPECT_EQ(strings(t.headers), (std::vector<std::string>{"Name", "Routing", "Account", "Amount",
                                                          "Type", "ID", "Addenda"}));
  ASSERT_EQ(t.rows.size(), 5u);
  GeneratorResult r = csvToAch(t.rows, PAYEE_ROW_MAP, validConfig(), NOW);
  // The streamed message is evaluated only when the assertion fails, that is, when errors is not
  // empty, so r.errors[0] exists there.
  ASSERT_TRUE(r.errors.empty()) << s8(r.errors[0]);
  EXPECT_EQ(r.entryCount, 5);
  // 245075 + 198320 + 312500 + 0 + 125000 = 880895 cents, which the label shows as $8,808.95.
  EXPECT_EQ(r.totalCreditCents, 245075 + 198320 + 312500 + 0 + 125000);
  EXPECT_EQ(r.totalDebitCents, 0);
  EXPECT_EQ(s8(r.summaryLabel), "5 entries \u00b7 CR $8,808.95 \u00b7 DR $0.00");

  auto recs = records(r.text);
  // File header, batch header, five entries, one addenda, batch control and file control make 10
  // records, already a multiple of ten, so no padding records are added.
  ASSERT_EQ(recs.size(), 10u);
  std::string types;
  for (const auto &l : recs) {
    EXPECT_EQ(l.size(), 94u);
    // Each record's first character is its record type; the cast works because these are ASCII
    // digits.
    types += static_cast<char>(l[0]);
  }
  EXPECT_EQ(types, "1566666789");
  // Priority 01, then a blank and the destination routing, the origin id, the creation date and
  // time from NOW, file id modifier A, record size 094, blocking factor 10 and format 1. After
  // these come both names upper-cased and padded to 23, and an 8-character blank reference.
  EXPECT_EQ(recs[0], u"101 021000021"
                     u"1234567890"
                     u"261127"
                     u"0915"
                     u"A094101" +
                         pad(u"JPMORGAN CHASE", 23) + pad(u"ACME WIDGETS INC", 23) + pad(u"", 8));
  EXPECT_EQ(s8(recs[1].substr(0, 4)), "5220");
  // Columns 51-63 hold the SEC code and then the entry description, upper-cased and padded to 10.
  EXPECT_EQ(s8(recs[1].substr(50, 13)), "PPDPAYROLL   ");
  EXPECT_EQ(s8(recs[1].substr(69, 6)), "261201");
  // Index 78 is column 79, the addenda indicator.
  EXPECT_EQ(recs[6][78], u'1'); // the vendor's entry has its addenda
  // The addenda record is 7 and 05, then 80 columns of payment text, addenda sequence 0001, and
  // the last seven digits of its entry's trace, 0000005.
  EXPECT_EQ(recs[7], u"705" + pad(u"INV 20931 NET30", 80) +
                         u"0001"
                         u"0000005");
  // Batch count 000001 and block count 000001: 10 records make one block of ten.
  EXPECT_EQ(s8(recs[9].substr(0, 13)), "9000001000001");
  EXPECT_EQ(r.text.substr(r.text.size() - 2), u"\r\n");

  // The generated file must be a fixed point of autoFixAch: no fixes, no change, the same text.
  EXPECT_TRUE(issueCodes(r.text).empty());
  AutoFixResult fx = autoFixAch(r.text);
  EXPECT_TRUE(fx.fixes.empty());
  EXPECT_FALSE(fx.changed);
  EXPECT_EQ(fx.text, r.text);
}

TEST(Generator, EveryMessageComesFromTheInputThatCausesIt) {
  struct Case {
    const char *name;
    Rows rows;
    std::function<void(GeneratorConfig &)> cfg;
    std::vector<std::string> errors;
  };
  // Cell order is name, routing, account, amount, type, id, addenda, matching the sample headers
  // checked above.
  const Rows one = {{u"JANE DOE", u"021000021", u"12345", u"10.00", u"credit", u"", u""}};
  auto same = [](GeneratorConfig &) {};
  // withRow edits a copy of one by column index, so each case breaks exactly the cells it names.
  auto withRow = [&](std::initializer_list<std::pair<int, std::u16string>> cells) {
    Rows r = one;
    for (auto &[col, v] : cells)
      r[0][static_cast<size_t>(col)] = v;
    return r;
  };
  // Row numbers in messages count the CSV header as row 1, so the first data row is row 2.
  std::vector<Case> cases = {
      {"destination routing",
       one,
       [](GeneratorConfig &c) { c.destRouting = u"021000022"; },
       {"Destination bank routing number must be a valid 9-digit ABA routing number."}},
      {"origin id",
       one,
       [](GeneratorConfig &c) { c.originId = u"  "; },
       {"Originator ID / Tax ID is required."}},
      {"company name",
       one,
       [](GeneratorConfig &c) { c.companyName = u" \t"; },
       {"Company Name is required."}},
      {"company name folding to blanks",
       one,
       [](GeneratorConfig &c) { c.companyName = u"\u4e2d\u6587"; },
       {"Company Name is required."}},
      {"effective date",
       one,
       [](GeneratorConfig &c) { c.effectiveDate = u"12/01/2026"; },
       {"Effective date must be YYMMDD or YYYY-MM-DD."}},
      {"effective date that does not exist",
       one,
       [](GeneratorConfig &c) { c.effectiveDate = u"2026-02-30"; },
       {"Effective date must be YYMMDD or YYYY-MM-DD."}},
      {"name", withRow({{0, u""}}), same, {"CSV row 2: Receiver Name is blank."}},
      {"name folding to blanks",
       withRow({{0, u"\u5f20\u4f1f"}}),
       same,
       {"CSV row 2: Receiver Name is blank."}},
      {"routing",
       withRow({{1, u" 02100002X "}}),
       same,
       {"CSV row 2: Invalid routing number \" 02100002X \"."}},
      {"account", withRow({{2, u"   "}}), same, {"CSV row 2: Account number is blank."}},
      {"account too long",
       withRow({{2, u"123456789012345678"}}),
       same,
       {"CSV row 2: Account number \"123456789012345678\" is longer than 17 characters."}},
      {"amount", withRow({{3, u"12,50"}}), same, {"CSV row 2: Invalid amount \"12,50\"."}},
      {"amount too large",
       withRow({{3, u"$100,000,000.00"}}),
       same,
       {"CSV row 2: Amount \"$100,000,000.00\" is too large for one entry (at most "
        "$99,999,999.99)."}},
      {"type",
       withRow({{4, u"transfer"}}),
       same,
       {"CSV row 2: Unrecognized transaction type \"transfer\"."}},
      {"prenote with an amount",
       withRow({{4, u"prenote"}, {3, u"1.00"}}),
       same,
       {"CSV row 2: Prenote/zero-dollar transaction code 23 must have $0.00 amount."}},
      {"no rows", {}, same, {"CSV contains no data rows."}},
      {"offset routing",
       one,
       [](GeneratorConfig &c) {
         // The offset account is set, so only the routing message appears.
         c.balancedOffset = true;
         c.offsetRouting = u"123";
         c.offsetAccount = u"999";
       },
       {"Balancing offset routing number must be a valid 9-digit routing number."}},
      {"offset account",
       one,
       [](GeneratorConfig &c) { c.balancedOffset = true; },
       {"Balancing offset account number is required when \"Add balancing offset\" is enabled."}},
      {"SEC code",
       one,
       [](GeneratorConfig &c) { c.secCode = u"PP"; },
       {"SEC code must be three characters."}},
      {"everything in order, rows numbered from 2",
       {one[0], {u"", u"1", u"", u"x", u"wire", u"", u""}},
       [](GeneratorConfig &c) {
         // With all four header fields blank and a bad second row, the expected list shows header
         // messages first, then that row's messages in column order. The valid first row adds
         // none.
         c.destRouting = u"";
         c.originId = u"";
         c.companyName = u"";
         c.effectiveDate = u"";
       },
       {"Destination bank routing number must be a valid 9-digit ABA routing number.",
        "Originator ID / Tax ID is required.", "Company Name is required.",
        "Effective date must be YYMMDD or YYYY-MM-DD.", "CSV row 3: Receiver Name is blank.",
        "CSV row 3: Invalid routing number \"1\".", "CSV row 3: Account number is blank.",
        "CSV row 3: Invalid amount \"x\".", "CSV row 3: Unrecognized transaction type \"wire\"."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GeneratorConfig cfg = validConfig();
    c.cfg(cfg);
    GeneratorResult r = csvToAch(c.rows, PAYEE_ROW_MAP, cfg, NOW);
    EXPECT_EQ(strings(r.errors), c.errors);
    // Any refusal leaves both text and summary empty, so no partial file comes back.
    EXPECT_TRUE(r.text.empty());
    EXPECT_TRUE(r.summaryLabel.empty());
  }
}

// 99,999,999.99 is 9,999,999,999 cents, within one entry. 101 such entries total 1,009,999,999,899
// cents, above the 12-digit batch total of $9,999,999,999.99.
TEST(Generator, TotalsAndCountsTooWideForTheControlRecordsAreRefused) {
  Rows rows;
  for (int i = 0; i < 101; ++i)
    rows.push_back({u"JANE DOE", u"021000021", u"12345", u"99,999,999.99", u"credit", u"", u""});
  GeneratorResult r = csvToAch(rows, PAYEE_ROW_MAP, validConfig(), NOW);
  EXPECT_EQ(strings(r.errors), (std::vector<std::string>{
                                   "Total credit $10,099,999,998.99 is too large for one batch (at "
                                   "most $9,999,999,999.99)."}));
  // The count and total are still reported alongside the refusal.
  EXPECT_EQ(r.entryCount, 101);
  EXPECT_EQ(r.totalCreditCents, 1009999999899);

  // Every row carries an addenda text, so 500,000 rows need 500,000 entries plus 500,000 addenda
  // records. That is 1,000,000 records, one more than a batch allows.
  CellGrid big;
  for (int i = 0; i < 500'000; ++i) {
    // The amount is 0 and the type is blank, which resolves to 22.
    for (auto c : {u"A", u"021000021", u"1", u"0", u"", u"", u"memo"})
      big.addCell(c);
    big.endRow();
  }
  GeneratorResult b = csvToAch(big, PAYEE_ROW_MAP, validConfig(), NOW);
  EXPECT_EQ(
      strings(b.errors),
      (std::vector<std::string>{"The batch would hold 1000000 entry and addenda records; at most "
                                "999,999 fit in one batch."}));
}

// A 100.00 credit and a 40.00 debit: the offset debits the 60.00 difference, so both totals come
// to 10000 cents.
TEST(Generator, BalancingOffsetEvensTheTotals) {
  Rows rows = {{u"A", u"021000021", u"1", u"100.00", u"credit", u"", u""},
               {u"B", u"021000021", u"2", u"40.00", u"debit", u"", u""}};
  GeneratorConfig cfg = validConfig();
  cfg.balancedOffset = true;
  cfg.offsetRouting = u"121000248";
  cfg.offsetAccount = u"OPS-1";
  GeneratorResult r = csvToAch(rows, PAYEE_ROW_MAP, cfg, NOW);
  ASSERT_TRUE(r.errors.empty());
  EXPECT_EQ(r.entryCount, 3);
  EXPECT_EQ(r.totalCreditCents, 10000);
  EXPECT_EQ(r.totalDebitCents, 10000);
  EXPECT_EQ(s8(r.summaryLabel), "3 entries \u00b7 CR $100.00 \u00b7 DR $100.00");
  auto recs = records(r.text);
  // With both directions present, the service class is 200.
  EXPECT_EQ(s8(recs[1].substr(1, 3)), "200");
  // The offset is code 27 to 121000248, account OPS-1 padded to 17, amount 6000 and id OFFSET. The
  // company name fills the 22-column name plus 2 discretionary columns, addenda indicator 0, and a
  // trace whose first eight digits are destRouting's, sequence 0000003.
  EXPECT_EQ(recs[4], u"627121000248OPS-1            0000006000OFFSET         " +
                         pad(u"ACME WIDGETS INC", 24) + u"0021000020000003");
  EXPECT_TRUE(issueCodes(r.text).empty());

  // All-zero prenotes: equal totals, no offset, no offset account needed.
  Rows pre = {{u"A", u"021000021", u"1", u"0", u"prenote", u"", u""}};
  // Totals of zero need no offset, so a blank offset account is not refused.
  cfg.offsetAccount.clear();
  GeneratorResult p = csvToAch(pre, PAYEE_ROW_MAP, cfg, NOW);
  EXPECT_TRUE(p.errors.empty());
  EXPECT_EQ(p.entryCount, 1);
}

TEST(Generator, ServiceClassFollowsTheDirectionsOfTheCodes) {
  // classOf returns the batch header's service class, or the first error, so a refusal shows up in
  // the comparison instead of crashing on records.
  auto classOf = [](std::vector<std::u16string> types) {
    Rows rows;
    for (auto &t : types)
      rows.push_back({u"A", u"021000021", u"1", u"0.00", t, u"", u""});
    GeneratorResult r = csvToAch(rows, PAYEE_ROW_MAP, validConfig(), NOW);
    return r.errors.empty() ? s8(records(r.text)[1].substr(1, 3)) : s8(r.errors[0]);
  };
  // A debit prenote with a credit makes a mixed batch (200); alone it gives debits-only 225; two
  // credit codes give 220.
  EXPECT_EQ(classOf({u"credit", u"debit prenote"}), "200");
  EXPECT_EQ(classOf({u"debit prenote"}), "225");
  EXPECT_EQ(classOf({u"credit", u"savings credit"}), "220");
}

TEST(Generator, TextsAreFoldedUpperCasedAndCutToTheirFields) {
  // These cells test accent folding, routing digits with dashes, a $ amount with grouping and one
  // decimal, the word Cr, and an id and memo longer than their fields.
  Rows rows = {{u"  Zo\u00eb \u00c9lise Montgomery-Fairweather ", u"021-000-021", u"acct-\u00e9x",
                u"$ 1,234.5", u"Cr", u"ID-\u00fc-0123456789ABCDEF",
                u"memo \u2122 " + std::u16string(90, u'x')}};
  GeneratorConfig cfg = validConfig();
  cfg.companyName = u"Soci\u00e9t\u00e9 G\u00e9n\u00e9rale Widgets";
  cfg.effectiveDate = u"261201";
  GeneratorResult r = csvToAch(rows, PAYEE_ROW_MAP, cfg, NOW);
  ASSERT_TRUE(r.errors.empty()) << s8(r.errors[0]);
  auto recs = records(r.text);
  EXPECT_EQ(recs[1].substr(4, 16), u"SOCIETE GENERALE");
  // The account folds é to e but keeps its lower case, unlike the upper-cased names.
  EXPECT_EQ(recs[2].substr(12, 17), u"acct-ex          "); // letter case kept
  // "$ 1,234.5" reads as 123450 cents, zero-filled to 10 digits.
  EXPECT_EQ(recs[2].substr(29, 10), u"0000123450");
  EXPECT_EQ(recs[2].substr(39, 15), u"ID-U-0123456789");
  // The name is cut to the 22 columns at 55-76.
  EXPECT_EQ(recs[2].substr(54, 22), u"ZOE ELISE MONTGOMERY-F");
  // ™ folds to TM, and the memo is cut to 80 columns: the 8 characters of "MEMO TM " plus 72 X.
  EXPECT_EQ(recs[3].substr(3, 80), u"MEMO TM " + std::u16string(72, u'X'));
  EXPECT_TRUE(issueCodes(r.text).empty());
}

TEST(Generator, CtxEntriesAreWrittenInTheCtxLayout) {
  Rows rows = {{u"Northwind Supply Company", u"026009593", u"7788990011", u"12.00", u"credit",
                u"INV-1", u"remittance"}};
  GeneratorConfig cfg = validConfig();
  // The SEC code is given in lower case and still gives the CTX layout checked below.
  cfg.secCode = u"ctx";
  GeneratorResult r = csvToAch(rows, PAYEE_ROW_MAP, cfg, NOW);
  ASSERT_TRUE(r.errors.empty());
  auto recs = records(r.text);
  // Columns 55-58 declare one addenda; the name is cut to the 16 columns at 59-74; four blanks
  // follow, up to column 78.
  EXPECT_EQ(recs[2].substr(54, 24), u"0001NORTHWIND SUPPLY    ");
  std::vector<std::string> codes = issueCodes(r.text);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "CTX_ADDENDA_COUNT"), 0);
}

TEST(Generator, EffectiveDateFormsAndTheCallersClock) {
  GeneratorConfig cfg = validConfig();
  const Rows rows = {{u"A", u"021000021", u"1", u"1", u"", u"", u""}};
  // YYMMDD, YYYY-MM-DD, and YYYY-MM-DD with surrounding spaces all give 261201.
  for (std::u16string d : {u"261201", u"2026-12-01", u" 2026-12-01 "}) {
    cfg.effectiveDate = d;
    GeneratorResult r = csvToAch(rows, PAYEE_ROW_MAP, cfg, NOW);
    ASSERT_TRUE(r.errors.empty()) << s8(d);
    EXPECT_EQ(records(r.text)[1].substr(69, 6), u"261201");
    EXPECT_EQ(s8(r.summaryLabel), "1 entries \u00b7 CR $1.00 \u00b7 DR $0.00");
  }
  // Each of these forms gives exactly one message.
  for (std::u16string d :
       {u"20261201", u"2026/12/01", u"26-12-01", u"261301", u"1999-12-31", u"2027-02-29"}) {
    cfg.effectiveDate = d;
    EXPECT_EQ(csvToAch(rows, PAYEE_ROW_MAP, cfg, NOW).errors.size(), 1u) << s8(d);
  }
  // 2028 is a leap year, so this date is accepted. The header's creation date and time at columns
  // 24-33 come from the LocalDateTime passed in: 2031-01-02 23:05 gives 3101022305.
  cfg.effectiveDate = u"2028-02-29";
  GeneratorResult r = csvToAch(rows, PAYEE_ROW_MAP, cfg, LocalDateTime{2031, 1, 2, 23, 5});
  ASSERT_TRUE(r.errors.empty());
  EXPECT_EQ(records(r.text)[0].substr(23, 10), u"3101022305");
}

TEST(Generator, PrenotesKeepAccountAndDirectionOfTheResolvedType) {
  Rows rows;
  // The types are word forms, numeric codes, the DR/Cr abbreviations, a blank cell, and codes 42,
  // 47 and 52.
  for (std::u16string t : {u"credit", u"savings credit", u"debit", u"savings debit", u"32", u"37",
                           u"DR", u"Cr", u"", u"42", u"47", u"52", u"savings prenote"})
    rows.push_back({u"A", u"021000021", u"1", u"12.00", t, u"X1", u"dropped"});
  GeneratorConfig cfg = validConfig();
  cfg.balancedOffset = true;
  GeneratorResult r = buildPrenoteBatch(rows, cfg, NOW);
  ASSERT_TRUE(r.errors.empty()) << s8(r.errors[0]);
  EXPECT_EQ(r.entryCount, static_cast<int64_t>(rows.size()));
  // Every prenote has a zero amount, so both totals are 0 and balancedOffset adds no entry; the
  // count equals the rows.
  EXPECT_EQ(r.totalCreditCents + r.totalDebitCents, 0);
  auto recs = records(r.text);
  std::string codes;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto &e = recs[2 + i];
    codes += s8(e.substr(1, 2)) + " ";
    EXPECT_EQ(e.substr(29, 10), u"0000000000");
    // The "dropped" addenda cells are not written: the indicator stays 0.
    EXPECT_EQ(e[78], u'0');
  }
  // Each code moves to its prenote code (22→23, 32→33, 27→28, 37→38, 42→43, 47→48, 52→53). The
  // amount 12.00 is replaced by zero.
  EXPECT_EQ(codes, "23 33 28 38 33 38 28 23 23 43 48 53 33 ");
  // The batch header's entry description at columns 54-63 becomes PRENOTE.
  EXPECT_EQ(recs[1].substr(53, 10), u"PRENOTE   ");
  EXPECT_EQ(recs[1].substr(1, 3), u"200");

  // A type the generator refuses is refused here too, and a loan debit has no prenote.
  Rows bad = {{u"A", u"021000021", u"1", u"", u"wire", u"", u""},
              {u"B", u"021000021", u"1", u"", u"55", u"", u""}};
  EXPECT_EQ(strings(buildPrenoteBatch(bad, cfg, NOW).errors),
            (std::vector<std::string>{"CSV row 2: Unrecognized transaction type \"wire\".",
                                      "CSV row 3: Transaction code 55 has no prenote code."}));
}

TEST(Generator, AmountsReadOnlyPlainOrThousandsGroupedText) {
  struct Case {
    const char16_t *raw;
    Cents::Status status;
    int64_t cents;
  };
  const Case cases[] = {
      {u"$1,234.56", Cents::Ok, 123456},
      {u"12", Cents::Ok, 1200},
      {u"12.5", Cents::Ok, 1250},
      {u" 1 234.00 ", Cents::Ok, 123400},
      {u"-0", Cents::Ok, 0},
      {u"-0.00", Cents::Ok, 0},
      {u"1,234,567.89", Cents::Ok, 123456789},
      {u"0099999999.99", Cents::Ok, 9999999999},
      {u"12,50", Cents::Invalid, 0},
      {u"1,2345", Cents::Invalid, 0},
      {u"1234,567", Cents::Invalid, 0},
      {u",123", Cents::Invalid, 0},
      {u"1,", Cents::Invalid, 0},
      {u"1,,234", Cents::Invalid, 0},
      {u"12.", Cents::Invalid, 0},
      {u".5", Cents::Invalid, 0},
      {u"1e5", Cents::Invalid, 0},
      {u"1.234", Cents::Invalid, 0},
      {u"", Cents::Invalid, 0},
      {u"-5", Cents::Invalid, 0},
      {u"--5", Cents::Invalid, 0},
      {u"\uff11", Cents::Invalid, 0},
      {u"100000000", Cents::TooLarge, 0},
      {u"99999999999999999999999", Cents::TooLarge, 0},
  };
  // The value is compared only for Ok results; Invalid and TooLarge give no meaningful value.
  for (const Case &c : cases) {
    Cents got = parseCents(c.raw);
    EXPECT_EQ(got.status, c.status) << s8(c.raw);
    if (c.status == Cents::Ok) {
      EXPECT_EQ(got.value, c.cents) << s8(c.raw);
    }
  }
}

// Typed amounts: the generator's grammar, no sign at all, the text built from the digits.
TEST(Generator, TypedDollarAmountsComeBackWithTwoDecimals) {
  // Unlike parseCents, any sign is refused, even on -0. The result is rebuilt from the digits with
  // exactly two decimals, so 007 gives 7.00.
  const std::pair<const char16_t *, const char *> cases[] = {
      {u"1250", "1250.00"},    {u"$1,250.5", "1250.50"},
      {u"007", "7.00"},        {u" 12.5 ", "12.50"},
      {u"0", "0.00"},          {u"99,999,999.99", "99999999.99"},
      {u"100000000", nullptr}, {u"1000000000000000000000", nullptr},
      {u"1,25", nullptr},      {u"12,50", nullptr},
      {u"1.", nullptr},        {u".5", nullptr},
      {u"1.234", nullptr},     {u"1e3", nullptr},
      {u"-5", nullptr},        {u"-0", nullptr},
      {u"+5", nullptr},        {u"", nullptr},
      {u"abc", nullptr},
  };
  for (const auto &[raw, want] : cases) {
    std::optional<std::u16string> got = parseValidDollarInput(raw);
    if (want) {
      ASSERT_TRUE(got.has_value()) << s8(raw);
      EXPECT_EQ(s8(*got), want) << s8(raw);
    } else {
      EXPECT_FALSE(got.has_value()) << s8(raw);
    }
  }
}

TEST(Generator, TypeWordsResolveToCodes) {
  const std::pair<const char16_t *, const char *> cases[] = {
      {u"", "22"},
      {u"  ", "22"},
      {u"22", "22"},
      {u"37", "37"},
      {u"credit", "22"},
      {u"Savings Credit", "32"},
      {u"DEBIT", "27"},
      {u"savings debit", "37"},
      {u"prenote", "23"},
      {u"debit prenote", "28"},
      {u"savings prenote", "33"},
      {u"savings debit prenote", "38"},
      {u"DR", "27"},
      {u"Cr", "22"},
      {u"dr.", nullptr},
      {u"transfer", nullptr},
      {u"25", nullptr},
      {u"\u0130credit", "22"},
  };
  // A leading U+0130 before "credit" still resolves to 22, and "25" is refused even though it is
  // numeric.
  for (auto [raw, want] : cases) {
    // "22" is the code used for a blank or all-space cell.
    auto got = resolveTxCode(raw, "22");
    if (want) {
      EXPECT_EQ(got, std::optional<std::string_view>(want)) << s8(raw);
    } else {
      EXPECT_EQ(got, std::nullopt) << s8(raw);
    }
  }
}
