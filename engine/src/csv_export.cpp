/*
 * Writes analysis results as UTF-16 CSV text, either one row per entry detail grouped by batch or
 * one row per issue. Each cell goes through appendCsvCell, which quotes and escapes it and guards
 * values a spreadsheet would read as formulas. Row adds the separating commas and the CRLF line
 * ends.
 */
#include "ach/csv_export.hpp"

namespace ach {

void appendCsvCell(std::u16string &out, std::u16string_view v) {
  // A leading =, +, -, @, tab or CR gets an apostrophe in front, so a spreadsheet shows the value
  // as text instead of evaluating it. When quoting also applies, the apostrophe goes inside the
  // quotes, so =1,2 becomes "'=1,2".
  bool guard = !v.empty() && (v[0] == u'=' || v[0] == u'+' || v[0] == u'-' || v[0] == u'@' ||
                              v[0] == u'\t' || v[0] == u'\r');
  bool quote = v.find_first_of(u"\",\n") != std::u16string_view::npos;
  if (quote)
    out += u'"';
  if (guard)
    out += u'\'';
  // Each quote is doubled. This works because any value holding a quote is also wrapped in quotes,
  // so a"b becomes "a""b".
  for (char16_t c : v) {
    if (c == u'"')
      out += u'"';
    out += c;
  }
  if (quote)
    out += u'"';
}

namespace {

// Row writes into the caller's string by reference, so that string must outlive it. The first flag
// suppresses the comma before the first cell.
struct Row {
  std::u16string &out;
  bool first = true;
  void cell(std::u16string_view v) {
    if (!first)
      out += u',';
    first = false;
    appendCsvCell(out, v);
  }
  void cell(std::string_view utf8) { cell(std::u16string_view(u16(utf8))); }
  void end() { out += u"\r\n"; }
};

std::u16string number(int64_t v) {
  std::u16string s;
  appendInt(s, v);
  return s;
}

// 245075 -> "2450.75"
std::u16string dollars(int64_t cents) {
  // Whole dollars come from integer division and the two cent digits from the remainder. For
  // 245075 that gives 2450, then 75/10 = 7 and 75 % 10 = 5.
  std::u16string s = number(cents / 100);
  s += u'.';
  s += static_cast<char16_t>(u'0' + (cents % 100) / 10);
  s += static_cast<char16_t>(u'0' + cents % 10);
  return s;
}

std::u16string addendaCell(const AchAnalysis &a, size_t e) {
  std::u16string out;
  // Addenda run from the entry's firstAddenda up to entryAddendaEnd(e) and are joined by " | ". An
  // entry with none yields an empty cell, and each record's layout picks the field that is shown.
  for (size_t k = a.entries[e].firstAddenda; k < a.entryAddendaEnd(e); ++k) {
    if (k != a.entries[e].firstAddenda)
      out += u" | ";
    Record r = a.record(a.addendaLines[k], a.addendaLayout(k));
    switch (r.layout->id) {
    case LayoutId::ADDENDA_05:
      out += r.trimmed(a05::paymentRelatedInfo);
      break;
    case LayoutId::ADDENDA_RETURN: {
      // Returns and notifications of change: the reason code, then what the bank wrote.
      out += r.trimmed(aret::reasonCode);
      std::u16string_view detail = r.trimmed(aret::detail);
      if (!detail.empty()) {
        out += u' ';
        out += detail;
      }
      break;
    }
    default:
      out += r.trimmed(agen::content);
      break;
    }
  }
  return out;
}

} // namespace

std::u16string entriesToCsv(const AchAnalysis &a, const EntriesCsvOptions &options) {
  std::u16string out;
  out.reserve(64 + a.entries.size() * 160);
  Row head{out};
  for (const char *h : {"Batch", "Company", "SEC", "Effective Date", "Line", "Transaction Code",
                        "Type", "Direction", "Routing", "Account", "Amount", "Receiver Name",
                        "Identification", "Trace Number", "Addenda"})
    head.cell(std::string_view(h));
  head.end();
  for (size_t b = 0; b < a.batches.size(); ++b) {
    Record h = a.record(a.batches[b].headerLine, layout(LayoutId::BATCH_HEADER));
    std::u16string batchNo(h.trimmed(bh::batchNumber)), company(h.trimmed(bh::companyName)),
        sec(h.trimmed(bh::secCode));
    // A date that does not parse as YYMMDD is shown as the trimmed raw field rather than dropped.
    auto eff = parseYYMMDD(h.raw(bh::effectiveEntryDate));
    std::u16string effText =
        eff ? isoDate(*eff) : std::u16string(h.trimmed(bh::effectiveEntryDate));
    // CTX batches read their entries through their own layout, and the receiver name and trace
    // number come from that layout's field indices.
    const Layout &el = layout(sec == u"CTX" ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL);
    const int nameField = sec == u"CTX" ? ctx::receiverName : ed::receiverName;
    const int traceField = sec == u"CTX" ? ctx::traceNumber : ed::traceNumber;
    for (size_t e = a.batches[b].firstEntry; e < a.batchEntryEnd(b); ++e) {
      Record r = a.record(a.entries[e].line, el);
      EntryValues v = a.entryValues(e);
      Row row{out};
      row.cell(batchNo);
      row.cell(company);
      row.cell(sec);
      row.cell(effText);
      row.cell(number(a.entries[e].line));
      row.cell(r.trimmed(ed::transactionCode));
      // A code missing from the transaction code table gives the Type "Unknown" and an empty
      // Direction.
      row.cell(v.tx ? v.tx->label : std::string_view("Unknown"));
      row.cell(v.tx ? directionName(v.tx->direction) : std::string_view(""));
      row.cell(v.routing);
      std::u16string_view acct = r.trimmed(ed::dfiAccountNumber);
      row.cell(options.maskAccounts ? std::u16string_view(maskAccount(acct)) : acct);
      row.cell(v.amountCents ? dollars(*v.amountCents) : std::u16string());
      row.cell(r.trimmed(nameField));
      row.cell(r.trimmed(ed::identificationNumber));
      row.cell(r.trimmed(traceField));
      row.cell(addendaCell(a, e));
      row.end();
    }
  }
  return out;
}

std::u16string issuesToCsv(const AchAnalysis &a) {
  std::u16string out;
  Row head{out};
  for (const char *h : {"Severity", "Line", "Field", "Positions", "Code", "Message"})
    head.cell(std::string_view(h));
  head.end();
  for (size_t k = 0; k < a.issues.size(); ++k) {
    Issue i = a.issue(k);
    Row row{out};
    row.cell(severityName(i.severity));
    row.cell(i.line ? number(*i.line) : std::u16string());
    row.cell(i.field ? *i.field : std::string_view(""));
    std::u16string pos;
    if (i.start)
      pos = number(*i.start) + u"-" + number(*i.end);
    row.cell(pos);
    row.cell(i.code);
    row.cell(i.message);
    row.end();
  }
  return out;
}

} // namespace ach
