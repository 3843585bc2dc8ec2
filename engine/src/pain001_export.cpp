// The pain.001 writer: one payment information block per batch that holds a credit, one credit
// transfer per credit entry, written line by line in a fixed layout with LF line breaks.
#include "ach/pain001.hpp"

#include "ach/size_limit.hpp"
#include "xml_scan.hpp"

#include <algorithm>

namespace ach {

namespace {

using View = std::u16string_view;

// Writes v left-padded with zeros to width digits, and a longer number is written whole: v=7,
// width=2 gives "07", and v=123, width=2 gives "123".
void appendPadded(std::u16string &out, int v, int width) {
  std::u16string t;
  appendInt(t, v);
  if (static_cast<int>(t.size()) < width)
    out.append(static_cast<size_t>(width) - t.size(), u'0');
  out += t;
}

// Formats the date part as YYYY-MM-DD with zero padding, e.g. year 5, month 3, day 9 gives
// "0005-03-09".
std::u16string isoDay(const UtcDateTime &t) {
  std::u16string s;
  appendPadded(s, t.year, 4);
  s += u'-';
  appendPadded(s, t.month, 2);
  s += u'-';
  appendPadded(s, t.day, 2);
  return s;
}

// Writes whole dollars, a dot and exactly two cent digits taken from the tens and units of cents %
// 100: 123456 gives "1234.56" and 5 gives "0.05".
void appendDollars(std::u16string &out, int64_t cents) {
  appendInt(out, cents / 100);
  out += u'.';
  out += static_cast<char16_t>(u'0' + cents % 100 / 10);
  out += static_cast<char16_t>(u'0' + cents % 10);
}

// Writes one document line by line: indentation, tags, escaped text.
struct Writer {
  // The document built so far; every method only appends to it.
  std::u16string out;

  void indent(int n) { out.append(static_cast<size_t>(n), u' '); }
  void open(std::string_view tag) {
    out += u'<';
    appendUtf8(out, tag);
    out += u'>';
  }
  void close(std::string_view tag) {
    out += u"</";
    appendUtf8(out, tag);
    out += u'>';
  }
  // Writes an opening tag alone on its line; endLine writes the close, and callers pass the same
  // indent to both so the pair lines up.
  void startLine(int n, std::string_view tag) {
    indent(n);
    open(tag);
    out += u'\n';
  }
  void endLine(int n, std::string_view tag) {
    indent(n);
    close(tag);
    out += u'\n';
  }
  // <a><b>…text…</b></a> on one line; the text is escaped (raw = already escaped).
  void textLine(int n, std::initializer_list<std::string_view> tags, View text, bool raw = false) {
    indent(n);
    for (auto t : tags)
      open(t);
    if (raw)
      out += text;
    else
      xml::appendEscaped(out, text);
    // Closing tags are written in reverse order to keep the nesting, so {"Id", "Othr", "Id"} ends
    // as </Id></Othr></Id>.
    for (auto it = std::rbegin(tags); it != std::rend(tags); ++it)
      close(*it);
    out += u'\n';
  }
};

// Builds the message id from the file name, falling back to the fixed default name. "payroll.ach"
// gives "payroll", and a name longer than 35 characters is cut to 35. ".ach" strips to nothing and
// so also takes the default.
std::u16string messageId(const Pain001ExportOptions &o) {
  std::u16string name = o.fileName ? *o.fileName : u"ACH-QUORVELLE";
  // Less its last extension: a final "." followed by one or more characters other than ".".
  size_t dot = name.rfind(u'.');
  // A trailing dot, as in "run.", is kept, since then dot + 1 equals the size.
  if (dot != std::u16string::npos && dot + 1 < name.size())
    name.resize(dot);
  if (name.size() > 35)
    name.resize(35);
  if (name.empty())
    name = u"ACH-QUORVELLE";
  return name;
}

// One credit entry to write. Its amount is kept so that NbOfTxs and CtrlSum can be written before
// any block.
struct Transfer {
  uint32_t entry; // index into the analysis's entries
  int64_t cents;  // 0 when the amount is not a number
};

} // namespace

// Works in two passes. The first picks the credit entries and sums them. The second writes the
// group header and then one PmtInf block per batch with credits. An empty string is returned, with
// counts->error set, when the document passes the size limit.
std::u16string achToPain001(const AchAnalysis &a, const Pain001ExportOptions &opts,
                            const UtcDateTime &utcNow, Pain001ExportCounts *counts) {
  const Layout &BH = layout(LayoutId::BATCH_HEADER);
  const Layout &FH = layout(LayoutId::FILE_HEADER);

  // Which entries become credit transfers: every entry but those of a known debit code.
  std::vector<Transfer> transfers;
  // Transfers of batch b are batchFirst[b] up to batchFirst[b + 1]; the extra last slot closes the
  // final range. A batch with no credit has an empty range.
  std::vector<size_t> batchFirst(a.batches.size() + 1, 0); // into transfers
  int64_t ctrlSum = 0;
  int64_t debits = 0;
  for (size_t b = 0; b < a.batches.size(); ++b) {
    batchFirst[b] = transfers.size();
    for (size_t e = a.batches[b].firstEntry; e < a.batchEntryEnd(b); ++e) {
      EntryValues v = a.entryValues(e);
      // Entries with an unknown or missing transaction code stay in as credits; only known debit
      // codes are counted and left out.
      if (v.tx && v.tx->direction == Direction::Debit) {
        ++debits;
        continue;
      }
      // An amount that cannot be read adds zero to CtrlSum and is written as "0.00".
      int64_t cents = v.amountCents.value_or(0);
      ctrlSum += cents;
      transfers.push_back({static_cast<uint32_t>(e), cents});
    }
  }
  batchFirst[a.batches.size()] = transfers.size();
  if (counts) {
    counts->transfers = static_cast<int64_t>(transfers.size());
    counts->debitsLeftOut = debits;
  }

  std::optional<Record> fileHeader;
  if (a.fileHeaderLine)
    fileHeader = a.record(a.fileHeaderLine, FH);

  // The initiating party is the File Header's immediate origin, else the first batch's company
  // identification, else a fixed default.
  std::u16string initiatingParty;
  if (fileHeader)
    initiatingParty = trim(fileHeader->raw(fh::immediateOrigin));
  if (initiatingParty.empty() && !a.batches.empty())
    initiatingParty = a.record(a.batches[0].headerLine, BH).trimmed(bh::companyIdentification);
  if (initiatingParty.empty())
    initiatingParty = u"1234567890";

  // The debtor agent: the File Header's immediate destination when it holds a routing number.
  std::u16string destination;
  if (fileHeader) {
    // Only a destination of exactly nine digits is used; otherwise each block falls back to its
    // own ODFI.
    std::u16string d = digitsOf(fileHeader->raw(fh::immediateDestination));
    if (d.size() == 9)
      destination = d;
  }

  Writer w;
  // About 1,000 characters per transfer: reserve once for large files.
  w.out.reserve(
      std::min(2048 + transfers.size() * 1024 + a.batches.size() * 1024, MAX_RESULT_BYTES + 4096));
  // Sets the too-large message when counts is given and returns an empty string in place of a
  // partial document.
  auto refused = [&] {
    if (counts)
      counts->error = tooLargeMessage();
    return std::u16string();
  };
  w.out += u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
  w.out += u"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">\n";
  w.startLine(4, "CstmrCdtTrfInitn");
  w.startLine(8, "GrpHdr");
  w.textLine(12, {"MsgId"}, messageId(opts));
  // CreDtTm is built as YYYY-MM-DDTHH:MM:SSZ from utcNow.
  std::u16string created = isoDay(utcNow);
  created += u'T';
  appendPadded(created, utcNow.hour, 2);
  created += u':';
  appendPadded(created, utcNow.minute, 2);
  created += u':';
  appendPadded(created, utcNow.second, 2);
  created += u'Z';
  w.textLine(12, {"CreDtTm"}, created);
  std::u16string n;
  appendInt(n, static_cast<int64_t>(transfers.size()));
  w.textLine(12, {"NbOfTxs"}, n);
  std::u16string sum;
  appendDollars(sum, ctrlSum);
  w.textLine(12, {"CtrlSum"}, sum);
  w.startLine(12, "InitgPty");
  w.textLine(16, {"Id", "OrgId", "Othr", "Id"}, initiatingParty);
  w.endLine(12, "InitgPty");
  w.endLine(8, "GrpHdr");

  bool anyBlock = false;
  for (size_t b = 0; b < a.batches.size(); ++b) {
    if (batchFirst[b] == batchFirst[b + 1])
      continue;      // no credit in this batch
    anyBlock = true; // every line ends in LF, so blocks follow each other line by line
    const int64_t bNo = static_cast<int64_t>(b) + 1;
    Record h = a.record(a.batches[b].headerLine, BH);
    // CTX batches read entries with the CTX entry layout, whose receiver name and trace number sit
    // in other fields.
    const bool ctx = h.trimmed(bh::secCode) == u"CTX";
    const Layout &EL = layout(ctx ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL);
    const int nameField = ctx ? ctx::receiverName : ed::receiverName;

    std::u16string execDate;
    View eff = h.raw(bh::effectiveEntryDate);
    // A date that is not six digits falls back to today's UTC day.
    if (eff.size() == 6 && isDigits(eff)) {
      // YYMMDD as 20YY-MM-DD, digit pair by digit pair (no calendar check).
      execDate = u"20";
      for (size_t at = 0; at < eff.size(); at += 2) {
        if (at > 0)
          execDate += u'-';
        execDate += eff.substr(at, 2);
      }
    } else {
      execDate = isoDay(utcNow);
    }
    // Every block uses the File Header's destination when it has one, else its own ODFI with a
    // check digit added.
    std::u16string agent = destination;
    if (agent.empty()) {
      // The ODFI field's eight digits and the check digit they call for.
      std::u16string odfi = digitsOf(h.raw(bh::originatingDfi));
      // The ODFI is used only when its digits fill the whole field; one with spaces or letters
      // falls back to the fixed placeholder.
      if (odfi.size() == static_cast<size_t>(BH.fields[bh::originatingDfi].width())) {
        agent = std::move(odfi);
        agent += static_cast<char16_t>(u'0' + abaCheckDigit(agent));
      } else {
        agent = u"021000021";
      }
    }
    // Uses the batch number as written, or else the 1-based batch position: a third batch with a
    // blank number gives "BATCH-3".
    std::u16string pmtInfId = u"BATCH-";
    if (View bn = h.trimmed(bh::batchNumber); !bn.empty())
      pmtInfId += bn;
    else
      appendInt(pmtInfId, bNo);
    View sec = h.trimmed(bh::secCode);
    View desc = h.trimmed(bh::companyEntryDescription);

    w.startLine(8, "PmtInf");
    w.textLine(12, {"PmtInfId"}, pmtInfId);
    w.textLine(12, {"PmtMtd"}, u"TRF");
    w.startLine(12, "PmtTpInf");
    // A blank SEC code is written as PPD and a blank description as PAYMENT.
    w.textLine(16, {"LclInstrm", "Cd"}, sec.empty() ? u"PPD" : sec);
    w.textLine(16, {"CtgyPurp", "Prtry"}, desc.empty() ? u"PAYMENT" : desc);
    w.endLine(12, "PmtTpInf");
    w.textLine(12, {"ReqdExctnDt"}, execDate);
    w.startLine(12, "Dbtr");
    w.textLine(16, {"Nm"}, h.trimmed(bh::companyName));
    w.textLine(16, {"Id", "OrgId", "Othr", "Id"}, h.trimmed(bh::companyIdentification));
    w.endLine(12, "Dbtr");
    w.startLine(12, "DbtrAgt");
    w.startLine(16, "FinInstnId");
    w.startLine(20, "ClrSysMmbId");
    w.textLine(24, {"ClrSysId", "Cd"}, u"USABA");
    w.textLine(24, {"MmbId"}, agent);
    w.endLine(20, "ClrSysMmbId");
    w.endLine(16, "FinInstnId");
    w.endLine(12, "DbtrAgt");

    for (size_t t = batchFirst[b]; t < batchFirst[b + 1]; ++t) {
      // A transfer adds about 700 characters: stop once the document passes the limit.
      if (w.out.size() > MAX_RESULT_BYTES)
        return refused();
      const size_t e = transfers[t].entry;
      Record r = a.record(a.entries[e].line, EL);
      // EndToEndId is the identification number, else the trace number, else "TX-batch-position".
      // The position counts every entry of the batch, left-out debits included, so the second
      // entry of the first batch gives "TX-1-2".
      std::u16string endToEnd(r.trimmed(ed::identificationNumber));
      if (endToEnd.empty())
        endToEnd = r.trimmed(ctx ? ctx::traceNumber : ed::traceNumber);
      if (endToEnd.empty()) {
        endToEnd = u"TX-";
        appendInt(endToEnd, bNo);
        endToEnd += u'-';
        appendInt(endToEnd, static_cast<int64_t>(e - a.batches[b].firstEntry) + 1);
      }
      std::u16string amount;
      appendDollars(amount, transfers[t].cents);
      View account = r.trimmed(ed::dfiAccountNumber);
      std::u16string shownAccount =
          opts.maskAccounts ? maskAccountForXml(account) : std::u16string(account);
      const TransactionCodeInfo *tx = lookupTransactionCode(r.raw(ed::transactionCode));
      // Only a code whose account is Savings gives SVGS; every other code, and an unknown one,
      // gives CACC.
      const bool savings = tx && tx->account == "Savings";
      std::u16string remittance;
      // Joins the payment-related info of every type 05 addenda of the entry with single spaces,
      // skipping other types and blank info.
      for (size_t k = a.entries[e].firstAddenda; k < a.entryAddendaEnd(e); ++k) {
        Record ad = a.record(a.addendaLines[k], layout(LayoutId::ADDENDA_GENERIC));
        if (ad.raw(agen::addendaTypeCode) != u"05")
          continue;
        // The generic layout only reads the type code; the record is re-read with the 05 layout to
        // reach its info field.
        ad.layout = &layout(LayoutId::ADDENDA_05);
        View info = ad.trimmed(a05::paymentRelatedInfo);
        if (info.empty())
          continue;
        if (!remittance.empty())
          remittance += u' ';
        remittance += info;
      }

      w.startLine(12, "CdtTrfTxInf");
      w.startLine(16, "PmtId");
      w.textLine(20, {"EndToEndId"}, endToEnd);
      w.endLine(16, "PmtId");
      w.startLine(16, "Amt");
      w.indent(20);
      // InstdAmt is written by hand because it carries the Ccy attribute; the amount holds only
      // digits and a dot.
      w.out += u"<InstdAmt Ccy=\"USD\">";
      w.out += amount;
      w.out += u"</InstdAmt>\n";
      w.endLine(16, "Amt");
      w.startLine(16, "CdtrAgt");
      w.startLine(20, "FinInstnId");
      w.startLine(24, "ClrSysMmbId");
      w.textLine(28, {"ClrSysId", "Cd"}, u"USABA");
      w.textLine(28, {"MmbId"}, r.raw(entryRouting()));
      w.endLine(24, "ClrSysMmbId");
      w.endLine(20, "FinInstnId");
      w.endLine(16, "CdtrAgt");
      w.startLine(16, "Cdtr");
      w.textLine(20, {"Nm"}, r.trimmed(nameField));
      w.endLine(16, "Cdtr");
      w.startLine(16, "CdtrAcct");
      w.textLine(20, {"Id", "Othr", "Id"}, shownAccount);
      w.textLine(20, {"Tp", "Cd"}, savings ? u"SVGS" : u"CACC");
      w.endLine(16, "CdtrAcct");
      if (!remittance.empty())
        w.textLine(16, {"RmtInf", "Ustrd"}, remittance);
      w.endLine(12, "CdtTrfTxInf");
    }
    w.endLine(8, "PmtInf");
  }
  // With no block written, an empty line stands between the group header and the closing tag.
  if (!anyBlock)
    w.out += u'\n';
  w.endLine(4, "CstmrCdtTrfInitn");
  w.out += u"</Document>\n";
  // The finished document gets one last size check, since a last block may still have crossed the
  // limit.
  if (textTooLarge(w.out))
    return refused();
  return std::move(w.out);
}

} // namespace ach
