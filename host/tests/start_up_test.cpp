/*
 * Checks the application context that build_context_on_thread assembles on a worker thread: its
 * fixed names, version, serving policy and single main window. It also covers the failures when
 * the page lacks a start page or the thread cannot be created, parse_version's strict three-number
 * form, and run_app ending the process when the context cannot be built.
 */
#include "run_app.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <string>

namespace achq {
namespace {

// A start page with an empty body is enough for the context to build.
const AssetEntry kPage[] = {{"/index.html", ""}};

TEST(BuildAppContext, HoldsTheFixedConfiguration) {
  const auto built = build_context_on_thread(AssetTable(kPage), AssetTable());
  ASSERT_FALSE(failed(built)) << failure_message(built);
  const AppContext &context = std::get<AppContext>(built);
  EXPECT_EQ(context.product_name, "ACH Quorvelle");
  EXPECT_EQ(context.version_text, ACHQ_VERSION);
  // The parsed numbers, joined with dots, must give back the version text exactly.
  EXPECT_EQ(std::to_string(context.version.major) + "." + std::to_string(context.version.minor) +
                "." + std::to_string(context.version.patch),
            ACHQ_VERSION);
  EXPECT_EQ(context.identifier, "app.achquorvelle.desktop");
  EXPECT_EQ(context.description,
            "Offline ACH (NACHA-formatted) file viewer and quorvelle validator.");
  EXPECT_EQ(context.data_folder_name, "achquorvelle");
  EXPECT_EQ(context.serving.content_security_policy,
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src "
            "'self' data:; connect-src 'self';");
  EXPECT_EQ(context.serving.content_security_policy.size(), 114u);
  ASSERT_EQ(context.windows.size(), 1u);
  const WindowSettings &main = context.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.title, "ACH Quorvelle");
  EXPECT_EQ(main.start_page, "index.html");
  EXPECT_EQ(std::make_pair(main.width, main.height), std::make_pair(1220, 820));
  EXPECT_EQ(std::make_pair(main.min_width, main.min_height), std::make_pair(900, 600));
  EXPECT_TRUE(main.resizable && main.decorations && !main.zoom_hotkeys);
}

TEST(BuildAppContext, FailsWithoutAStartPage) {
  const auto built = build_context_on_thread(AssetTable(), AssetTable());
  ASSERT_TRUE(failed(built));
  // The message is the thread's own error prefixed with its name, followed by kContextFailedLine.
  EXPECT_EQ(failure_message(built), "thread 'app-context' failed: the embedded page has no "
                                    "/index.html\n" +
                                        std::string(kContextFailedLine));
}

TEST(BuildAppContext, ReportsAThreadThatCannotBeCreated) {
  // A stack smaller than the system's minimum is refused before the thread exists.
  const auto built = build_context_on_thread(AssetTable(kPage), AssetTable(), 1);
  ASSERT_TRUE(failed(built));
  EXPECT_EQ(failure_message(built),
            "unable to create thread with 8MiB stack: Invalid argument (os error 22)\n");
}

// Only three dot-separated decimal numbers with no leading zero are accepted; fewer or more parts,
// letters, an empty part or a pre-release suffix throw.
TEST(ParseVersion, TakesThreeNumbers) {
  const SemanticVersion v = parse_version("0.1.0");
  EXPECT_EQ(std::make_tuple(v.major, v.minor, v.patch), std::make_tuple(0u, 1u, 0u));
  EXPECT_EQ(parse_version("12.30.4").minor, 30u);
  for (const char *bad : {"0.1", "0.1.0.0", "01.1.0", "a.b.c", "0..1", "", "1.2.3-beta"})
    EXPECT_THROW(parse_version(bad), std::runtime_error) << bad;
}

// The threadsafe style reruns the test binary for the child, and the child must exit with status
// 101 after printing both failure lines.
TEST(RunAppDeathTest, AFailedContextEndsTheProcessWithStatus101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_app(AssetTable(), AssetTable()), ::testing::ExitedWithCode(101),
              "the embedded page has no /index.html\nfailed to create the application context");
}

} // namespace
} // namespace achq
