// pain.001: the element finder, the import with its messages, the export's document, and the
// round trip from an ACH file to XML and back.
#include "../src/xml_scan.hpp"
#include "ach/pain001.hpp"
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

namespace {

// Fixed clocks keep every output exact. The import's fallback execution date comes from NOW, which
// the warnings below show as 261130, and the export stamps UTC_NOW into CreDtTm as
// 2026-11-30T14:05:09Z.
const LocalDateTime NOW{2026, 11, 30, 9, 15};
const UtcDateTime UTC_NOW{2026, 11, 30, 14, 5, 9};
// Every analyzeAch call below takes TODAY, the same calendar day as NOW.
const AnalyzeOptions TODAY{CivilDate{2026, 11, 30}};

// Converts the import's UTF-16 message lists to UTF-8 so they compare against the narrow literals
// in the cases table and print readably when a check fails.
std::vector<std::string> all8(const std::vector<std::u16string> &v) {
  std::vector<std::string> out;
  for (const auto &s : v)
    out.push_back(s8(s));
  return out;
}

// Columns are 1-based and inclusive, as in the ACH layouts: start 41 and end 63 take substr(40,
// 23), which is 23 characters. A line number past the last line throws from at().
std::u16string cols(const std::u16string &text, size_t lineNo, int start, int end) {
  auto l = splitRecords(text).lines.at(lineNo - 1);
  return std::u16string(
      l.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1)));
}

// One credit transfer; every element written with the prefix p.
std::string tx(const std::string &p, const std::string &id, const std::string &amount,
               const std::string &routing, const std::string &name, const std::string &account,
               const std::string &type = "CACC", const std::string &ccy = "USD",
               const std::string &remittance = "") {
  // Both tags carry the prefix p and no whitespace is added, so a whole transaction is one
  // unbroken run of text.
  auto el = [&](const std::string &n, const std::string &body) {
    return "<" + p + n + ">" + body + "</" + p + n + ">";
  };
  // InstdAmt is built by hand because it needs the Ccy attribute, which el cannot write.
  std::string amt = "<" + p + "InstdAmt Ccy=\"" + ccy + "\">" + amount + "</" + p + "InstdAmt>";
  // RmtInf is appended only for a non-empty remittance, so an empty one produces no element at all
  // rather than an empty Ustrd.
  return el("CdtTrfTxInf",
            el("PmtId", el("EndToEndId", id)) + el("Amt", amt) +
                el("CdtrAgt", el("FinInstnId", el("ClrSysMmbId", el("MmbId", routing)))) +
                el("Cdtr", el("Nm", name)) +
                el("CdtrAcct", el("Id", el("Othr", el("Id", account))) + el("Tp", el("Cd", type))) +
                (remittance.empty() ? "" : el("RmtInf", el("Ustrd", remittance))));
}

// The date is written verbatim into ReqdExctnDt and the agent into DbtrAgt MmbId, so callers can
// feed malformed values to provoke the import's substitutions. The transactions follow the debtor
// agent.
std::string block(const std::string &p, const std::string &sec, const std::string &date,
                  const std::string &debtor, const std::string &agent, const std::string &txs) {
  // Unlike the lambda in tx, this one puts a newline after each tag, so the import sees whitespace
  // between block elements.
  auto el = [&](const std::string &n, const std::string &body) {
    return "<" + p + n + ">\n" + body + "</" + p + n + ">\n";
  };
  // PmtInfId is always "B" and the debtor's OrgId is fixed, so blocks differ only in SEC code,
  // date, debtor, agent and transactions.
  return el(
      "PmtInf",
      el("PmtInfId", "B") +
          el("PmtTpInf", el("LclInstrm", el("Cd", sec)) + el("CtgyPurp", el("Prtry", "Supplier"))) +
          el("ReqdExctnDt", date) +
          el("Dbtr", el("Nm", debtor) + el("Id", el("OrgId", el("Othr", el("Id", "9876543210"))))) +
          el("DbtrAgt", el("FinInstnId", el("ClrSysMmbId", el("MmbId", agent)))) + txs);
}

std::u16string document(const std::string &p, const std::string &blocks) {
  std::string ns;
  // For p = "p:", ns becomes ":p", so the declaration reads xmlns:p=...; an empty p leaves a
  // default-namespace xmlns=....
  if (!p.empty())
    ns.append(":").append(p, 0, p.size() - 1);
  std::string d = "<?xml version=\"1.0\"?>\n<";
  // The parts are concatenated in order, and each p slot prefixes the tag name that follows it;
  // blocks sit after GrpHdr and before the closing tags.
  for (const std::string &part :
       {p,      std::string("Document xmlns"),
        ns,     std::string("=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">\n<"),
        p,      std::string("CstmrCdtTrfInitn>\n<"),
        p,      std::string("GrpHdr><"),
        p,      std::string("MsgId>M</"),
        p,      std::string("MsgId></"),
        p,      std::string("GrpHdr>\n"),
        blocks, std::string("</"),
        p,      std::string("CstmrCdtTrfInitn>\n</"),
        p,      std::string("Document>\n")})
    d += part;
  // The import takes UTF-16 text.
  return u16(d);
}

// What a credit entry carries that the round trip must keep.
struct Credit {
  // Keeping every field as UTF-8 makes failures print readably. The defaulted == compares member
  // by member, so two vectors match only when every field of every credit agrees, in order.
  std::string code, routing, account, amount, name, id, addenda;
  bool operator==(const Credit &) const = default;
};

// Analyzes ACH text and keeps only entries whose transaction values exist and are credits, so
// debits and entries with unreadable codes drop out of the comparison.
std::vector<Credit> credits(const std::u16string &achText) {
  AchAnalysis a = analyzeAch(achText, TODAY);
  std::vector<Credit> out;
  for (size_t e = 0; e < a.entries.size(); ++e) {
    EntryValues v = a.entryValues(e);
    if (!v.tx || v.tx->direction != Direction::Credit)
      continue;
    // Each entry is decoded with its own layout, so named fields such as receiverName resolve
    // correctly whether the entry is CTX or not.
    Record r = a.record(a.entries[e].line, a.entryLayout(e));
    std::string addenda;
    // The payment-related info of every addendum of the entry is joined without a separator; an
    // entry without addenda gives "".
    for (size_t k = a.entries[e].firstAddenda; k < a.entryAddendaEnd(e); ++k)
      addenda += s8(a.record(a.addendaLines[k], layout(LayoutId::ADDENDA_05))
                        .trimmed(a05::paymentRelatedInfo));
    // The amount is the raw, zero-filled cents field; for example, 1,234.56 is read as
    // "0000123456".
    out.push_back({s8(r.raw(ed::transactionCode)), s8(v.routing), s8(r.trimmed("dfiAccountNumber")),
                   s8(r.raw(ed::amount)), s8(r.trimmed("receiverName")),
                   s8(r.trimmed("identificationNumber")), addenda});
  }
  return out;
}

} // namespace

TEST(XmlScan, FindsElementsByLocalNameInOnePass) {
  // The input mixes a prefixed element with an attribute, mismatched tag case, a comment, a
  // self-closing tag, nested same-name Id elements, a hyphenated prefix and a name with a suffix.
  const std::u16string s = u"<a:Dbtr x='1'><Nm>A</Nm></a:Dbtr><DbtrAgt><NM>B</nm></DbtrAgt>"
                           u"<!-- <Nm>commented</Nm> --><Ustrd/><Ustrd>U</Ustrd>"
                           u"<Id><OrgId><Othr><Id>inner</Id></Othr></OrgId></Id>"
                           u"<x-y:Tp>hyphen prefix</x-y:Tp><Nm-x>boundary</Nm>";
  // path looks for Nm inside Dbtr regardless of the a: prefix.
  EXPECT_EQ(xml::value(xml::path(s, {u"Dbtr", u"Nm"})->content), u"A");
  // Names match without regard to case, so "dbtr" finds a:Dbtr.
  EXPECT_EQ(xml::attribute(xml::find(s, u"dbtr")->attributes, u"x"), u"1");
  // <NM>B</nm> matches Nm even though its start and end tags differ in case.
  EXPECT_EQ(xml::value(xml::path(s, {u"DbtrAgt", u"Nm"})->content), u"B");
  auto nms = xml::findAll(s, u"Nm");
  ASSERT_EQ(nms.size(), 3u); // never the commented one; "Nm-x" passes the word boundary
  // The third match opens at <Nm-x> and runs to the </Nm> end tag.
  EXPECT_EQ(xml::value(nms[2].content), u"boundary");
  // A self-closing element is empty and does not swallow the next one.
  auto ustrd = xml::findAll(s, u"Ustrd");
  ASSERT_EQ(ustrd.size(), 2u);
  EXPECT_EQ(ustrd[0].content, u"");
  EXPECT_EQ(ustrd[1].content, u"U");
  // The shortest match: the outer Id runs to the first end tag of the name.
  EXPECT_EQ(xml::find(s, u"Id")->content, u"<OrgId><Othr><Id>inner");
  // Searching inside Othr reaches the inner Id, whose value the plain find cannot isolate.
  EXPECT_EQ(xml::value(xml::path(s, {u"Othr", u"Id"})->content), u"inner");
  // The element search accepts a hyphenated prefix, unlike hasStartTag below.
  EXPECT_EQ(xml::value(xml::find(s, u"Tp")->content), u"hyphen prefix");
  // Unclosed start tags end the search without a match.
  EXPECT_FALSE(xml::find(u"<PmtInf><PmtInf><PmtInf>", u"PmtInf"));
  EXPECT_EQ(xml::findAll(u"<PmtInf>a<PmtInf/>", u"PmtInf").size(), 1u);
  // The document test takes prefixes of word characters only.
  EXPECT_TRUE(xml::hasStartTag(u"<ns_1:cstmrcdttrfinitn>", u"CstmrCdtTrfInitn"));
  // A hyphen in the prefix makes the tag fail this test.
  EXPECT_FALSE(xml::hasStartTag(u"<ns-1:CstmrCdtTrfInitn>", u"CstmrCdtTrfInitn"));
  // The tag name must end where the expected name ends, so a longer name is rejected.
  EXPECT_FALSE(xml::hasStartTag(u"<CstmrCdtTrfInitnX>", u"CstmrCdtTrfInitn"));
}

TEST(XmlScan, ValuesAreDecodedOnce) {
  struct Case {
    std::u16string raw, value;
  };
  // Expected behaviour: entities are decoded once and whitespace is trimmed. Numeric references to
  // zero, a lone surrogate or an out-of-range value become U+FFFD. Unknown or malformed references
  // stay literal, CDATA content is kept undecoded, and comments are dropped.
  std::vector<Case> cases = {
      {u"  A &amp; B &lt;C&gt; &quot;q&quot; &apos;s&apos; ", u"A & B <C> \"q\" 's'"},
      {u"&amp;lt;", u"&lt;"}, // once: the text that was written is what comes back
      {u"&#233;&#xE9;&#X41;", u"\u00e9\u00e9A"},
      {u"&#128512;", u"\U0001F600"},
      {u"&#0;&#xD800;&#99999999999;", u"\uFFFD\uFFFD\uFFFD"},
      {u"&foo; &#; &#x; &#12 & &amp", u"&foo; &#; &#x; &#12 & &amp"},
      {u"<![CDATA[a &amp; <b>]]>c<!-- hidden -->", u"a &amp; <b>c"},
      {u"&#32;x&#9;", u"x"}, // decoded, then trimmed
  };
  // The raw input is streamed on failure so the failing case can be identified.
  for (const auto &c : cases)
    EXPECT_EQ(xml::value(c.raw), c.value) << s8(c.raw);
}

TEST(XmlScan, EscapingKeepsControlCharactersOut) {
  std::u16string out;
  // The input covers the five XML specials, a tab, a C0 control, DEL, a C1 control, the
  // noncharacter U+FFFE, a lone high surrogate and a valid surrogate pair.
  xml::appendEscaped(out, u"a&b<c>d\"e'f\tg\x01h\x7f\x85i\uFFFEj\xD800k\U0001F600");
  // Each special becomes an entity and each other disallowed character, the tab included, becomes
  // one space. That is why "h\x7f\x85i" yields two spaces, while the valid pair survives.
  EXPECT_EQ(out, u"a&amp;b&lt;c&gt;d&quot;e&apos;f g h  i j k\U0001F600");
}

TEST(Pain001Import, PrefixedDocumentWithEntitiesAndTwoBlocksPassesTheChecker) {
  const std::string p = "p:";
  // The first block uses a lowercase SEC code, a date-time execution date and an amount with a
  // thousands comma; names carry named and numeric entities.
  std::u16string xml =
      document(p, block(p, "ppd", "2026-12-01T10:00:00", "Smith &amp; Sons", "021000021",
                        tx(p, "E2E-1", "1,234.56", "026009593", "O&apos;Brien &amp; Co", "12345",
                           "SVGS", "USD", "INV &lt;42&gt;") +
                            tx(p, "E2E-2", "10.00", "011000015", "Zo&#235; Caf&#xE9;", "777")) +
                      block(p, "CCD", "2026-12-02", "Second Debtor", "021000021",
                            tx(p, "E2E-3", "5", "121000358", "Third", "888")));
  Pain001ImportResult r = pain001ToAch(xml, NOW);
  // gtest builds the streamed message only when the assertion fails, so front() is never called on
  // an empty list.
  ASSERT_TRUE(r.errors.empty()) << s8(r.errors.front());
  // With no warnings, the lowercase code and the date-time value were both accepted without
  // substitution.
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.meta.batches, 2);
  EXPECT_EQ(r.meta.entries, 3);
  AchAnalysis a = analyzeAch(r.text, TODAY);
  EXPECT_EQ(a.summary.errors, 0) << s8(a.allIssues().front().message);
  EXPECT_EQ(a.summary.status, "pass");
  ASSERT_EQ(a.batches.size(), 2u);
  // The decoded, uppercased name is space-padded to 23 columns.
  EXPECT_EQ(cols(r.text, 1, 41, 63), u"SMITH & SONS           "); // the first block's debtor
  EXPECT_EQ(cols(r.text, 2, 88, 94), u"0000001");
  EXPECT_EQ(cols(r.text, a.batches[1].headerLine, 88, 94), u"0000002");
  std::vector<Credit> got = credits(r.text);
  // SVGS gives transaction code 32 and CACC gives 22. Amounts become zero-filled cents: 10.00
  // becomes 0000001000 and 5 becomes 0000000500. Names lose their entities, é is folded to E, and
  // only the remittance yields an addenda.
  std::vector<Credit> want = {
      {"32", "026009593", "12345", "0000123456", "O'BRIEN & CO", "E2E-1", "INV <42>"},
      {"22", "011000015", "777", "0000001000", "ZOE CAFE", "E2E-2", ""},
      {"22", "121000358", "888", "0000000500", "THIRD", "E2E-3", ""},
  };
  EXPECT_EQ(got, want);
  // Both blocks share a debtor agent: the trace sequence runs on over the file.
  EXPECT_EQ(cols(r.text, a.entries[2].line, 80, 94), u"021000020000003");

  // The file's own export reads back to the same credit entries.
  Pain001ImportResult back = pain001ToAch(achToPain001(a, {}, UTC_NOW), NOW);
  ASSERT_TRUE(back.errors.empty());
  EXPECT_EQ(credits(back.text), want);
}

TEST(Pain001Import, MessagesAndSubstitutions) {
  // A valid unprefixed transaction, reused wherever a case needs a block that otherwise imports
  // cleanly.
  const std::string ok = tx("", "E", "1.00", "021000021", "N", "1");
  struct Case {
    const char *what;
    std::u16string xml;
    std::vector<std::string> errors, warnings;
    int64_t batches, entries;
    // Whether the import produced ACH text at all, even alongside errors.
    bool hasText;
  };
  // These cases show that failing blocks still count in meta and that text can come out despite
  // errors. One non-USD transaction or an IAT block, however, suppresses all text. Substitutions
  // fall back to PPD, to NOW's date, and to a placeholder agent.
  std::vector<Case> cases = {
      {"not pain.001",
       u"<Document><Other/></Document>",
       {"Not a valid ISO 20022 pain.001 XML document (missing CstmrCdtTrfInitn)."},
       {},
       0,
       0,
       false},
      {"no blocks",
       document("", ""),
       {"No <PmtInf> payment batch blocks found in pain.001 XML."},
       {},
       0,
       0,
       false},
      {"substitutions",
       document("", block("", "ARC", "1 Dec 2026", "D", "12345", ok)),
       {},
       {"Batch 1: \"ARC\" is not a standard 3-letter SEC code; defaulted to PPD.",
        "Batch 1: ReqdExctnDt \"1 Dec 2026\" is not YYYY-MM-DD; defaulted to 261130.",
        "Batch 1: DbtrAgt MmbId is missing or not 9 digits; used placeholder 021000021."},
       1,
       1,
       true},
      {"a date wrapped in an element",
       document("", block("", "PPD", "<Dt>2026-12-01</Dt>", "D", "021000021", ok)),
       {},
       {"Batch 1: ReqdExctnDt \"<Dt>2026-12-01</Dt>\" is not YYYY-MM-DD; defaulted to 261130."},
       1,
       1,
       true},
      {"one failing block, one good",
       document("", block("", "PPD", "2026-12-01", "D", "021000021", "") +
                        block("", "PPD", "2026-12-01", "D", "021000021",
                              tx("", "E", "1.00", "021000021", "N", "")) +
                        block("", "PPD", "2026-12-01", "D", "021000021", ok)),
       {"Batch 1: No <CdtTrfTxInf> transactions found.",
        "Batch 2: CSV row 2: Account number is blank."},
       {},
       3,
       2,
       true},
      {"currency",
       document("", block("", "PPD", "2026-12-01", "D", "021000021",
                          ok + tx("", "E", "1.00", "021000021", "N", "1", "CACC", "EUR"))),
       {"Batch 1: Transaction 2: currency \"EUR\" is not USD; only US dollar payments convert."},
       {},
       1,
       2,
       false},
      {"IAT",
       document("", block("", "IAT", "2026-12-01", "D", "021000021", ok)),
       {"Batch 1: IAT payments cannot be converted: international entries need IAT records, "
        "which this program does not write."},
       {},
       1,
       1,
       false},
      {"commented-out transaction is not paid",
       document("", block("", "PPD", "2026-12-01", "D", "021000021", ok + "<!--" + ok + "-->")),
       {},
       {},
       1,
       1,
       true},
  };
  for (const auto &c : cases) {
    // Labels every failure with the case's name.
    SCOPED_TRACE(c.what);
    Pain001ImportResult r = pain001ToAch(c.xml, NOW);
    EXPECT_EQ(all8(r.errors), c.errors);
    EXPECT_EQ(all8(r.warnings), c.warnings);
    EXPECT_EQ(r.meta.batches, c.batches);
    EXPECT_EQ(r.meta.entries, c.entries);
    EXPECT_EQ(!r.text.empty(), c.hasText);
    // Any text that is produced, even alongside errors, must pass the checker with zero errors.
    if (!r.text.empty()) {
      EXPECT_EQ(analyzeAch(r.text, TODAY).summary.errors, 0);
    }
  }
}

TEST(Pain001Import, CtxBlockUsesTheCtxEntryLayout) {
  std::u16string xml =
      document("", block("", "CTX", "2026-12-01", "D", "021000021",
                         tx("", "E", "1.00", "021000021", "Receiving Company Name Long", "1",
                            "CACC", "USD", "REMIT")));
  Pain001ImportResult r = pain001ToAch(xml, NOW);
  ASSERT_TRUE(r.errors.empty());
  // In the CTX layout these 22 columns hold a four-digit addenda count (one, for REMIT), the name
  // cut to 16 characters, and two blank columns.
  EXPECT_EQ(cols(r.text, 3, 55, 76), u"0001RECEIVING COMPAN  ");
  AchAnalysis a = analyzeAch(r.text, TODAY);
  EXPECT_EQ(a.summary.errors, 0) << s8(a.allIssues().front().message);
}

TEST(Pain001Export, WritesCreditsOnlyInTheDocumentLayout) {
  auto lines = sampleLines("valid-payroll.ach");
  // XML special characters put into a receiver name let the checks below see how the export
  // escapes them.
  setCols(lines[9], 55, 76, u"A&B <X> \"Q\"");
  AchAnalysis a = analyzeAch(joinCrlf(lines), TODAY);
  // Masking keeps only the last four digits and pads the rest with asterisks of the same length.
  // For MsgId, only the final extension of the file name is dropped.
  std::u16string doc =
      achToPain001(a, {.maskAccounts = true, .fileName = u"pay.roll.ach"}, UTC_NOW);
  std::string s = s8(doc);
  // The group header counts the six credits; the offset debit is left out.
  EXPECT_NE(s.find("            <MsgId>pay.roll</MsgId>\n            "
                   "<CreDtTm>2026-11-30T14:05:09Z</CreDtTm>\n"
                   "            <NbOfTxs>6</NbOfTxs>\n            <CtrlSum>20935.40</CtrlSum>\n"),
            std::string::npos);
  EXPECT_EQ(s.find("OFFSET"), std::string::npos);
  EXPECT_NE(s.find("<Nm>A&amp;B &lt;X&gt; &quot;Q&quot;</Nm>"), std::string::npos);
  EXPECT_NE(s.find("<Id><Othr><Id>********6789</Id></Othr></Id>"), std::string::npos);
  // The entry's addenda text becomes the unstructured remittance.
  EXPECT_NE(s.find("<RmtInf><Ustrd>INV 20931 NET30 PO 4471</Ustrd></RmtInf>"), std::string::npos);
  EXPECT_NE(s.find("<Tp><Cd>SVGS</Cd></Tp>"), std::string::npos);

  // The whole layout of one transfer, from the end of the debtor agent to the end of the block.
  const std::string transfer =
      "            </DbtrAgt>\n"
      "            <CdtTrfTxInf>\n"
      "                <PmtId>\n"
      "                    <EndToEndId>INV-20931</EndToEndId>\n"
      "                </PmtId>\n"
      "                <Amt>\n"
      "                    <InstdAmt Ccy=\"USD\">12500.00</InstdAmt>\n"
      "                </Amt>\n"
      "                <CdtrAgt>\n"
      "                    <FinInstnId>\n"
      "                        <ClrSysMmbId>\n"
      "                            <ClrSysId><Cd>USABA</Cd></ClrSysId>\n"
      "                            <MmbId>026009593</MmbId>\n"
      "                        </ClrSysMmbId>\n"
      "                    </FinInstnId>\n"
      "                </CdtrAgt>\n"
      "                <Cdtr>\n"
      "                    <Nm>A&amp;B &lt;X&gt; &quot;Q&quot;</Nm>\n"
      "                </Cdtr>\n"
      "                <CdtrAcct>\n"
      "                    <Id><Othr><Id>******0011</Id></Othr></Id>\n"
      "                    <Tp><Cd>CACC</Cd></Tp>\n"
      "                </CdtrAcct>\n"
      "                <RmtInf><Ustrd>INV 20931 NET30 PO 4471</Ustrd></RmtInf>\n"
      "            </CdtTrfTxInf>\n"
      "        </PmtInf>\n"
      "    </CstmrCdtTrfInitn>\n"
      "</Document>\n";
  // Guards the substr below, which would throw on a document shorter than the expected tail.
  ASSERT_GE(s.size(), transfer.size());
  // The document must end with exactly this tail, indentation and final newline included.
  EXPECT_EQ(s.substr(s.size() - transfer.size()), transfer);
  // rfind from position 0 returns 0 only when the document starts with this header.
  EXPECT_EQ(s.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Document "
                    "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">\n    "
                    "<CstmrCdtTrfInitn>\n        <GrpHdr>\n",
                    0),
            0u);
}

TEST(Pain001Export, OptionsAndFallbacks) {
  struct Case {
    const char *fileName;
    const char *msgId;
  };
  // Analyzing empty text gives no batches, which exercises the export's empty-file output.
  AchAnalysis empty = analyzeAch(u"", TODAY);
  // The last extension is removed; "x." keeps its dot, an empty stem falls back to the fixed
  // default id, and a 40-digit stem is cut to 35 characters.
  for (Case c : {Case{"a.b.ach", "a.b"}, Case{".ach", "ACH-QUORVELLE"}, Case{"noext", "noext"},
                 Case{"x.", "x."},
                 Case{"1234567890123456789012345678901234567890.ach",
                      "12345678901234567890123456789012345"}}) {
    std::string s = s8(achToPain001(empty, {.fileName = u16(c.fileName)}, UTC_NOW));
    EXPECT_NE(s.find(std::string("<MsgId>") + c.msgId + "</MsgId>"), std::string::npos)
        << c.fileName;
    // No batch: an empty line where the blocks go, and zero totals.
    EXPECT_NE(s.find("<NbOfTxs>0</NbOfTxs>\n            <CtrlSum>0.00</CtrlSum>"),
              std::string::npos);
    EXPECT_NE(s.find("        </GrpHdr>\n\n    </CstmrCdtTrfInitn>\n"), std::string::npos);
    // Even without a file header, the initiating party carries this organisation id.
    EXPECT_NE(
        s.find(
            "<InitgPty>\n                <Id><OrgId><Othr><Id>1234567890</Id></Othr></OrgId></Id>"),
        std::string::npos);
  }
  // A 10-digit immediate destination is not a routing number: the batch ODFI with its check
  // digit stands in; a batch of debits alone writes no block; a bad effective date gives today.
  auto lines = sampleLines("valid-payroll.ach");
  // The immediate destination becomes ten digits with a leading zero.
  setCols(lines[0], 4, 13, u"0210000210");
  // Makes the second batch's effective date unreadable.
  setCols(lines[8], 70, 75, u"26XX01");
  // Gives the first batch's five entries transaction code 27.
  for (int i = 2; i <= 6; ++i)
    setCols(lines[i], 2, 3, u"27");
  // Filled through the optional pointer with what the export wrote and skipped.
  Pain001ExportCounts counts;
  std::string s = s8(achToPain001(analyzeAch(joinCrlf(lines), TODAY), {}, UTC_NOW, &counts));
  // Five entries turned debits and the offset: one credit is left to write.
  EXPECT_EQ(counts.transfers, 1);
  // Six debits: the five rewritten entries plus the offset.
  EXPECT_EQ(counts.debitsLeftOut, 6);
  // The first batch now holds only debits, so it writes no block, while batch 2 still does.
  EXPECT_EQ(s.find("BATCH-0000001"), std::string::npos);
  EXPECT_NE(s.find("<PmtInfId>BATCH-0000002</PmtInfId>"), std::string::npos);
  EXPECT_NE(s.find("<MmbId>021000021</MmbId>\n                    </ClrSysMmbId>\n                "
                   "</FinInstnId>\n            </DbtrAgt>"),
            std::string::npos);
  // Without a fileName option, MsgId falls back to the default id.
  EXPECT_NE(s.find("<MsgId>ACH-QUORVELLE</MsgId>"), std::string::npos);
  // The unreadable effective date falls back to UTC_NOW's date.
  EXPECT_NE(s.find("<ReqdExctnDt>2026-11-30</ReqdExctnDt>"), std::string::npos);
  EXPECT_NE(s.find("<NbOfTxs>1</NbOfTxs>"), std::string::npos);
}

TEST(Pain001RoundTrip, ExportThenImportKeepsTheCreditEntries) {
  // The amounts include the smallest, 0.01, and 99999999.99, which is 9999999999 cents, the
  // largest the 10-digit amount field holds.
  std::u16string xml = document(
      "", block("", "PPD", "2026-12-01", "First", "021000021",
                tx("", "A1", "100.25", "026009593", "Alpha", "111", "SVGS", "USD", "NOTE 1") +
                    tx("", "A2", "0.01", "011000015", "Beta &amp; Gamma", "222")) +
              block("", "CCD", "2026-12-02", "Second", "121000358",
                    tx("", "B1", "99999999.99", "121000358", "Delta", "333")));
  Pain001ImportResult first = pain001ToAch(xml, NOW);
  ASSERT_TRUE(first.errors.empty());
  AchAnalysis a = analyzeAch(first.text, TODAY);
  std::u16string exported = achToPain001(a, {}, UTC_NOW);
  Pain001ImportResult second = pain001ToAch(exported, NOW);
  ASSERT_TRUE(second.errors.empty()) << s8(second.errors.front());
  EXPECT_TRUE(second.warnings.empty());
  // The second import must reproduce every kept field of the first.
  EXPECT_EQ(credits(second.text), credits(first.text));
  // Without this count, two empty credit lists would also compare equal.
  EXPECT_EQ(credits(first.text).size(), 3u);
  EXPECT_EQ(analyzeAch(second.text, TODAY).summary.errors, 0);
}
