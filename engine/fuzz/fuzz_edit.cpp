// The four entry edits (and merge and reversal) on any text with parameters taken from the
// first bytes: no crash, no sanitizer report; a refusal hands back the input; every text written
// has the writers' shape and is a fixed point of the control recalculation.
#include "ach/analysis.hpp"
#include "ach/edit.hpp"
#include "ach/recalc.hpp"
#include "fuzz_text.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using namespace ach;

// A written text is whole 96-unit records (94 characters plus CR LF) in whole blocks of ten
// records; an empty text passes every test.
void checkShape(const std::u16string &t) {
  if (t.size() % 96 != 0)
    abort();
  // Size is a multiple of 96 here, so at + 95 always stays inside the text.
  for (size_t at = 0; at < t.size(); at += 96)
    if (t[at + 94] != u'\r' || t[at + 95] != u'\n')
      abort();
  if ((t.size() / 96) % 10 != 0)
    abort();
}

// A second recalculation changes nothing: the controls written are the controls computed.
void checkFixedPoint(const std::u16string &t) {
  EditResult again = updateAchRawLine(t, 1, {});
  if (!again.error && again.text != t)
    abort();
}

// Known, unknown, empty and malformed values; pick wraps any byte onto a table, so every byte
// value reaches some entry.
const std::u16string CODES[] = {u"22", u"27", u"32", u"23", u"99", u"", u"2"};
const std::u16string ROUTINGS[] = {u"021000021", u"111000615", u"0260-0959-3", u"", u"x"};
const std::u16string TEXTS[] = {u"",
                                u" ",
                                u"Zo\u00eb \u00df",
                                std::u16string{u'A', static_cast<char16_t>(0xD800), u'B'},
                                u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                                u"\t9\n"};
// With halves rounded up, 9999999999.4 becomes 9,999,999,999 cents, exactly MAX_ENTRY_CENTS, while
// 9999999999.5 becomes 10,000,000,000 and is TooLarge; -1, 1e300 and NaN must be refused as well.
const double AMOUNTS[] = {0,
                          1,
                          -1,
                          1e10,
                          9999999999.4,
                          9999999999.5,
                          0.5,
                          1e300,
                          std::numeric_limits<double>::quiet_NaN()};

template <typename T, size_t N> const T &pick(const T (&a)[N], uint8_t b) {
  return a[b % N];
}

// Called with data + 1, so the mask byte is data[1], the same byte that picks the line number, and
// p[6] is data[7], still inside the eight header bytes.
EntryPatch patchFrom(const uint8_t *p) {
  EntryPatch e;
  uint8_t mask = p[0];
  if (mask & 1)
    e.transactionCode = pick(CODES, p[1]);
  if (mask & 2)
    e.routing = pick(ROUTINGS, p[2]);
  if (mask & 4)
    e.account = pick(TEXTS, p[3]);
  if (mask & 8)
    e.amountCents = pick(AMOUNTS, p[4]);
  if (mask & 16)
    e.receiverName = pick(TEXTS, p[5]);
  if (mask & 32)
    e.identificationNumber = pick(TEXTS, p[6]);
  return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  constexpr size_t HEAD = 8;
  if (size < HEAD)
    return 0;
  const std::u16string text = fuzzText(data + HEAD, size - HEAD);
  // Gives -2..45: negative, zero and past-the-end line numbers as well as lines of a short file.
  const int64_t line = static_cast<int64_t>(data[1] % 48) - 2;
  EditResult r;
  switch (data[0] % 6) {
  case 0:
    r = updateAchEntry(text, line, patchFrom(data + 1));
    break;
  case 1:
    // Batch index -1..3, so zero and a negative index are tried too.
    r = addAchEntry(text, patchFrom(data + 1), static_cast<int64_t>(data[7] % 5) - 1);
    break;
  case 2: {
    FieldPatch p[2];
    // Columns -2..97 in either order reach patches that fall outside 1..94 and are skipped; the
    // pad is "0" or empty, which means a space.
    p[0] = {static_cast<double>(data[2] % 100) - 2, static_cast<double>(data[3] % 100) - 2,
            pick(TEXTS, data[4]), data[5] & 1 ? u"0" : u"", (data[5] & 2) != 0};
    // Starts 0..95, sometimes with a half column added, always ending at column 94.
    p[1] = {static_cast<double>(data[6] % 96) + 0.5 * (data[7] & 1), 94, pick(TEXTS, data[7]), u" ",
            false};
    r = updateAchRawLine(text, line, p);
    break;
  }
  case 3: {
    r = deleteAchEntry(text, line);
    // Any refusal of a delete aborts.
    if (r.error)
      abort();
    break;
  }
  case 4: {
    // The text merged either with itself or with an empty text.
    std::u16string texts[2] = {text, data[2] & 1 ? text : std::u16string()};
    MergeResult m = mergeAchFiles(texts);
    // A merge must write a text or report errors, but not both and not neither.
    if (m.text.empty() != !m.errors.empty())
      abort();
    if (!m.text.empty()) {
      checkShape(m.text);
      // The batch count the merge reports must equal the number of batches the checker finds in
      // its text.
      if (analyzeAch(m.text).batches.size() != static_cast<size_t>(m.batchCount))
        abort();
    }
    return 0;
  }
  default: {
    ReversalResult v = reverseAchFile(text);
    if (!v.text.empty())
      checkShape(v.text);
    return 0;
  }
  }
  // A refusal must hand back the input exactly.
  if (r.error) {
    if (r.text != text)
      abort();
    return 0;
  }
  if (r.text == text)
    return 0; // delete of a line that is not an entry
  // A changed text must have the writers' shape and controls that a second recalculation leaves as
  // they are.
  checkShape(r.text);
  checkFixedPoint(r.text);
  return 0;
}
