// The committed fold table is what ICU gives today, and the engine's fold agrees with ICU's
// NFKD for every code point and for texts where decomposition and mark order matter.
#include "ach/fold.hpp"
#include "fold_table_source.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using ach::tools::codePointText;
using ach::tools::referenceFold;

TEST(FoldTable, CommittedTableMatchesIcu) {
  std::ifstream in(ACH_FOLD_TABLE_FILE, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // On a mismatch: cmake --build <build> --target regenerate_fold_table
  EXPECT_TRUE(ss.str() == ach::tools::foldTableSource())
      << "engine/src/fold_table.cpp differs from what ICU " U_ICU_VERSION " generates";
}

TEST(FoldTable, EveryCodePointFoldsAsIcu) {
  size_t mismatches = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    std::u16string t = codePointText(cp);
    if (ach::toAsciiSafe(t) != referenceFold(t) && ++mismatches <= 5)
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(FoldTable, TextsFoldAsIcu) {
  const std::u16string texts[] = {
      u"Jos\u00e9 M\u00fcller-\u00c5str\u00f6m",
      u"Stra\u00dfe \u1e9e",
      u"\ufb01nance \u2122 \u00bd \u2460",
      u"\ud55c\uad6d\uc5b4",    // Hangul syllables
      u"a\u0316\u05b0\u0301b",  // marks in non-canonical order
      u"e\u0301\u0327 \u1e09",  // decomposed and precomposed
      u"\U0001F600 \U0001D400", // supplementary: an emoji, mathematical bold A
      std::u16string{u'a', 0xD800, u'x', 0xDC00, u'b'}, // lone surrogates
      u"tab\there\r\nline \ufffd \u00a0 \u3000 \uff21\uff22\uff23",
      u"\ufdfa \u3316 \u33c6",
  };
  for (const auto &t : texts)
    EXPECT_EQ(ach::toAsciiSafe(t), referenceFold(t));
}
