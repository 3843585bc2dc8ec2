// Start-up: the context built on a thread with a large stack, then the shell's event loop.
#pragma once

#include "app_context.hpp"
#include "assets.hpp"
#include "result.hpp"

#include <cstddef>

namespace achq {

inline constexpr std::size_t kContextThreadStack = 8'388'608; // 8 MiB
inline constexpr int kFailureExitStatus = 101;

inline constexpr std::string_view kContextFailedLine = "failed to create the application context\n";

// Builds the context on a thread of its own with `stack_size` bytes of stack and waits for it.
// A failure carries what start-up writes to standard error before it ends with status 101.
Result<AppContext> build_context_on_thread(const AssetTable &assets, const AssetTable &icons,
                                           std::size_t stack_size = kContextThreadStack);

// Runs the program: 0 once the window is closed; every start-up failure ends the process with
// kFailureExitStatus after writing its message to standard error.
int run_app(const AssetTable &assets, const AssetTable &icons);

} // namespace achq
