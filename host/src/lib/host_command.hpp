// Commands that the page sends through the bridge's invoke operation.
#pragma once

#include "json.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace achq {

class MemoryText;

// What goes back to the page: a value on success, one message string on failure. A text that
// read_text_file read into a memory file is `text` instead of the value.
struct HostReply {
  bool ok = false;
  json::Value value;
  std::shared_ptr<const MemoryText> text = nullptr;
};

struct HostRequest {
  std::string command;
  json::Value args; // an object of named arguments
  // Answers the page; a handled request is answered exactly once.
  std::function<void(HostReply)> respond;
  // The shell can hand the page a memory file: read_text_file answers with one.
  bool text_to_memory = false;
};

// Runs "save_text_file" and "read_text_file"; false (and the request unanswered) for any other
// name, which the shell then answers itself.
bool dispatch_host_command(HostRequest &request);

// The shell's answers for what no handler takes and for arguments it cannot read.
std::string unknown_command_message(std::string_view command);
std::string missing_argument_message(std::string_view command, std::string_view key);
std::string argument_type_message(std::string_view command, std::string_view key,
                                  const json::Value &found);

} // namespace achq
