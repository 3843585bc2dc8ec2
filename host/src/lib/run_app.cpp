/*
 * Starts the program in two stages. First, the application context is built on a separate pthread
 * whose stack size is set explicitly. Then the shell's event loop runs on the calling thread with
 * that context. The worker reports through a ContextThread record shared with the waiting thread,
 * and the join makes its writes visible before they are read. A failure in either stage goes to
 * fail_start_up, which writes the report to standard error and ends the process with
 * kFailureExitStatus.
 */
#include "run_app.hpp"

#include "file_commands.hpp"
#include "host_command.hpp"
#include "shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <pthread.h>

namespace achq {

namespace {

// Shared by build_context_on_thread and its worker. The worker fills exactly one of context or
// failure, and the caller reads either only after pthread_join.
struct ContextThread {
  const AssetTable *assets;
  const AssetTable *icons;
  std::optional<AppContext> context;
  std::string failure;
};

// Every exception is caught so none escapes the thread's start routine. Each report ends in a
// newline because it goes to standard error as it stands.
void *context_thread_main(void *arg) {
  auto *job = static_cast<ContextThread *>(arg);
  try {
    job->context = build_app_context(*job->assets, *job->icons);
  } catch (const std::exception &e) {
    job->failure = std::string("thread 'app-context' failed: ") + e.what() + "\n";
  } catch (...) {
    job->failure = "thread 'app-context' failed\n";
  }
  return nullptr;
}

// _Exit skips atexit handlers and static destructors, so standard error is flushed by hand first.
[[noreturn]] void fail_start_up(const std::string &report) {
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  // Nothing to unwind: no window exists and nothing has been written.
  std::_Exit(kFailureExitStatus);
}

} // namespace

Result<AppContext> build_context_on_thread(const AssetTable &assets, const AssetTable &icons,
                                           std::size_t stack_size) {
  ContextThread job{&assets, &icons, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // When the stack size is refused, rc keeps that error and no thread is created. The attributes
  // are destroyed on both paths.
  int rc = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread{};
  if (rc == 0)
    rc = pthread_create(&thread, &attributes, context_thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0)
    return Failure{"unable to create thread with 8MiB stack: " + io_error_text(rc) + "\n"};
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  // An empty context means the worker caught an exception; the report is its line followed by
  // kContextFailedLine.
  if (!job.context)
    return Failure{job.failure + std::string(kContextFailedLine)};
  return std::move(*job.context);
}

int run_app(const AssetTable &assets, const AssetTable &icons) {
  ShellBuilder builder;
  builder.native_dialogs = true;
  builder.command_handler = dispatch_host_command;

  auto context = build_context_on_thread(assets, icons);
  if (failed(context))
    fail_start_up(failure_message(context));

  // The context is moved into the shell, which keeps it for the whole event loop.
  auto outcome = run_shell(builder, std::move(std::get<AppContext>(context)));
  if (failed(outcome))
    fail_start_up("error while running ACH Quorvelle: " + failure_message(outcome) + "\n");
  return 0;
}

} // namespace achq
