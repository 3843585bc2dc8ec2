/*
 * Tests the JSON parser and writer through a round_trip helper that turns a parse failure into an
 * "error: " string, so every case compares a single string whether it should succeed or fail.
 */
#include "json.hpp"

#include <gtest/gtest.h>

namespace achq::json {
namespace {

std::string round_trip(std::string_view text) {
  auto parsed = parse(text);
  if (auto *error = std::get_if<ParseError>(&parsed))
    return "error: " + error->message;
  return write(std::get<Value>(parsed));
}

TEST(Json, ReadsAndWritesEveryKindOfValue) {
  const std::pair<std::string, std::string> cases[] = {
      {R"( {"b": true, "a": [1, -2.5, 1e3, null, false], "s": "x"} )",
       R"({"a":[1,-2.5,1000.0,null,false],"b":true,"s":"x"})"},
      {R"("tab\tquote\"back\\slash\/nl\n")", R"("tab\tquote\"back\\slash/nl\n")"},
      {R"("\u00e9\u20ac\ud83d\ude00")", "\"\u00e9\u20ac\U0001F600\""},
      {R"("\u0001 \u001f")", R"("\u0001 \u001f")"},
      {R"({"k": 1, "k": 2})", R"({"k":2})"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"0", "0"},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(round_trip(text), expected) << text;
}

// Every input here must fail; rfind with position 0 checks only that the result starts with the
// "error: " prefix.
TEST(Json, RefusesWhatCouldNotReachAFileUnchanged) {
  for (const std::string text : {
           R"("\ud800")",       // a lone leading surrogate
           R"("\ud800\u0041")", // not followed by a trailing one
           R"("\udc00")",       // a lone trailing surrogate
           "\"\xff\"",          // raw bytes that are not UTF-8
           "\"a\nb\"",          // a raw control character
           "[1,]",
           "{\"a\" 1}",
           "01",
           "1.",
           "-",
           "tru",
           "\"open",
           "[1] x",
           "",
       })
    EXPECT_EQ(round_trip(text).rfind("error: ", 0), 0u) << text;
}

// One hundred thousand nested arrays must stop with the nesting error, while one hundred levels
// still round-trip unchanged.
TEST(Json, StopsAtAHostileDepth) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(round_trip(deep).rfind("error: nesting too deep", 0), 0u);
  const std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_EQ(round_trip(fine), fine);
}

// Every ASCII character from 1 to 127, plus a few code points beyond it, must be written so that
// parsing gives back the identical string; NUL is left out of the loop.
TEST(Json, WritesEveryByteOfAStringBack) {
  std::string all;
  for (int c = 1; c < 0x80; ++c)
    all += static_cast<char>(c);
  all += "\u2028\u2029\U0010FFFF";
  auto parsed = parse(write(Value(all)));
  ASSERT_TRUE(std::holds_alternative<Value>(parsed));
  EXPECT_EQ(std::get<Value>(parsed), Value(all));
}

} // namespace
} // namespace achq::json
