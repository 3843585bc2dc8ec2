/*
 * Runs the page's two file commands and sends back every answer they produce.
 * dispatch_host_command matches the command name, and run_save or run_read pulls its string
 * arguments through string_argument. On a missing or wrongly typed argument, string_argument
 * answers the request itself and the command stops there, so each handled request is answered
 * exactly once. A file function's failure goes back as its one message string. A save succeeds
 * with a null value; a read succeeds with the text as the value or as a memory file.
 */
#include "host_command.hpp"

#include "file_commands.hpp"

#include <optional>

namespace achq {

std::string unknown_command_message(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

std::string missing_argument_message(std::string_view command, std::string_view key) {
  // With command read_text_file and key path this gives "invalid args `path` for command
  // `read_text_file`: command read_text_file missing required key path".
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: command " + std::string(command) + " missing required key " + std::string(key);
}

std::string argument_type_message(std::string_view command, std::string_view key,
                                  const json::Value &found) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: invalid type: " + found.type_name() + ", expected a string";
}

namespace {

void answer_failure(HostRequest &request, std::string message) {
  request.respond(HostReply{false, json::Value(std::move(message))});
}

// The string argument `key`, or nullopt after answering the request with the argument message.
std::optional<std::string> string_argument(HostRequest &request, std::string_view key) {
  const json::Value *value = json::find(request.args, key);
  if (!value) {
    answer_failure(request, missing_argument_message(request.command, key));
    return std::nullopt;
  }
  if (!value->is_string()) {
    answer_failure(request, argument_type_message(request.command, key, *value));
    return std::nullopt;
  }
  return value->get<std::string>();
}

void run_save(HostRequest &request) {
  // The path is checked before the contents, so a request missing both is answered about path.
  const auto path = string_argument(request, "path");
  if (!path)
    return;
  const auto contents = string_argument(request, "contents");
  if (!contents)
    return;
  auto result = save_text_file(*path, *contents);
  if (failed(result))
    answer_failure(request, failure_message(result));
  else
    request.respond(HostReply{true, json::Value()});
}

void run_read(HostRequest &request) {
  const auto path = string_argument(request, "path");
  if (!path)
    return;
  // When the shell can pass a memory file, the text travels as the MemoryText and the JSON value
  // stays null.
  if (request.text_to_memory) {
    auto result = read_text_file_to_memory(*path);
    if (failed(result))
      return answer_failure(request, failure_message(result));
    request.respond(HostReply{true, json::Value(), std::move(std::get<0>(result))});
    return;
  }
  auto result = read_text_file(*path);
  if (failed(result))
    answer_failure(request, failure_message(result));
  else
    request.respond(HostReply{true, json::Value(std::move(std::get<std::string>(result)))});
}

} // namespace

bool dispatch_host_command(HostRequest &request) {
  if (request.command == "save_text_file") {
    run_save(request);
    return true;
  }
  if (request.command == "read_text_file") {
    run_read(request);
    return true;
  }
  // The request is left unanswered so that the shell can answer it with unknown_command_message.
  return false;
}

} // namespace achq
