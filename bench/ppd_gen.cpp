/*
 * Builds a deterministic PPD credit file as ASCII: a File Header, batches of entries each closed
 * by a Batch Control, a File Control, then lines of nines filling the last block of ten. Each
 * record is composed in a 94-character Line by chained text and num calls, then appended with CR
 * LF. A fixed-seed xorshift sequence picks amounts and names. Hash, credit and record counts
 * accumulate per batch, then per file, for the control totals.
 */
#include "ppd_gen.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace bench {

namespace {

// The routing check digit, computed here and not borrowed from the engine, so a fault in the
// engine's own check cannot make the generated files look valid to it.
char checkDigit(const char *d8) {
  // Weights 3, 7, 1 repeat over the eight digits; for 02100002 the sum is 14+1+14 = 29, so the
  // digit is 1.
  static constexpr int W[8] = {3, 7, 1, 3, 7, 1, 3, 7};
  int sum = 0;
  for (int i = 0; i < 8; ++i)
    sum += (d8[i] - '0') * W[i];
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

class Line {
public:
  Line() { buf_.fill(' '); }
  Line &text(std::string_view s, size_t width) { // left-aligned, space-filled
    for (size_t i = 0; i < width; ++i)
      buf_[pos_ + i] = i < s.size() ? s[i] : ' ';
    pos_ += width;
    return *this;
  }
  Line &num(uint64_t v, size_t width) { // right-aligned, zero-filled
    // Digits go right to left and zeros fill what v leaves: num(42, 4) writes 0042.
    for (size_t i = width; i-- > 0; v /= 10)
      buf_[pos_ + i] = static_cast<char>('0' + v % 10);
    pos_ += width;
    return *this;
  }
  void writeTo(std::string &out) const {
    // Catches any record whose field widths do not add up to 94.
    if (pos_ != buf_.size())
      throw std::logic_error("record is not 94 characters");
    out.append(buf_.data(), buf_.size());
    out += "\r\n";
  }

private:
  std::array<char, 94> buf_;
  size_t pos_ = 0;
};

constexpr const char *ODFI = "09100001";
constexpr const char *COMPANY_ID = "1234567890";
constexpr const char *FILE_DATE = "261201";
constexpr const char *EFFECTIVE_DATE = "261202"; // a Wednesday, after the file date

constexpr const char *NAMES[] = {"ALEX MORGAN",  "SAM RIVERA",  "JORDAN LEE",  "TAYLOR KIM",
                                 "CASEY BROOKS", "RILEY CHEN",  "DREW PATEL",  "JAMIE NGUYEN",
                                 "AVERY STONE",  "QUINN HALE",  "PAT OKAFOR",  "ROBIN SILVA",
                                 "MORGAN WEBB",  "SKYLER DIAZ", "CAMERON FOX", "LOGAN REYES"};
constexpr const char *BANKS[] = {"02100002", "01100001", "12200066", "07100001",
                                 "11100061", "06100015", "03100002", "04400003"};

uint64_t bankValue(const char *d8) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i)
    v = v * 10 + static_cast<uint64_t>(d8[i] - '0');
  return v;
}

} // namespace

std::string generatePpd(const PpdOptions &o) {
  const size_t perBatch = o.entriesPerBatch ? o.entriesPerBatch : 1;
  // Rounds up: 6,000 entries at 2,500 per batch give three batches, the last holding only the
  // remaining 1,000.
  const size_t batches = (o.entries + perBatch - 1) / perBatch;
  // Keeps each entry's seven-digit trace number (entry + 1) and the six-digit batch count of the
  // File Control within their fields.
  if (o.entries > 9'999'999 || batches > 999'999)
    throw std::invalid_argument("file too large");
  const size_t addenda = o.addendaEvery ? o.entries / o.addendaEvery : 0;
  // Header and File Control, a header and control per batch, then entries and addenda: 1,000
  // entries with the default options give 2+2+1000+100 = 1,104 lines, padded to 1,110.
  const size_t lines = 2 + 2 * batches + o.entries + addenda;
  const size_t padded = (lines + 9) / 10 * 10;
  std::string out;
  out.reserve(padded * 96);

  Line()
      .text("1", 1)
      .text("01", 2)
      .text(" 091000019", 10)
      .text(COMPANY_ID, 10)
      .text(FILE_DATE, 6)
      .text("0930", 4)
      .text("A", 1)
      .text("094", 3)
      .text("10", 2)
      .text("1", 1)
      .text("FIRST FEDERAL BANK", 23)
      .text("QUORVELLE PAYROLL CO", 23)
      .text("", 8)
      .writeTo(out);

  // Xorshift64 with a fixed nonzero seed, so every run draws the same sequence.
  uint64_t rng = 0x9E3779B97F4A7C15ULL;
  auto next = [&rng] {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return rng;
  };
  uint64_t fileHash = 0, fileCredit = 0, fileCount = 0;
  size_t entry = 0;
  for (size_t b = 0; b < batches; ++b) {
    const size_t n = std::min(perBatch, o.entries - entry);
    Line()
        .text("5", 1)
        .text("220", 3)
        .text("QUORVELLE CO", 16)
        .text("", 20)
        .text(COMPANY_ID, 10)
        .text("PPD", 3)
        .text("PAYROLL", 10)
        .text("DEC 26", 6)
        .text(EFFECTIVE_DATE, 6)
        .text("", 3)
        .text("1", 1)
        .text(ODFI, 8)
        .num(b + 1, 7)
        .writeTo(out);
    uint64_t hash = 0, credit = 0, count = 0;
    for (size_t k = 0; k < n; ++k, ++entry) {
      const char *bank = BANKS[entry % std::size(BANKS)];
      // Counted from one, so with addendaEvery 10 the 10th, 20th and later entries carry an
      // addenda.
      const bool withAddenda = o.addendaEvery && (entry + 1) % o.addendaEvery == 0;
      const uint64_t amount = 100 + next() % 499'900; // $1.00 to $5,000.00
      const uint64_t trace = entry + 1;               // unique in the file, ascending
      char account[18];
      std::snprintf(account, sizeof account, "%llu",
                    static_cast<unsigned long long>(4'000'000'000ULL + entry * 7));
      Line()
          .text("6", 1)
          .text(entry % 3 == 2 ? "32" : "22", 2)
          .text(bank, 8)
          .text(std::string(1, checkDigit(bank)), 1)
          .text(account, 17)
          .num(amount, 10)
          .num(100'000 + entry, 15)
          .text(NAMES[next() % std::size(NAMES)], 22)
          .text("", 2)
          .text(withAddenda ? "1" : "0", 1)
          .text(ODFI, 8)
          .num(trace, 7)
          .writeTo(out);
      // The entry hash sums the eight routing digits without the check digit; count also takes
      // each addenda record.
      hash += bankValue(bank);
      credit += amount;
      ++count;
      if (withAddenda) {
        Line()
            .text("7", 1)
            .text("05", 2)
            .text("PAYROLL DECEMBER 2026 REGULAR HOURS AND OVERTIME", 80)
            .num(1, 4)
            .num(trace, 7)
            .writeTo(out);
        ++count;
      }
    }
    // Keeps the low ten digits for the ten-digit hash field; the debit total stays zero because
    // every entry is a credit.
    hash %= 10'000'000'000ULL;
    Line()
        .text("8", 1)
        .text("220", 3)
        .num(count, 6)
        .num(hash, 10)
        .num(0, 12)
        .num(credit, 12)
        .text(COMPANY_ID, 10)
        .text("", 19)
        .text("", 6)
        .text(ODFI, 8)
        .num(b + 1, 7)
        .writeTo(out);
    fileHash += hash;
    fileCredit += credit;
    fileCount += count;
  }
  // The block count is the number of lines divided by ten and rounded up: 1,104 lines give 111.
  Line()
      .text("9", 1)
      .num(batches, 6)
      .num(lines / 10 + (lines % 10 != 0), 6) // the File Control is the last record
      .num(fileCount, 8)
      .num(fileHash % 10'000'000'000ULL, 10)
      .num(0, 12)
      .num(fileCredit, 12)
      .text("", 39)
      .writeTo(out);
  // Fills the last block with lines of 94 nines, six of them for 1,104 lines.
  for (size_t i = lines; i < padded; ++i)
    out.append(94, '9').append("\r\n");
  return out;
}

std::u16string widen(const std::string &ascii) {
  std::u16string s(ascii.size(), u'\0');
  // Casting through unsigned char maps bytes above 0x7F to U+0080 to U+00FF instead of
  // sign-extending them.
  for (size_t i = 0; i < ascii.size(); ++i)
    s[i] = static_cast<unsigned char>(ascii[i]);
  return s;
}

} // namespace bench
