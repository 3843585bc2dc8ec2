// The window shell the host runs on: an event loop, one window with its web view, the embedded
// page on the application's own origin, the bridge and the native dialogs.
#pragma once

#include "app_context.hpp"
#include "bridge.hpp"
#include "result.hpp"

namespace achq {

struct ShellBuilder {
  bool native_dialogs = false;
  CommandHandler command_handler;
};

// Builds the application from `builder` and `context` and runs its event loop on the calling
// thread; returns Done when the window has been closed, a failure when the shell cannot start.
Result<Done> run_shell(const ShellBuilder &builder, AppContext context);

} // namespace achq
