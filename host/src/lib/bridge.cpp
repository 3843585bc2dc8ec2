/*
 * Builds the page-side bridge script and routes each message it posts: a JSON text whose kind is
 * either invoke, with a command and arguments, or a dialog call checked against the window's
 * allow-list. Routing and reply encoding need no window; the shell passes message texts in and a
 * Responder out. Invoke requests carry a responder that answers at most once.
 */
#include "bridge.hpp"

#include "app_context.hpp"

#include <glib.h>

#include <memory>

namespace achq {

// The channel name is spliced between two raw string pieces; when a reply names a text token, the
// script polls the extension's function every 10 ms and gives up after 500 waits.
std::string bridge_script() {
  // Captures the channel once, so later changes to window.webkit by page code cannot redirect
  // the bridge, and turns the host's reply into a value or a rejection with the bare message.
  return R"JS((() => {
  'use strict';
  const channel = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.)JS" +
         std::string(kBridgeChannel) + R"JS(;
  // The web extension's function, if it is loaded: taken here and removed from the window.
  const takeText = typeof window.achqTakeText === 'function' ? window.achqTakeText : null;
  delete window.achqTakeText;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  // A text sent beside its reply; it may arrive just after the reply does.
  const textSent = async (token) => {
    for (let waited = 0; ; waited++) {
      const text = takeText ? takeText(token) : null;
      if (typeof text === 'string') return text;
      if (!takeText || waited >= 500) throw 'the file was read but its text did not reach the page';
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  };
  const call = async (message) => {
    const answer = await post(JSON.stringify(message));
    // A long text comes beside the reply, {ok: true, text: token}, or as a value of its own,
    // {ok: true, value}; every other answer as JSON.
    if (typeof answer !== 'string') {
      return answer.text === undefined ? answer.value : textSent(answer.text);
    }
    const reply = JSON.parse(answer);
    if (reply.ok) return reply.value;
    throw reply.error;
  };
  const bridge = Object.freeze({
    invoke: (cmd, args = {}) => call({ kind: 'invoke', cmd, args }),
    dialog: Object.freeze({
      open: (options = {}) => call({ kind: 'dialog.open', options }),
      save: (options = {}) => call({ kind: 'dialog.save', options }),
    }),
  });
  Object.defineProperty(window, 'hostBridge', {
    value: bridge, writable: false, enumerable: false, configurable: false,
  });
})();
)JS";
}

std::string case_insensitive_glob(std::string_view extension) {
  std::string glob = "*.";
  for (char c : extension) {
    // Only ASCII letters become two-case classes and glob characters one-character classes: "x?1"
    // gives "*.[xX][?]1"; any other byte is copied as it stands.
    if (g_ascii_isalpha(c)) {
      glob += '[';
      glob += g_ascii_tolower(c);
      glob += g_ascii_toupper(c);
      glob += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // A glob character in an extension stands for itself.
      glob += '[';
      glob += c;
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

DialogOptions parse_dialog_options(const json::Value &options) {
  DialogOptions parsed;
  // Members of the wrong type are ignored and keep their defaults; a filter is kept only with at
  // least one non-empty string extension.
  if (const auto *multiple = json::find(options, "multiple"); multiple && multiple->is_boolean())
    parsed.multiple = multiple->get<bool>();
  if (const auto *path = json::find(options, "defaultPath"); path && path->is_string())
    parsed.default_path = path->get<std::string>();
  if (const auto *filters = json::find(options, "filters"); filters && filters->is_array()) {
    for (const auto &item : *filters) {
      FileFilter filter;
      if (const auto *name = json::find(item, "name"); name && name->is_string())
        filter.name = name->get<std::string>();
      if (const auto *extensions = json::find(item, "extensions");
          extensions && extensions->is_array())
        for (const auto &extension : *extensions)
          if (extension.is_string() && !extension.get<std::string>().empty())
            filter.extensions.push_back(extension.get<std::string>());
      if (!filter.extensions.empty())
        parsed.filters.push_back(std::move(filter));
    }
  }
  return parsed;
}

std::string encode_bridge_reply(const HostReply &reply) {
  // The value is written as JSON either way, so an error is whatever value the reply holds; refuse
  // below puts a string there.
  std::string out = reply.ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":";
  out += json::write(reply.value);
  out += '}';
  return out;
}

void handle_bridge_message(const AppContext &context, std::string_view window,
                           std::string_view message, const CommandHandler &commands,
                           const DialogHandler &dialogs, Responder respond, bool text_to_memory) {
  auto refuse = [&](std::string text) { respond(HostReply{false, json::Value(std::move(text))}); };
  auto parsed = json::parse(message);
  if (auto *error = std::get_if<json::ParseError>(&parsed))
    return refuse("invalid bridge message: " + error->message);
  const json::Value &body = std::get<json::Value>(parsed);
  const json::Value *kind = json::find(body, "kind");
  if (!kind || !kind->is_string())
    return refuse("invalid bridge message: no kind");
  const std::string &call = kind->get_ref<const std::string &>();

  if (call == "invoke") {
    const json::Value *cmd = json::find(body, "cmd");
    if (!cmd || !cmd->is_string())
      return refuse("invalid bridge message: the command name must be a string");
    HostRequest request;
    request.command = cmd->get<std::string>();
    const json::Value *args = json::find(body, "args");
    // Missing or non-object args become an empty object, so handlers always receive an object.
    request.args = args && args->is_object() ? *args : json::Value::object();
    request.text_to_memory = text_to_memory;
    // The responder may only run once, even if a handler misbehaves.
    auto answered = std::make_shared<bool>(false);
    // The flag lives in a shared_ptr so every copy of this responder, kept by a handler for a
    // later answer, sees the same flag.
    request.respond = [respond, answered](HostReply reply) {
      if (*answered)
        return;
      *answered = true;
      respond(std::move(reply));
    };
    // A handler that returns false without answering gets the unknown-command refusal; one
    // returning true must answer through request.respond itself, now or later.
    if (!commands(request) && !*answered)
      request.respond(HostReply{false, json::Value(unknown_command_message(request.command))});
    return;
  }

  // Every other kind, unknown ones included, must be on the window's allow-list, so an unlisted
  // kind is refused here.
  if (!bridge_call_allowed(context, window, call))
    return refuse(call + " not allowed on window " + std::string(window));
  const json::Value *options = json::find(body, "options");
  // The responder goes to the dialog handler as it is, without the once-only guard.
  dialogs(call, parse_dialog_options(options ? *options : json::Value()), std::move(respond));
}

} // namespace achq
