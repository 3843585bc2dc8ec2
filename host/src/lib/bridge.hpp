// The page bridge: the script that defines window.hostBridge, the messages it posts, and how the
// host routes them. Everything here runs without a window; the shell only carries the texts.
#pragma once

#include "host_command.hpp"
#include "json.hpp"
#include "result.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace achq {

struct AppContext;

inline constexpr std::string_view kBridgeChannel = "achquorvelle";

// Runs at document start in the page's own world.
std::string bridge_script();

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions; // without the dot
};

struct DialogOptions {
  bool multiple = false;
  std::string default_path; // a bare name to propose
  std::vector<FileFilter> filters;
};

// A glob that matches `extension` in any letter case, "ach" → "*.[aA][cC][hH]".
std::string case_insensitive_glob(std::string_view extension);
DialogOptions parse_dialog_options(const json::Value &options);

using CommandHandler = std::function<bool(HostRequest &)>;
using Responder = std::function<void(HostReply)>;
// Shows the dialog named by `call` ("dialog.open" or "dialog.save") and answers through the
// responder later: a path, a list of paths, or null when cancelled.
using DialogHandler =
    std::function<void(const std::string &call, const DialogOptions &, Responder)>;

// A successful answer that is a text of at least this many bytes of well-formed UTF-8 goes back
// as a script value {ok: true, value: text} instead of a JSON text.
inline constexpr std::size_t kBytesReplyLength = 64 * 1024;

// The JSON text that answers one bridge message: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
std::string encode_bridge_reply(const HostReply &reply);

// Handles one message posted by the bridge script from the page of window `window`. Invoke calls
// go to `commands` (what it does not take is refused as an unknown command); other calls must be
// in the window's allow-list. `text_to_memory`: the shell can hand the page a memory file.
void handle_bridge_message(const AppContext &context, std::string_view window,
                           std::string_view message, const CommandHandler &commands,
                           const DialogHandler &dialogs, Responder respond,
                           bool text_to_memory = false);

} // namespace achq
