// The field rules of the File Header, Batch Header, Entry Detail and addenda records, and the
// lower-case rule, run by the record pass right after each record is read.
#include "analyzer.hpp"
#include <algorithm>
#include <unordered_map>

namespace ach::detail {

namespace {
// True only for exactly n digits; an empty view never passes, since isDigits refuses it.
bool isDigitsOfLength(std::u16string_view s, size_t n) {
  return s.size() == n && isDigits(s);
}
bool isUpperAZ(char16_t c) {
  return c >= u'A' && c <= u'Z';
}
} // namespace

// The benchmark builds the engine a second time with ACH_STRUCTURE_ONLY to measure what the
// field rules cost; the structure, the totals and the derived values are the same in both.
#ifdef ACH_STRUCTURE_ONLY
constexpr bool FIELD_RULES = false;
#else
constexpr bool FIELD_RULES = true;
#endif

// Reports at most one LOWERCASE issue per record, for the first AN field holding a letter a to z,
// and skips the field at index skipField. The char16_t subtraction wraps, so one unsigned compare
// accepts exactly a to z. The columns are read directly, so the record must reach every field's
// end.
void Analyzer::checkLowercase(const Layout &l, uint32_t lineNo, int skipField) {
  if (!FIELD_RULES)
    return;
  const char16_t *r = rec_.text.data();
  for (size_t i = 0; i < l.fields.size(); ++i) {
    const FieldDef &f = l.fields[i];
    if (f.type != FieldType::AN || static_cast<int>(i) == skipField)
      continue;
    for (int c = f.start - 1; c < f.end; ++c)
      if (static_cast<char16_t>(r[c] - u'a') < 26) {
        add(IssueKind::LOWERCASE, lineNo, fieldParam(l.id, i));
        return;
      }
  }
}

void Analyzer::validateFileHeader() {
  if (!FIELD_RULES) {
    // The file date is a derived value, so it is set even when the field rules are compiled out.
    fileDate_ = parseYYMMDD(rec_.raw(fh::fileCreationDate));
    return;
  }
  const uint32_t L = rec_.line;
  if (rec_.trimmed(fh::priorityCode) != u"01")
    add(IssueKind::PRIORITY_CODE, L);
  std::u16string_view dest = rec_.trimmed(fh::immediateDestination);
  // Nine or ten digits after trimming; a nine-digit value must also pass the routing check and be
  // right-justified behind a leading space. The branches exclude each other, so a format error
  // hides the other two, and a ten-digit value gets neither check.
  if (!isDigits(dest) || (dest.size() != 9 && dest.size() != 10))
    add(IssueKind::IMMEDIATE_DESTINATION, L);
  else if (dest.size() == 9 && !isValidRouting(dest))
    add(IssueKind::IMMEDIATE_DESTINATION_CHECK, L);
  else if (dest.size() == 9 && rec_.raw(fh::immediateDestination)[0] != u' ')
    add(IssueKind::IMMEDIATE_DESTINATION_PAD, L);
  if (rec_.trimmed(fh::immediateOrigin).empty())
    add(IssueKind::IMMEDIATE_ORIGIN, L);
  fileDate_ = parseYYMMDD(rec_.raw(fh::fileCreationDate));
  if (!fileDate_)
    add(IssueKind::FILE_DATE, L);
  std::u16string_view t = rec_.raw(fh::fileCreationTime);
  // A blank time is allowed; otherwise it must be HHMM with hour below 24 and minute below 60, so
  // 2360 fails on its minute.
  if (!isBlank(t)) {
    bool ok = isDigitsOfLength(t, 4) && (t[0] - u'0') * 10 + (t[1] - u'0') < 24 &&
              (t[2] - u'0') * 10 + (t[3] - u'0') < 60;
    if (!ok)
      add(IssueKind::FILE_TIME, L);
  }
  std::u16string_view m = rec_.raw(fh::fileIdModifier);
  if (!(m.size() == 1 && (isUpperAZ(m[0]) || isDigit(m[0]))))
    add(IssueKind::FILE_ID_MODIFIER, L);
  // These compare the raw columns, untrimmed, against exact literals.
  if (rec_.raw(fh::recordSize) != u"094")
    add(IssueKind::RECORD_SIZE, L);
  if (rec_.raw(fh::blockingFactor) != u"10")
    add(IssueKind::BLOCKING_FACTOR, L);
  if (rec_.raw(fh::formatCode) != u"1")
    add(IssueKind::FORMAT_CODE, L);
  checkLowercase(*rec_.layout, L);
}

void Analyzer::validateBatchHeader() {
  if (!FIELD_RULES)
    return;
  const uint32_t L = rec_.line;
  if (!isServiceClassCode(batch_.serviceClass))
    add(IssueKind::SERVICE_CLASS, L);
  if (rec_.trimmed(bh::companyName).empty())
    add(IssueKind::COMPANY_NAME, L);
  if (rec_.trimmed(bh::companyIdentification).empty())
    add(IssueKind::COMPANY_ID, L);
  // IAT_LIMITED is only reported when the SEC code itself is valid.
  if (!isSecCode(batch_.sec))
    add(IssueKind::SEC_CODE, L);
  else if (batch_.iat)
    add(IssueKind::IAT_LIMITED, L);
  if (rec_.trimmed(bh::companyEntryDescription).empty())
    add(IssueKind::ENTRY_DESCRIPTION, L);
  auto eff = parseYYMMDD(rec_.raw(bh::effectiveEntryDate));
  if (!eff) {
    add(IssueKind::EFFECTIVE_DATE, L);
  } else {
    // weekday gives 0 for Sunday and 6 for Saturday. The past-date check needs a file header seen
    // and its date parsed; the before-today check runs only when a today date was given.
    int wd = weekday(*eff);
    if (wd == 0 || wd == 6)
      add(IssueKind::EFFECTIVE_WEEKEND, L);
    if (a_.fileHeaderLine != 0 && fileDate_ && *eff < *fileDate_)
      add(IssueKind::EFFECTIVE_PAST, L);
    if (opt_.today && *eff < *opt_.today)
      add(IssueKind::EFFECTIVE_BEFORE_TODAY, L);
  }
  if (!isBlank(rec_.raw(bh::settlementDate)))
    add(IssueKind::SETTLEMENT_DATE_SET, L);
  // Exactly one raw character, 0, 1 or 2, is accepted; a blank fails.
  std::u16string_view os = rec_.raw(bh::originatorStatusCode);
  if (os != u"0" && os != u"1" && os != u"2")
    add(IssueKind::ORIGINATOR_STATUS, L);
  if (!isDigitsOfLength(rec_.raw(bh::originatingDfi), 8))
    add(IssueKind::ODFI_ID, L);
  if (!isDigitsOfLength(rec_.raw(bh::batchNumber), 7))
    add(IssueKind::BATCH_NUMBER, L);
  checkLowercase(*rec_.layout, L);
}

namespace {
// The field of a fitted record as a number when its columns are all digits.
inline bool digitsIn(const char16_t *r, const FieldDef &f, int64_t &value) {
  // Builds the decimal value and leaves value untouched on failure; the wrapped subtraction sends
  // characters below 0 above 9 as well.
  int64_t v = 0;
  for (int i = f.start - 1; i < f.end; ++i) {
    auto d = static_cast<char16_t>(r[i] - u'0');
    if (d > 9)
      return false;
    v = v * 10 + d;
  }
  value = v;
  return true;
}
inline bool blankIn(const char16_t *r, const FieldDef &f) {
  for (int i = f.start - 1; i < f.end; ++i)
    if (!isTrimSpace(r[i]))
      return false;
  return true;
}
// A view over the field's columns with no bounds check; the caller's record must reach f.end.
inline std::u16string_view textIn(const char16_t *r, const FieldDef &f) {
  return {r + f.start - 1, static_cast<size_t>(f.width())};
}
} // namespace

void Analyzer::validateEntry(const Layout &l, uint32_t L) {
  // Reads every field once, then runs the rules, tracks traces, adds to the totals and records a
  // duplicate candidate; only the rules are skipped for IAT batches or structure-only builds.
  const bool isCtx = l.id == LayoutId::ENTRY_DETAIL_CTX;
  // Both entry layouts place every field read here alike but the receiver name; the columns are
  // constants of the table, so the loops below know their bounds.
  using table::ENTRY_DETAIL;
  constexpr const FieldDef &fCode = ENTRY_DETAIL[ed::transactionCode];
  constexpr const FieldDef &fRdfi = ENTRY_DETAIL[ed::rdfiId];
  constexpr const FieldDef &fCheck = ENTRY_DETAIL[ed::checkDigit];
  constexpr const FieldDef &fAccount = ENTRY_DETAIL[ed::dfiAccountNumber];
  constexpr const FieldDef &fAmount = ENTRY_DETAIL[ed::amount];
  constexpr const FieldDef &fIndicator = ENTRY_DETAIL[ed::addendaIndicator];
  constexpr const FieldDef &fTrace = ENTRY_DETAIL[ed::traceNumber];
  const FieldDef &fName =
      isCtx ? table::ENTRY_DETAIL_CTX[ctx::receiverName] : ENTRY_DETAIL[ed::receiverName];
  // IAT records do not fit these layouts: their values still count, their fields go unchecked.
  const bool rules = FIELD_RULES && !batch_.iat;
  const char16_t *r = rec_.text.data();

  // A null tx marks an unknown code; the direction and kind checks and the debit and credit totals
  // then skip this entry.
  const TransactionCodeInfo *tx = lookupTransactionCode(textIn(r, fCode));
  int64_t rdfiValue = 0, amountValue = 0, traceValue = 0;
  const bool rdfiOk = digitsIn(r, fRdfi, rdfiValue);
  const char16_t checkDigit = r[fCheck.start - 1];
  const bool cdOk = isDigit(checkDigit);
  const bool amountOk = digitsIn(r, fAmount, amountValue);
  const char16_t indicator = r[fIndicator.start - 1];
  const bool traceOk = digitsIn(r, fTrace, traceValue);
  const std::u16string_view trace = textIn(r, fTrace);
  const std::u16string_view account = textIn(r, fAccount);

  if (rules) {
    if (!tx) {
      add(IssueKind::TRANSACTION_CODE, L);
    } else {
      // A 220 batch reports any debit and a 225 batch any credit; a debit-only batch also reports
      // credits, with the batch header's line as the parameter.
      if (batch_.serviceClass == u"220" && tx->direction == Direction::Debit)
        add(IssueKind::DEBIT_IN_CREDIT_BATCH, L);
      if (batch_.serviceClass == u"225" && tx->direction == Direction::Credit)
        add(IssueKind::CREDIT_IN_DEBIT_BATCH, L);
      if (batch_.debitOnly && tx->direction == Direction::Credit)
        add(IssueKind::CREDIT_NOT_ALLOWED, L, a_.batches.back().headerLine);
      if (tx->kind == TxKind::Return)
        add(IssueKind::RETURN_CODE, L);
    }
    // The RDFI digits and the check digit must be digits before the check is computed: for
    // 12345670 the weighted sum is 94, so the check digit must be 6.
    if (!rdfiOk || !cdOk)
      add(IssueKind::RDFI_ID, L);
    else if (abaCheckDigit(textIn(r, fRdfi)) != checkDigit - u'0')
      add(IssueKind::ROUTING_CHECK_DIGIT, L);

    // Account: blank, unusual characters, or not left-justified.
    if (blankIn(r, fAccount)) {
      add(IssueKind::ACCOUNT_BLANK, L);
    } else {
      bool unusual = false;
      for (char16_t c : account) {
        // OR-ing 0x20 folds ASCII upper case to lower, so the wrapped subtraction accepts both
        // cases; unusual characters win over the alignment issue.
        if (!(static_cast<char16_t>((c | 0x20) - u'a') < 26 || isDigit(c) || c == u' ' ||
              c == u'-'))
          unusual = true;
      }
      if (unusual)
        add(IssueKind::ACCOUNT_CHARS, L);
      else if (account.front() == u' ')
        add(IssueKind::ACCOUNT_ALIGN, L);
    }
    if (!amountOk) {
      add(IssueKind::AMOUNT_FORMAT, L);
    } else if (tx) {
      // Prenote and zero-dollar codes must carry 0 and live codes must not; both checks need a
      // known code and an all-digit amount.
      if ((tx->kind == TxKind::Prenote || tx->kind == TxKind::Zero) && amountValue != 0)
        add(IssueKind::PRENOTE_AMOUNT, L);
      if (tx->kind == TxKind::Live && amountValue == 0)
        add(IssueKind::ZERO_AMOUNT, L);
    }
    if (blankIn(r, fName))
      add(isCtx ? IssueKind::RECEIVER_NAME_CTX : IssueKind::RECEIVER_NAME, L);
    if (indicator != u'0' && indicator != u'1')
      add(IssueKind::ADDENDA_INDICATOR, L);
    // A zero-dollar code needs indicator 1, checked even when the indicator was already reported.
    if (tx && tx->kind == TxKind::Zero && indicator != u'1')
      add(IssueKind::ZERO_NEEDS_ADDENDA, L);
    if (!traceOk)
      add(IssueKind::TRACE_FORMAT, L);
  }

  // Traces have a fixed width, so comparing them as text matches numeric order; each must be
  // strictly greater than the previous one in the batch.
  if (traceOk) {
    if (rules) {
      const std::u16string_view odfi =
          textIn(batch_.header.data(), table::BATCH_HEADER[bh::originatingDfi]);
      if (batch_.odfiDigits && odfi != textIn(r, traceOdfi()))
        add(IssueKind::TRACE_ODFI, L, a_.batches.back().headerLine);
      if (batch_.prevTraceValid &&
          !(trace > std::u16string_view(batch_.prevTrace.data(), batch_.prevTrace.size())))
        add(IssueKind::TRACE_ORDER, L);
    }
    // The trace value is remembered across the whole file even with the rules off; a non-null
    // result is used as the earlier entry's line.
    if (const uint32_t *first = seenTraces_.findOrInsert(static_cast<uint64_t>(traceValue), L);
        first && rules)
      add(IssueKind::TRACE_DUPLICATE, L, *first);
    std::copy(trace.begin(), trace.end(), batch_.prevTrace.begin());
  }
  // A malformed trace clears prevTraceValid, so the next entry skips the order check instead of
  // comparing against a stale trace.
  batch_.prevTraceValid = traceOk;
  // The account number is skipped, since the account rule above already accepts lowercase letters.
  if (rules)
    checkLowercase(l, L, ed::dfiAccountNumber);

  // Totals and summary.
  Totals &t = batch_.totals;
  // count and entries grow for every entry, valid or not; the hash adds the RDFI value only when
  // its columns are all digits.
  ++t.count;
  ++t.entries;
  if (rdfiOk)
    t.hash += rdfiValue;
  if (tx && amountOk) {
    AchSummary &s = a_.summary;
    if (tx->kind == TxKind::Prenote)
      ++s.prenotes;
    // Every known code that is not a debit counts as a credit, in the batch totals and the file
    // summary alike.
    if (tx->direction == Direction::Debit) {
      t.debit += amountValue;
      s.totalDebitCents += amountValue;
      ++s.debitCount;
    } else {
      t.credit += amountValue;
      s.totalCreditCents += amountValue;
      ++s.creditCount;
    }
  }
  // Possible duplicates: raw routing, trimmed account, amount and trimmed code. The hash only
  // groups candidates; equal hashes are confirmed by comparing the keys themselves.
  if (amountOk && amountValue != 0) {
    // Each string's units are mixed by xor then multiply, and a '|' after each string keeps ab
    // plus c apart from a plus bc; the amount is mixed in as one number.
    uint64_t h = 1469598103934665603ULL;
    auto mixIn = [&](std::u16string_view s) {
      for (char16_t c : s)
        h = (h ^ c) * 1099511628211ULL;
      h = (h ^ u'|') * 1099511628211ULL;
    };
    mixIn(textIn(r, entryRouting()));
    mixIn(trim(account));
    h = (h ^ static_cast<uint64_t>(amountValue)) * 1099511628211ULL;
    mixIn(trim(textIn(r, fCode)));
    // The index assumes this entry is already the last one in a_.entries.
    dupCandidates_.push_back({h, static_cast<uint32_t>(a_.entries.size() - 1)});
  }
}

// n is checked against the addendum's sequence number and the CTX declared count; entry_ holds the
// text of the entry this addendum follows. The 05 count grows even when the rules are skipped.
void Analyzer::validateAddenda(uint32_t L, uint32_t n) {
  std::u16string_view type = rec_.trimmed(1); // addendaTypeCode in every addenda layout
  if (type == u"05")
    ++entry_.addenda05;
  if (!FIELD_RULES || batch_.iat)
    return;
  std::u16string_view entryText{entry_.text.data(), entry_.text.size()};
  const int fInd = batch_.ctx ? ctx::addendaIndicator : ed::addendaIndicator;
  const Layout &el = layout(batch_.ctx ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL);
  if (fieldText(entryText, el.fields[fInd]) == u"0")
    add(IssueKind::UNEXPECTED_ADDENDA, L);
  if (type == u"05") {
    // A second 05 addendum under a single-addenda SEC code is reported, with the batch header's
    // line.
    if (entry_.addenda05 > 1 && isSingleAddendaSec(batch_.sec))
      add(IssueKind::TOO_MANY_ADDENDA, L, a_.batches.back().headerLine);
    auto seq = toInt(rec_.trimmed(a05::addendaSequenceNumber));
    if (!seq || *seq != static_cast<int64_t>(n))
      add(IssueKind::ADDENDA_SEQUENCE, L, n);
    // The addendum's entry sequence must equal the entry's trace sequence columns exactly, raw on
    // both sides.
    if (rec_.raw(a05::entryDetailSequenceNumber) != fieldText(entryText, traceSequence()))
      add(IssueKind::ADDENDA_ENTRY_SEQ, L, entry_.line);
  }
  // Types 10 to 18 returned above for IAT batches, so here they are reported as out of place yet
  // still counted as known types.
  bool iatType = type.size() == 2 && type[0] == u'1' && type[1] >= u'0' && type[1] <= u'8';
  if (iatType)
    add(IssueKind::ADDENDA_TYPE_SEC, L); // the batch is not IAT here
  if (!(type == u"05" || type == u"98" || type == u"99" || type == u"02" || iatType))
    add(IssueKind::ADDENDA_TYPE, L);
  if (batch_.ctx) {
    std::u16string_view declared =
        trim(fieldText(entryText, layout(LayoutId::ENTRY_DETAIL_CTX).fields[ctx::numberOfAddenda]));
    auto d = toInt(declared);
    // Fires for each addendum past the CTX entry's declared count; an unreadable count skips the
    // check.
    if (d && *d < static_cast<int64_t>(n))
      add(IssueKind::CTX_ADDENDA_COUNT_MORE, L, entry_.line);
  }
}

// Every entry with a nonzero amount left a hashed candidate. This narrows them with bit tables,
// groups the rest by full key, and writes each group of two or more into a_.dupLines as its size
// followed by its lines in entry order.
void Analyzer::duplicates() {
  // Group candidates by key, keys in the order of their first entry; hashes that collide are
  // told apart by comparing the keys themselves.
  if (dupCandidates_.size() < 2)
    return;
  const Layout &el = layout(LayoutId::ENTRY_DETAIL);
  auto keyOf = [&](uint32_t e) {
    // Candidates were only taken with an all-digit amount, so the toInt result is present; the
    // ENTRY_DETAIL layout also serves CTX entries, whose fields here lie alike.
    Record r = a_.record(a_.entries[e].line, el);
    std::u16string k(r.raw(entryRouting()));
    k += u'|';
    k += r.trimmed(ed::dfiAccountNumber);
    k += u'|';
    appendInt(k, *toInt(r.raw(ed::amount)));
    k += u'|';
    k += r.trimmed(ed::transactionCode);
    return k;
  };
  // Most files hold no duplicates. A first look through two small bit tables keeps only the
  // candidates whose hash shares a slot with another's, which includes every member of every
  // group of two or more; the exact grouping below then works on those few, not on all.
  size_t bits = 1024;
  // bits is a power of two, at least 1024 and at least eight per candidate; shift is 64 minus its
  // base-2 log, so slotOf keeps the product's top bits: 300 candidates give 4096 bits and shift
  // 52.
  while (bits < dupCandidates_.size() * 8)
    bits *= 2;
  int shift = 64;
  for (size_t b = bits; b > 1; b /= 2)
    --shift;
  auto slotOf = [&](uint64_t h) {
    return static_cast<size_t>((h * 0x9E3779B97F4A7C15ULL) >> shift);
  };
  std::vector<uint64_t> once(bits / 64), twice(bits / 64);
  for (const DupCandidate &c : dupCandidates_) {
    size_t s = slotOf(c.hash);
    uint64_t bit = uint64_t{1} << (s % 64);
    // A slot seen before gets its bit in twice, so twice marks every slot holding two or more
    // candidates.
    if (once[s / 64] & bit)
      twice[s / 64] |= bit;
    once[s / 64] |= bit;
  }
  std::vector<DupCandidate> kept;
  for (const DupCandidate &c : dupCandidates_) {
    size_t s = slotOf(c.hash);
    // Equal hashes always share a slot, so no true duplicate is dropped; a different hash in the
    // same slot only costs the exact pass some work.
    if (twice[s / 64] & (uint64_t{1} << (s % 64)))
      kept.push_back(c);
  }
  // Swapping with empty vectors gives their memory back before the grouping allocates.
  std::vector<DupCandidate>().swap(dupCandidates_);
  std::vector<uint64_t>().swap(once);
  std::vector<uint64_t>().swap(twice);
  if (kept.size() < 2)
    return;

  U64Map groupOfHash;
  groupOfHash.reserve(kept.size());
  std::vector<uint32_t> groupOf(kept.size());
  std::vector<uint32_t> groupFirst, groupSize;
  // Colliding-but-different keys get their own groups through a slower side map.
  std::unordered_map<std::u16string, uint32_t> collided;
  for (size_t i = 0; i < kept.size(); ++i) {
    auto next = static_cast<uint32_t>(groupFirst.size());
    // A null result means next was stored for a new hash; otherwise it points at that hash's
    // group, and a differing key then finds or opens its own group in collided.
    const uint32_t *g = groupOfHash.findOrInsert(kept[i].hash, next);
    uint32_t gid = next;
    if (g) {
      gid = *g;
      if (keyOf(kept[groupFirst[gid]].entry) != keyOf(kept[i].entry)) {
        auto [it, inserted] = collided.try_emplace(keyOf(kept[i].entry), next);
        (void)inserted;
        gid = it->second;
      }
    }
    if (gid == next) {
      groupFirst.push_back(static_cast<uint32_t>(i));
      groupSize.push_back(0);
    }
    groupOf[i] = gid;
    ++groupSize[gid];
  }
  // offset marks where a group of two or more starts in dupLines: its size, then one slot per
  // member; UINT32_MAX marks a group of one.
  std::vector<uint32_t> offset(groupFirst.size(), UINT32_MAX);
  for (size_t g = 0; g < groupFirst.size(); ++g) {
    if (groupSize[g] < 2)
      continue;
    offset[g] = static_cast<uint32_t>(a_.dupLines.size());
    a_.dupLines.push_back(groupSize[g]);
    a_.dupLines.resize(a_.dupLines.size() + groupSize[g]);
  }
  std::vector<uint32_t> filled(groupFirst.size(), 0);
  for (size_t i = 0; i < kept.size(); ++i) {
    uint32_t g = groupOf[i];
    if (offset[g] == UINT32_MAX)
      continue;
    a_.dupLines[offset[g] + 1 + filled[g]++] = a_.entries[kept[i].entry].line;
  }
  // Each group is reported at its second member's line, with its dupLines offset as the parameter.
  for (size_t g = 0; g < groupFirst.size(); ++g)
    if (offset[g] != UINT32_MAX)
      addLate(IssueKind::POSSIBLE_DUPLICATE, a_.dupLines[offset[g] + 2], offset[g]);
}

} // namespace ach::detail
