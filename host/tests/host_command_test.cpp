/*
 * Drives dispatch_host_command through a small helper that builds a HostRequest whose respond
 * callback collects every reply, so each test can check both whether a command name was handled
 * and exactly what was answered. The cases pin down several things: the order in which
 * save_text_file and read_text_file check their arguments, the exact set of handled names, and a
 * save and read round trip through a temporary folder. That round trip includes the mode where the
 * read's text comes back in a memory holder rather than in the reply's value.
 */
#include "file_commands.hpp"
#include "host_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace achq {
namespace {

using json::Object;
using json::Value;

// The result of one dispatch: whether the command name was accepted, and every reply sent through
// respond, in the order sent.
struct Outcome {
  bool handled;
  std::vector<HostReply> replies;
};

// Replies are gathered by reference into outcome, so the counts checked afterwards cover the
// replies sent before dispatch_host_command returns; text_to_memory fills the request's fourth
// field.
Outcome dispatch(const std::string &command, Value args, bool text_to_memory = false) {
  Outcome outcome;
  HostRequest request{command, std::move(args), nullptr, text_to_memory};
  request.respond = [&](HostReply reply) { outcome.replies.push_back(std::move(reply)); };
  outcome.handled = dispatch_host_command(request);
  return outcome;
}

struct ArgumentCase {
  std::string command;
  Value args;
  std::string message;
};

// Each case must be handled and answered by exactly one failed reply carrying the precise message,
// which shows that presence and type of the arguments are settled before the path itself is
// judged.
TEST(DispatchHostCommand, ArgumentsAreReadInOrderBeforeAnyPathTest) {
  const ArgumentCase cases[] = {
      {"save_text_file", Object{}, missing_argument_message("save_text_file", "path")},
      {"save_text_file", Object{{"path", "x.ach"}},
       missing_argument_message("save_text_file", "contents")},
      // The path would be refused, but the missing contents is found first.
      {"save_text_file", Object{{"path", "x.pdf"}},
       missing_argument_message("save_text_file", "contents")},
      {"save_text_file", Object{{"path", Value()}, {"contents", "c"}},
       argument_type_message("save_text_file", "path", Value())},
      {"save_text_file", Object{{"path", "x.ach"}, {"contents", 5}},
       argument_type_message("save_text_file", "contents", Value(5))},
      {"read_text_file", Object{}, missing_argument_message("read_text_file", "path")},
      {"read_text_file", Object{{"path", json::Array{}}},
       argument_type_message("read_text_file", "path", Value(json::Array{}))},
      {"read_text_file", Object{{"path", true}},
       argument_type_message("read_text_file", "path", Value(true))},
  };
  for (const auto &c : cases) {
    const Outcome outcome = dispatch(c.command, c.args);
    EXPECT_TRUE(outcome.handled);
    ASSERT_EQ(outcome.replies.size(), 1u) << json::write(c.args);
    EXPECT_FALSE(outcome.replies[0].ok);
    EXPECT_EQ(outcome.replies[0].value, Value(c.message)) << json::write(c.args);
  }
  // Pins the wording of both message builders, so the table above tests which message is chosen
  // while this tests its text.
  EXPECT_EQ(missing_argument_message("read_text_file", "path"),
            "invalid args `path` for command `read_text_file`: command read_text_file missing "
            "required key path");
  EXPECT_EQ(argument_type_message("read_text_file", "path", Value()),
            "invalid args `path` for command `read_text_file`: invalid type: null, expected a "
            "string");
}

// Matching is exact and case-sensitive: near misses, the empty name and an unknown name are all
// left unhandled with no reply, even though the arguments would suit a save.
TEST(DispatchHostCommand, OnlyTheExactNamesAreHandled) {
  for (const std::string name : {"Save_text_file", "read_text_file2", "READ_TEXT_FILE",
                                 "save_text_fil", "", "delete_file"}) {
    const Outcome outcome = dispatch(name, Object{{"path", "x.ach"}, {"contents", ""}});
    EXPECT_FALSE(outcome.handled) << name;
    EXPECT_TRUE(outcome.replies.empty()) << name;
  }
  // unknown_command_message is only pinned here; the dispatcher itself sends no reply for such
  // names.
  EXPECT_EQ(unknown_command_message("delete_file"), "command delete_file not found");
}

TEST(DispatchHostCommand, AnswersEachCommandOnceWithItsResultOrItsMessage) {
  // mkdtemp replaces the trailing XXXXXX in place, so pattern then names the new folder, which
  // remove_all deletes at the end.
  char pattern[] = "/tmp/achq-dispatch-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::string path = (dir / "a.ach").string();

  // The contents hold a non-ASCII letter and a CR LF pair, so the later read shows the bytes come
  // back with no re-encoding or line-ending change; a successful save answers ok with null.
  Outcome saved = dispatch("save_text_file", Object{{"path", path}, {"contents", "héllo\r\n"}});
  ASSERT_EQ(saved.replies.size(), 1u);
  EXPECT_TRUE(saved.replies[0].ok);
  EXPECT_TRUE(saved.replies[0].value.is_null());

  // A contents key given to the read is ignored.
  Outcome read = dispatch("read_text_file", Object{{"path", path}, {"contents", 1}});
  ASSERT_EQ(read.replies.size(), 1u);
  EXPECT_TRUE(read.replies[0].ok);
  EXPECT_EQ(read.replies[0].value, Value("héllo\r\n"));

  // A path of only spaces trims to nothing and is refused with the empty-path message.
  Outcome refused = dispatch("read_text_file", Object{{"path", "  "}});
  ASSERT_EQ(refused.replies.size(), 1u);
  EXPECT_FALSE(refused.replies[0].ok);
  EXPECT_EQ(refused.replies[0].value, Value(std::string(messages::kEmptyPath)));

  // A file that does not exist fails with the operating system's error text as the value.
  Outcome missing = dispatch("read_text_file", Object{{"path", (dir / "none.ach").string()}});
  ASSERT_EQ(missing.replies.size(), 1u);
  EXPECT_EQ(missing.replies[0].value, Value("No such file or directory (os error 2)"));

  // Where the shell can hand the page a memory file, the text comes in one, not as the value.
  Outcome held = dispatch("read_text_file", Object{{"path", path}}, true);
  ASSERT_EQ(held.replies.size(), 1u);
  EXPECT_TRUE(held.replies[0].ok);
  EXPECT_TRUE(held.replies[0].value.is_null());
  ASSERT_NE(held.replies[0].text, nullptr);
  const auto text = held.replies[0].text->text();
  ASSERT_FALSE(failed(text));
  EXPECT_EQ(std::get<std::string>(text), "héllo\r\n");
  // A failed read in that mode attaches no text holder and reports its error in value, just as
  // without it.
  Outcome heldMissing =
      dispatch("read_text_file", Object{{"path", (dir / "none.ach").string()}}, true);
  ASSERT_EQ(heldMissing.replies.size(), 1u);
  EXPECT_FALSE(heldMissing.replies[0].ok);
  EXPECT_EQ(heldMissing.replies[0].text, nullptr);
  EXPECT_EQ(heldMissing.replies[0].value, Value("No such file or directory (os error 2)"));
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace achq
