// The line splitter against a plain unit-by-unit splitter, on generated texts.
#include "test_util.hpp"

#include <gtest/gtest.h>

using namespace ach;
using namespace ach::test;

// The splitter scans several units at a time; a plain unit-by-unit splitter written here must
// agree with it on texts with breaks and control characters at every offset.
TEST(Split, AgreesWithAPlainSplitterAtEveryOffset) {
  auto plain = [](std::u16string_view t) {
    SplitRecordsResult r;
    if (!t.empty() && t[0] == u'\uFEFF') t.remove_prefix(1);
    bool crlf = false, lf = false, cr = false;
    std::vector<std::u16string_view> lines;
    size_t from = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == u'\n') {
        lf = true;
      } else if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') {
        crlf = true;
        lines.push_back(t.substr(from, i - from));
        from = ++i + 1;
        continue;
      } else if (t[i] == u'\r') {
        cr = true;
      } else {
        continue;
      }
      lines.push_back(t.substr(from, i - from));
      from = i + 1;
    }
    r.lineEnding = crlf ? LineEnding::CRLF : lf ? LineEnding::LF : cr ? LineEnding::CR : LineEnding::None;
    if (r.lineEnding == LineEnding::None) {
      for (size_t s = 0; s < t.size(); s += 94) r.lines.push_back(t.substr(s, 94));
      return r;
    }
    lines.push_back(t.substr(from));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    r.lines = lines;
    return r;
  };
  const char16_t alphabet[] = {u'a', u'a', u'a', u'a', u' ', u'\r', u'\n', u'\t', u'\x0B', u'\x0E',
                               u'\uFEFF', u'\x00', u'9', u'\xE9', char16_t{0xD800}};
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::u16string t(static_cast<size_t>(round % 211), u'a');
    for (char16_t& c : t) {
      seed = seed * 1103515245u + 12345u;
      c = alphabet[(seed >> 16) % std::size(alphabet)];
    }
    SCOPED_TRACE(round);
    SplitRecordsResult want = plain(t), got = splitRecords(t);
    ASSERT_EQ(got.lineEnding, want.lineEnding);
    ASSERT_EQ(got.lines, want.lines);
  }
}
