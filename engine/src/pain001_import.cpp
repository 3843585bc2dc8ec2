// The pain.001 reader: every payment information block becomes one generated batch, and the
// batches are merged into one file. Values are read with the element finder and decoded once.
#include "ach/edit.hpp"
#include "ach/fold.hpp"
#include "ach/generator.hpp"
#include "ach/pain001.hpp"
#include "ach/recalc.hpp"
#include "ach/size_limit.hpp"

#include "xml_scan.hpp"

namespace ach {

namespace {

using View = std::u16string_view;

// The decoded, trimmed value at a path of local names; empty when any step is missing.
std::u16string tag(View block, std::initializer_list<View> names) {
  // Returns the decoded value of the element at the path, or an empty string when any step is
  // missing.
  auto e = xml::path(block, names);
  return e ? xml::value(e->content) : std::u16string();
}

// Made ASCII-safe and then trimmed. foldedUpper also upper-cases the result.
std::u16string folded(View s) {
  return std::u16string(trim(toAsciiSafe(s)));
}
std::u16string foldedUpper(View s) {
  return asciiUpper(folded(s));
}

// The text cut to the width of the field it is written to.
std::u16string fitTo(std::u16string s, LayoutId id, int index) {
  // Cuts text to the width of the given field and leaves shorter text alone.
  const auto n = static_cast<size_t>(field(id, index).width());
  if (s.size() > n)
    s.resize(n);
  return s;
}

// Writes the last two digits of v, wrapping negatives into 0..99: 123 gives "23", 5 gives "05",
// and -7 gives "93".
void appendTwo(std::u16string &out, int v) {
  v = ((v % 100) + 100) % 100;
  out += static_cast<char16_t>(u'0' + v / 10);
  out += static_cast<char16_t>(u'0' + v % 10);
}

// Builds the prefix of every message about a block, e.g. "Batch 3: ".
std::u16string batchPrefix(int64_t b) {
  std::u16string m = u"Batch ";
  appendInt(m, b);
  m += u": ";
  return m;
}

// Appends the value in double quotes and then the UTF-8 text after it.
std::u16string quotedIn(std::u16string m, View value, std::string_view after) {
  m += u'"';
  m += value;
  m += u'"';
  appendUtf8(m, after);
  return m;
}

// Continues the trace sequences of a generated batch from `offset`, in its entries and in their
// addenda's entry detail sequence numbers, so batches of the same debtor agent never repeat a
// trace number. A sequence that would outgrow its field stays as it was.
void shiftSequences(std::u16string &text, int64_t offset) {
  const FieldDef &addendaSeq = field(LayoutId::ADDENDA_05, a05::entryDetailSequenceNumber);
  // Only whole records are visited, one per RECORD_STRIDE. Entries shift their trace sequence and
  // addenda their entry detail sequence, so every addenda keeps pointing at its entry. A field
  // that does not read as a number is left as it is.
  for (size_t at = 0; at + RECORD_LENGTH <= text.size(); at += RECORD_STRIDE) {
    const std::span<char16_t> rec(text.data() + at, RECORD_LENGTH);
    const FieldDef *seqField = rec[0] == u'6'   ? &traceSequence()
                               : rec[0] == u'7' ? &addendaSeq
                                                : nullptr;
    if (!seqField)
      continue;
    if (auto seq = readNumber(View(rec.data(), rec.size()), *seqField))
      writeNumber(rec, *seqField, *seq + offset);
  }
}

constexpr LayoutId BH = LayoutId::BATCH_HEADER;

// Only these SEC codes are kept; any other code becomes PPD.
constexpr View SEC_ACCEPTED[] = {u"PPD", u"CCD", u"WEB", u"TEL", u"CTX", u"IAT"};

} // namespace

// Each PmtInf block is read into one generated batch, with defaults and warnings for its header
// values. A block with errors is skipped while the others go on. res.text stays empty when no
// block produced a batch.
Pain001ImportResult pain001ToAch(View xmlText, const LocalDateTime &now) {
  Pain001ImportResult res;
  if (!xml::hasStartTag(xmlText, u"CstmrCdtTrfInitn")) {
    res.errors.push_back(
        u"Not a valid ISO 20022 pain.001 XML document (missing CstmrCdtTrfInitn).");
    return res;
  }
  // The group header's Othr Id is the company id for any block whose Dbtr has none.
  std::u16string defaultCompanyId =
      fitTo(foldedUpper(tag(xmlText, {u"GrpHdr", u"Othr", u"Id"})), BH, bh::companyIdentification);
  if (defaultCompanyId.empty())
    defaultCompanyId = u"1234567890";

  std::vector<xml::Element> blocks = xml::findAll(xmlText, u"PmtInf");
  if (blocks.empty()) {
    res.errors.push_back(u"No <PmtInf> payment batch blocks found in pain.001 XML.");
    return res;
  }
  // Counts every block found, including those skipped later.
  res.meta.batches = static_cast<int64_t>(blocks.size());

  std::u16string todayYYMMDD;
  appendTwo(todayYYMMDD, now.year);
  appendTwo(todayYYMMDD, now.month);
  appendTwo(todayYYMMDD, now.day);

  std::vector<std::u16string> texts;
  int64_t entriesWritten = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const View block = blocks[i].content;
    const int64_t b = static_cast<int64_t>(i) + 1;
    const std::u16string prefix = batchPrefix(b);

    std::u16string sec = foldedUpper(tag(block, {u"PmtTpInf", u"LclInstrm", u"Cd"}));
    bool known = false;
    for (View s : SEC_ACCEPTED)
      known = known || sec == s;
    if (!known) {
      if (!sec.empty())
        res.warnings.push_back(
            quotedIn(prefix, sec, " is not a standard 3-letter SEC code; defaulted to PPD."));
      sec = u"PPD";
    }
    std::u16string desc = foldedUpper(tag(block, {u"PmtTpInf", u"CtgyPurp", u"Prtry"}));
    if (desc.empty())
      desc = u"PAYMENT";
    desc = fitTo(std::move(desc), BH, bh::companyEntryDescription);

    std::u16string effective;
    std::u16string exec = tag(block, {u"ReqdExctnDt"});
    // Only the first ISO_DAY_LENGTH characters are read, so a date-time value still yields its
    // day.
    if (auto yymmdd = yymmddOfIsoDay(View(exec).substr(0, ISO_DAY_LENGTH))) {
      effective = std::move(*yymmdd);
    } else {
      effective = todayYYMMDD;
      if (!exec.empty()) {
        std::u16string w =
            quotedIn(prefix + u"ReqdExctnDt ", exec, " is not YYYY-MM-DD; defaulted to ");
        w += todayYYMMDD;
        w += u'.';
        res.warnings.push_back(std::move(w));
      }
    }
    std::u16string companyName = foldedUpper(tag(block, {u"Dbtr", u"Nm"}));
    if (companyName.empty())
      companyName = u"COMPANY";
    companyName = fitTo(std::move(companyName), BH, bh::companyName);
    std::u16string companyId = foldedUpper(tag(block, {u"Dbtr", u"Othr", u"Id"}));
    if (companyId.empty())
      companyId = defaultCompanyId;
    companyId = fitTo(std::move(companyId), BH, bh::companyIdentification);
    // A debtor agent that is not nine digits gets the placeholder and a warning.
    std::u16string dest = digitsOf(tag(block, {u"DbtrAgt", u"ClrSysMmbId", u"MmbId"}));
    if (dest.size() != 9) {
      dest = u"021000021";
      res.warnings.push_back(
          prefix + u"DbtrAgt MmbId is missing or not 9 digits; used placeholder 021000021.");
    }

    std::vector<xml::Element> txs = xml::findAll(block, u"CdtTrfTxInf");
    if (txs.empty()) {
      res.errors.push_back(prefix + u"No <CdtTrfTxInf> transactions found.");
      continue;
    }
    // Entries are counted before the IAT and currency checks, so refused blocks still add their
    // transactions.
    res.meta.entries += static_cast<int64_t>(txs.size());
    if (sec == u"IAT") {
      res.errors.push_back(prefix + u"IAT payments cannot be converted: international entries "
                                    u"need IAT records, which this program does not write.");
      continue;
    }

    CellGrid rows;
    bool currencyRefused = false;
    for (size_t t = 0; t < txs.size(); ++t) {
      const View tx = txs[t].content;
      // Every transaction is checked, so each non-USD one gets its own error before the block is
      // dropped. An amount with no Ccy attribute is accepted.
      if (auto amt = xml::path(tx, {u"Amt", u"InstdAmt"})) {
        auto ccy = xml::attribute(amt->attributes, u"Ccy");
        if (ccy && asciiUpper(*ccy) != u"USD") {
          std::u16string m = prefix + u"Transaction ";
          appendInt(m, static_cast<int64_t>(t) + 1);
          res.errors.push_back(
              quotedIn(m + u": currency ", *ccy, " is not USD; only US dollar payments convert."));
          currencyRefused = true;
        }
      }
      std::u16string name = folded(tag(tx, {u"Cdtr", u"Nm"}));
      // Each row holds seven cells in a fixed order: name, routing digits, account, amount text,
      // transaction code, identification and remittance.
      rows.addCell(name.empty() ? View(u"RECIPIENT") : View(name));
      rows.addCell(digitsOf(tag(tx, {u"CdtrAgt", u"ClrSysMmbId", u"MmbId"})));
      rows.addCell(folded(tag(tx, {u"CdtrAcct", u"Othr", u"Id"})));
      rows.addCell(tag(tx, {u"Amt", u"InstdAmt"}));
      // A savings account type gives code 32, and every other type gives 22.
      rows.addCell(asciiUpper(tag(tx, {u"CdtrAcct", u"Tp", u"Cd"})) == u"SVGS" ? u"32" : u"22");
      rows.addCell(fitTo(folded(tag(tx, {u"PmtId", u"EndToEndId"})), LayoutId::ENTRY_DETAIL,
                         ed::identificationNumber));
      rows.addCell(folded(tag(tx, {u"RmtInf", u"Ustrd"})));
      rows.endRow();
    }
    if (currencyRefused)
      continue;

    GeneratorConfig cfg;
    cfg.destRouting = dest;
    cfg.destName = companyName;
    cfg.originName = companyName;
    cfg.companyName = companyName;
    cfg.originId = companyId;
    cfg.companyId = companyId;
    cfg.secCode = sec;
    cfg.entryDesc = desc;
    cfg.effectiveDate = effective;
    cfg.balancedOffset = false;
    GeneratorResult g = csvToAch(rows, PAYEE_ROW_MAP, cfg, now);
    for (auto &e : g.errors)
      res.errors.push_back(prefix + e);
    if (g.text.empty())
      continue;
    // The first batch keeps its numbering and later ones continue after all entries written so
    // far. With batches of 3 and 2 entries, the second batch's sequences 1..2 become 4..5.
    if (entriesWritten > 0)
      shiftSequences(g.text, entriesWritten);
    entriesWritten += g.entryCount;
    texts.push_back(std::move(g.text));
  }

  // A single batch is used as generated, while two or more are merged and the merge errors are
  // passed on.
  if (texts.size() == 1) {
    res.text = std::move(texts.front());
  } else if (texts.size() > 1) {
    MergeResult m = mergeAchFiles(texts);
    for (auto &e : m.errors)
      res.errors.push_back(std::move(e));
    res.text = std::move(m.text);
  }
  return res;
}

} // namespace ach
