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
    if (!t.empty() && t[0] == u'\uFEFF')
      t.remove_prefix(1);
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
    r.lineEnding = crlf ? LineEnding::CRLF
                   : lf ? LineEnding::LF
                   : cr ? LineEnding::CR
                        : LineEnding::None;
    // Breaks only at the end, after more than one record's worth: an unbroken text.
    std::u16string_view body = t.substr(0, t.find_last_not_of(u"\r\n") + 1);
    if (body.size() > 94 && body.find_first_of(u"\r\n") == std::u16string_view::npos)
      r.lineEnding = LineEnding::None;
    if (r.lineEnding == LineEnding::None) {
      for (size_t s = 0; s < body.size(); s += 94)
        r.lines.push_back(body.substr(s, 94));
      return r;
    }
    lines.push_back(t.substr(from));
    while (!lines.empty() && lines.back().empty())
      lines.pop_back();
    r.lines = lines;
    return r;
  };
  const char16_t alphabet[] = {u'a',      u'a',    u'a',  u'a',    u' ',
                               u'\r',     u'\n',   u'\t', u'\x0B', u'\x0E',
                               u'\uFEFF', u'\x00', u'9',  u'\xE9', char16_t{0xD800}};
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::u16string t(static_cast<size_t>(round % 211), u'a');
    for (char16_t &c : t) {
      seed = seed * 1103515245u + 12345u;
      c = alphabet[(seed >> 16) % std::size(alphabet)];
    }
    // Every seventh text keeps its breaks only at its end, as fixed-length files do.
    if (round % 7 == 0) {
      std::erase_if(t, [](char16_t c) { return c == u'\r' || c == u'\n'; });
      t += round % 2 ? u"\r\n" : u"\n\n";
    }
    SCOPED_TRACE(round);
    SplitRecordsResult want = plain(t), got = splitRecords(t);
    ASSERT_EQ(got.lineEnding, want.lineEnding);
    ASSERT_EQ(got.lines, want.lines);
  }
}

// Fixed-length files: no break between records, maybe breaks at the end. Only more than one
// record's worth of text makes them unbroken; a single record keeps its line ending.
TEST(Split, BreaksOnlyAtTheEndLeaveATextUnbroken) {
  const std::u16string rec(94, u'1');
  struct Case {
    const char *name;
    std::u16string text;
    size_t lines;
    LineEnding ending;
    bool info;
  };
  const Case cases[] = {
      {"five records and CR LF", rec + rec + rec + rec + rec + u"\r\n", 5, LineEnding::None, true},
      {"five records and LF", rec + rec + rec + rec + rec + u"\n", 5, LineEnding::None, true},
      {"two records and two breaks", rec + rec + u"\r\n\n", 2, LineEnding::None, true},
      {"100 characters and LF", rec + u"123456\n", 2, LineEnding::None, true},
      {"one record and CR LF", rec + u"\r\n", 1, LineEnding::CRLF, false},
      {"a break inside", rec + u"\n" + rec + u"\r\n", 2, LineEnding::CRLF, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SplitRecordsResult r = splitRecords(c.text);
    ASSERT_EQ(r.lines.size(), c.lines);
    for (auto l : r.lines)
      EXPECT_EQ(l.find_first_of(u"\r\n"), std::u16string_view::npos);
    EXPECT_EQ(r.lines[0], rec);
    EXPECT_EQ(r.lineEnding, c.ending);
    EXPECT_EQ(r.issues.size(), c.info ? 1u : 0u);
    if (c.info) {
      EXPECT_EQ(r.issues[0].code, "NO_LINE_BREAKS");
    }
  }
}
