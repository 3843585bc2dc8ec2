/*
 * Tests for the host side of the bridge between page and host. case_insensitive_glob and
 * parse_dialog_options are checked on their own. handle_bridge_message is driven through fake
 * command and dialog handlers that record what reaches them, and each reply is compared as the
 * encoded JSON the page would receive. A last test runs bridge_script() under node, with a
 * scripted message channel, to check how its promises resolve and reject from the page's side.
 */
#include "app_context.hpp"
#include "bridge.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace achq {
namespace {

// Each letter becomes a bracket of its lower and upper case. '.' and digits stay bare. The glob
// characters '*' and '?' are put in brackets, so they match only themselves.
TEST(CaseInsensitiveGlob, MatchesTheExtensionInAnyCase) {
  EXPECT_EQ(case_insensitive_glob("ach"), "*.[aA][cC][hH]");
  EXPECT_EQ(case_insensitive_glob("ACHPROJ"), "*.[aA][cC][hH][pP][rR][oO][jJ]");
  EXPECT_EQ(case_insensitive_glob("tar.gz1"), "*.[tT][aA][rR].[gG][zZ]1");
  EXPECT_EQ(case_insensitive_glob("a*?"), "*.[aA][*][?]");
}

// The extension 5 and the empty extension are dropped. The filter left with no extensions is
// dropped, and so is the entry 7. That leaves one filter with two extensions.
TEST(DialogOptions, TakesWhatThePagePassesAndSkipsTheRest) {
  auto parsed = json::parse(R"({"multiple": false, "defaultPath": "payroll.ach",
    "filters": [{"name": "ACH Project", "extensions": ["achproj", "json", 5, ""]},
                {"name": "empty", "extensions": []}, 7]})");
  const DialogOptions options = parse_dialog_options(std::get<json::Value>(parsed));
  EXPECT_FALSE(options.multiple);
  EXPECT_EQ(options.default_path, "payroll.ach");
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].name, "ACH Project");
  EXPECT_EQ(options.filters[0].extensions, (std::vector<std::string>{"achproj", "json"}));
  // A default json::Value, which is not an object, gives no filters.
  EXPECT_TRUE(parse_dialog_options(json::Value()).filters.empty());
}

class BridgeRouting : public ::testing::Test {
protected:
  void SetUp() override {
    // The array is static, so it lives past SetUp for as long as the context built from it.
    static const AssetEntry page[] = {{"/index.html", ""}};
    context_ = build_app_context(AssetTable(page), AssetTable());
  }

  // The reply to one message, and what reached the handlers.
  std::string send(std::string_view window, std::string_view message) {
    std::vector<std::string> replies;
    CommandHandler commands = [&](HostRequest &request) {
      commands_seen_.push_back(request.command + " " + json::write(request.args));
      if (request.command != "echo")
        return false;
      request.respond(HostReply{true, request.args});
      request.respond(HostReply{true, "a second answer is dropped"});
      return true;
    };
    // Records the call with its default path and answers null. When no defaultPath was passed, the
    // path is empty, so the record ends in a space.
    DialogHandler dialogs = [&](const std::string &call, const DialogOptions &options,
                                Responder respond) {
      dialogs_seen_.push_back(call + " " + options.default_path);
      respond(HostReply{true, json::Value()});
    };
    handle_bridge_message(context_, window, message, commands, dialogs,
                          [&](HostReply reply) { replies.push_back(encode_bridge_reply(reply)); });
    // Exactly one reply per message, whether it was routed, refused or malformed.
    EXPECT_EQ(replies.size(), 1u) << message;
    return replies.empty() ? "" : replies.front();
  }

  AppContext context_;
  std::vector<std::string> commands_seen_;
  std::vector<std::string> dialogs_seen_;
};

// The escaped quote in the args survives both the parse and the write.
TEST_F(BridgeRouting, InvokeGoesToTheCommandHandler) {
  EXPECT_EQ(send("main", R"({"kind":"invoke","cmd":"echo","args":{"path":"a\"b"}})"),
            R"({"ok":true,"value":{"path":"a\"b"}})");
  EXPECT_EQ(send("main", R"({"kind":"invoke","cmd":"nope","args":{}})"),
            R"({"ok":false,"error":"command nope not found"})");
  // Arguments that are not an object reach the handler as an empty object.
  EXPECT_EQ(send("main", R"({"kind":"invoke","cmd":"echo","args":null})"),
            R"({"ok":true,"value":{}})");
  // "nope" still reached the handler. Only its false return made it an error.
  EXPECT_EQ(commands_seen_,
            (std::vector<std::string>{R"(echo {"path":"a\"b"})", "nope {}", "echo {}"}));
}

TEST_F(BridgeRouting, OnlyTheAllowedDialogsOfWindowMainAreShown) {
  EXPECT_EQ(send("main", R"({"kind":"dialog.open","options":{"multiple":false}})"),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(send("main", R"({"kind":"dialog.save","options":{"defaultPath":"p.ach"}})"),
            R"({"ok":true,"value":null})");
  for (const std::string call : {"dialog.ask", "dialog.confirm", "dialog.message", "fs.read"})
    EXPECT_EQ(send("main", R"({"kind":")" + call + R"("})"),
              R"({"ok":false,"error":")" + call + R"( not allowed on window main"})");
  EXPECT_EQ(send("other", R"({"kind":"dialog.open"})"),
            R"({"ok":false,"error":"dialog.open not allowed on window other"})");
  EXPECT_EQ(dialogs_seen_, (std::vector<std::string>{"dialog.open ", "dialog.save p.ach"}));
}

// Each message fails parsing or lacks a string kind or cmd. The reply is checked only for its
// common prefix, since the detail after it varies.
TEST_F(BridgeRouting, MalformedMessagesAreRefusedWithoutReachingAHandler) {
  for (const std::string message : {"", "not json", R"({"cmd":"echo"})", R"({"kind":7})",
                                    R"({"kind":"invoke","cmd":3})", R"("\ud800")"})
    EXPECT_EQ(send("main", message).rfind(R"({"ok":false,"error":"invalid bridge message)", 0), 0u)
        << message;
  // A refused message must reach neither handler.
  EXPECT_TRUE(commands_seen_.empty());
  EXPECT_TRUE(dialogs_seen_.empty());
}

// The bridge script in a JavaScript engine, with a stand-in for WebKit's message channel that
// answers the way the host does.
TEST(BridgeScript, ResolvesWithTheValueAndRejectsWithTheBareMessage) {
  // node must be on the PATH. The script sets up window.webkit.messageHandlers before the bridge
  // script is inserted, so the bridge finds the channel when it runs.
  const auto dir = std::filesystem::temp_directory_path() / "achq-bridge-script";
  std::filesystem::create_directories(dir);
  const auto script = dir / "run.js";
  std::ofstream(script) << R"JS(
globalThis.window = globalThis;
const posted = [];
window.webkit = { messageHandlers: { achquorvelle: { postMessage(text) {
  const message = JSON.parse(text);
  posted.push(message.kind);
  if (message.cmd === 'read_text_file') return Promise.resolve(JSON.stringify({ ok: true, value: 'text' }));
  return Promise.resolve(JSON.stringify({ ok: false, error: "Unsupported file extension '.pdf'." }));
} } } };
)JS" << bridge_script() << R"JS(
(async () => {
  const out = [];
  out.push(await hostBridge.invoke('read_text_file', { path: 'a.ach' }));
  try { await hostBridge.invoke('save_text_file', { path: 'a.pdf', contents: '' }); }
  catch (e) { out.push(typeof e + ':' + e); }
  try { await hostBridge.dialog.open({ multiple: false }); } catch (e) { out.push('open rejected'); }
  window.hostBridge = null;
  out.push(typeof hostBridge.dialog.save);
  out.push(posted.join(','));
  console.log(JSON.stringify(out));
})();
)JS";
  // stderr is merged into the output, so a node error shows in the failed comparison.
  const std::string command = "node " + script.string() + " 2>&1";
  FILE *pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe))
    output += buffer;
  const int status = ::pclose(pipe);
  // The folder is removed before the checks, so it is gone whether they pass or fail.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0) << output;
  // The successful invoke resolves with the bare value. The failed one rejects with the error as a
  // plain string, not an Error object. dialog.open rejects because the channel answers it with ok
  // false. Assigning null to window.hostBridge leaves hostBridge.dialog.save a function.
  EXPECT_EQ(output, R"(["text","string:Unsupported file extension '.pdf'.","open rejected",)"
                    R"("function","invoke,invoke,dialog.open"])"
                    "\n");
}

} // namespace
} // namespace achq
