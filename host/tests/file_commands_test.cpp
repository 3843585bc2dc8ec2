/*
 * Tests the file commands against a real temporary folder made fresh for each test. They check
 * exact failure messages, byte-for-byte content, permission bits and symbolic-link handling. The
 * in-memory reader read_text_file_to_memory is held to the same rules, messages and text as
 * read_text_file. After each save, entries() lists the folder to prove no temporary file or
 * replaced link was left behind. The fixture restores the working directory before deleting the
 * folder, because one test moves into it.
 */
#include "file_commands.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace achq {
namespace {

// The whole file as bytes. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Binary and truncating, so NUL and CR bytes are written exactly and no old bytes remain.
void put(const fs::path &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each overload gives an empty string on success, so comparing with "" checks success and prints
// the message on failure.
std::string message_of(const Result<std::string> &r) {
  return failed(r) ? failure_message(r) : "";
}
std::string message_of(const Result<Done> &r) {
  return failed(r) ? failure_message(r) : "";
}
std::string message_of(const Result<std::shared_ptr<const MemoryText>> &r) {
  return failed(r) ? failure_message(r) : "";
}

class FileCommands : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, and the array then names the new folder.
    char pattern[] = "/tmp/achq-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previous_cwd_ = fs::current_path();
  }
  void TearDown() override {
    // The working directory is restored first, since a test may have moved into the folder that is
    // about to be deleted.
    fs::current_path(previous_cwd_);
    std::error_code ignored;
    // Owner rights are added back so remove_all can enter and empty the folder. Errors are ignored
    // so teardown never fails a test.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }
  std::string at(const std::string &relative) const { return (dir_ / relative).string(); }
  // Every entry in a folder: a test of what a command leaves behind.
  std::vector<std::string> entries(const fs::path &folder) const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // Sorted, so comparisons do not depend on the order the directory lists its entries in.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  fs::path previous_cwd_;
};

// The system's message for the error number, followed by " (os error N)". An unknown number gets
// the system's "Unknown error" text.
TEST(IoErrorText, IsTheSystemMessageWithTheErrorNumber) {
  EXPECT_EQ(io_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(io_error_text(EACCES), "Permission denied (os error 13)");
  EXPECT_EQ(io_error_text(ENOTDIR), "Not a directory (os error 20)");
  EXPECT_EQ(io_error_text(99999), "Unknown error 99999 (os error 99999)");
}

// The read path is padded with spaces and a newline, and the read still succeeds, so surrounding
// whitespace in the path is trimmed.
TEST_F(FileCommands, SaveAndReadKeepTheTextByteForByte) {
  const std::string text = "\xEF\xBB\xBFline 1\r\nzwei \xE2\x80\x94 \xC3\xBC\r\nlast";
  const std::string path = at("round.ach");
  ASSERT_EQ(message_of(save_text_file(path, text)), "");
  EXPECT_EQ(slurp(path), text); // nothing added: no second byte-order mark, CRLF kept
  const auto read = read_text_file("  " + path + "\n");
  ASSERT_FALSE(failed(read)) << message_of(read);
  EXPECT_EQ(std::get<std::string>(read), text); // a leading byte-order mark stays
  // Only the saved file remains, with no temporary file beside it.
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"round.ach"});
}

// A shorter save truncates, and saving "" leaves an empty file that reads back as "".
TEST_F(FileCommands, SaveReplacesTheWholeOldContent) {
  const std::string path = at("old.csv");
  put(path, "a much longer old content\n");
  ASSERT_EQ(message_of(save_text_file(path, "short")), "");
  EXPECT_EQ(slurp(path), "short");
  ASSERT_EQ(message_of(save_text_file(path, "")), "");
  EXPECT_EQ(slurp(path), "");
  ASSERT_FALSE(failed(read_text_file(path)));
  EXPECT_EQ(std::get<std::string>(read_text_file(path)), "");
}

// The replaced file's 0640 mode carries over to the new content.
TEST_F(FileCommands, SaveKeepsThePermissionBitsOfTheFileItReplaces) {
  const std::string path = at("kept.xml");
  put(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(message_of(save_text_file(path, "new")), "");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(slurp(path), "new");
}

// A trailing "/" or "/." is dropped, leaving the file name. A backslash is no separator:
// "win\\sub" is a single folder name.
TEST_F(FileCommands, SaveCreatesTheFoldersOfThePath) {
  fs::current_path(dir_);
  struct Case {
    std::string path;
    std::string written; // relative to the test folder
  };
  const Case cases[] = {
      {"bare.ach", "bare.ach"},                       // the current folder
      {"rel/a/b/x.ach", "rel/a/b/x.ach"},             // folders under the current folder
      {at("abs/one/two/y.txt"), "abs/one/two/y.txt"}, // every folder missing
      {"out/report.ach/", "out/report.ach"},          // trailing separator
      {"out2/report.ach/.", "out2/report.ach"},
      {"win\\sub\\z.dat", "win\\sub/z.dat"}, // the parent is handed to the system as it is
  };
  for (const Case &c : cases) {
    EXPECT_EQ(message_of(save_text_file(c.path, "text of " + c.path)), "") << c.path;
    EXPECT_EQ(slurp(dir_ / c.written), "text of " + c.path) << c.path;
  }
}

// The target gets the new text and the link itself stays a link.
TEST_F(FileCommands, SaveWritesThroughASymbolicLinkAndKeepsTheLink) {
  const std::string real = at("real.ach");
  const std::string link = at("link.ach");
  put(real, "old");
  fs::create_symlink(real, link);
  ASSERT_EQ(message_of(save_text_file(link, "new")), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(real), "new");
}

// The extension that counts is the one on the file at the end of every link, with relative targets
// resolved from the link's folder. A link with an allowed name that ends at settings.conf is
// refused. A link with any allowed name that ends at an allowed file is accepted, even when the
// two extensions differ.
TEST_F(FileCommands, ReadAndSaveJudgeTheNameOfTheFileALinkFinallyNames) {
  put(at("settings.conf"), "secret = 1\n");
  put(at("noext"), "plain");
  put(at("real.ach"), "allowed");
  put(at("Upper.NACHA"), "upper");
  fs::create_directory(at("inner"));
  put(at("inner/deep.txt"), "deep");
  fs::create_directory_symlink(at("inner"), at("folderlink"));
  fs::create_symlink("settings.conf", at("conf.ach")); // relative target
  fs::create_symlink(at("noext"), at("bare.txt"));
  fs::create_symlink("conf.ach", at("chain.csv")); // link -> link -> .conf
  fs::create_symlink("chain.csv", at("longer.dat"));
  fs::create_symlink(at("real.ach"), at("good.xml"));
  fs::create_symlink("good.xml", at("goodchain.html"));
  fs::create_symlink("Upper.NACHA", at("upper.txt"));

  struct Case {
    std::string link;
    std::string target;  // the file finally named
    std::string message; // empty: read and saved through the link
  };
  const std::string conf = "Unsupported file extension '.conf'.";
  const std::string none(messages::kNoExtension);
  const Case cases[] = {
      {"conf.ach", "settings.conf", conf},
      {"bare.txt", "noext", none},
      {"chain.csv", "settings.conf", conf},
      {"longer.dat", "settings.conf", conf},
      {"good.xml", "real.ach", ""},
      {"goodchain.html", "real.ach", ""},
      {"upper.txt", "Upper.NACHA", ""},              // lower-cased before the comparison
      {"folderlink/deep.txt", "inner/deep.txt", ""}, // a link among the folders is fine
  };
  const std::vector<std::string> before = entries(dir_);
  for (const Case &c : cases) {
    const std::string old = slurp(at(c.target));
    const bool link = fs::is_symlink(at(c.link));
    const auto read = read_text_file(at(c.link));
    EXPECT_EQ(message_of(read), c.message) << c.link;
    const auto held = read_text_file_to_memory(at(c.link));
    EXPECT_EQ(message_of(held), c.message) << c.link;
    if (c.message.empty() && !failed(read) && !failed(held)) {
      EXPECT_EQ(std::get<std::string>(read), old) << c.link;
      // text() returns a Result, so a failure shows its message in the comparison.
      const auto text = std::get<0>(held)->text();
      EXPECT_EQ(failed(text) ? failure_message(text) : std::get<std::string>(text), old) << c.link;
    }

    EXPECT_EQ(message_of(save_text_file(at(c.link), "saved via " + c.link)), c.message) << c.link;
    // On refusal the target keeps its old text.
    EXPECT_EQ(slurp(at(c.target)), c.message.empty() ? "saved via " + c.link : old) << c.link;
    EXPECT_EQ(fs::is_symlink(at(c.link)), link) << c.link;
  }
  // No temporary file left beside any target, and no link replaced by a file.
  EXPECT_EQ(entries(dir_), before);
  // The folder reached through the directory link also gains no extra entry.
  EXPECT_EQ(entries(at("inner")), std::vector<std::string>{"deep.txt"});
}

// Reading fails with ENOENT. Saving replaces the link with a regular file under the link's own
// name. In the chain, only the first link is replaced; second.txt stays a link and gone.conf is
// never made.
TEST_F(FileCommands, SaveThroughADanglingLinkWritesTheLinksOwnNameOnly) {
  // The target cannot be resolved, so its name cannot be judged: the file saved is the one the
  // page named, in place of the link, and the foreign target is never created.
  fs::create_symlink("absent.conf", at("dangling.ach"));
  fs::create_symlink("second.txt", at("first.ach")); // a chain ending nowhere
  fs::create_symlink("gone.conf", at("second.txt"));
  for (const std::string name : {"dangling.ach", "first.ach"}) {
    EXPECT_EQ(message_of(read_text_file(at(name))), io_error_text(ENOENT)) << name;
    EXPECT_EQ(message_of(save_text_file(at(name), "text of " + name)), "") << name;
    EXPECT_FALSE(fs::is_symlink(at(name))) << name;
    EXPECT_EQ(slurp(at(name)), "text of " + name) << name;
  }
  EXPECT_TRUE(fs::is_symlink(at("second.txt")));
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"dangling.ach", "first.ach", "second.txt"}));
}

TEST_F(FileCommands, SaveFailuresLeaveTheTargetAndNoTemporaryFile) {
  put(at("plain.txt"), "I am a file");
  fs::create_directory(at("folder.ach"));
  struct Case {
    std::string path;
    std::string message;
  };
  // Paths with a NUL are built with an explicit length, since a C string would end at the NUL.
  const Case cases[] = {
      // Folders cannot be made under a regular file, not even by root.
      {at("plain.txt/sub/x.ach"), io_error_text(ENOTDIR)},
      {at("folder.ach"), io_error_text(EISDIR)},
      {at(std::string("nul\0name.ach", 12)), std::string(messages::kNulInPath)},
      {at("x.pdf"), "Unsupported file extension '.pdf'."},
  };
  for (const Case &c : cases)
    EXPECT_EQ(message_of(save_text_file(c.path, "data")), c.message) << c.path;
  // No failed case touched the existing file or created anything in the folder.
  EXPECT_EQ(slurp(at("plain.txt")), "I am a file");
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"folder.ach", "plain.txt"}));
  EXPECT_TRUE(fs::is_empty(at("folder.ach")));

  // /proc takes no new files, whoever asks.
  const auto proc = save_text_file("/proc/achq-test.ach", "data");
  // Only the " (os error " suffix is checked, since the error number varies.
  ASSERT_TRUE(failed(proc));
  EXPECT_NE(failure_message(proc).find(" (os error "), std::string::npos) << failure_message(proc);
}

// The file size limit is 8 bytes, so writing 1000 bytes fails with EFBIG. The old content
// surviving intact, with no leftover file, shows the write never went into the target in place.
TEST_F(FileCommands, AFailedWriteKeepsTheOldContent) {
  const std::string path = at("full.ach");
  put(path, "the old, complete file");
  // A file-size limit makes the write fail part way, as a full disk would.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = save_text_file(path, std::string(1000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(message_of(result), io_error_text(EFBIG));
  EXPECT_EQ(slurp(path), "the old, complete file");
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"full.ach"});
}

// Refused: folders (directly or through a link), a FIFO, and byte sequences that fail UTF-8
// validation. NUL bytes pass. An existing file with an unsupported extension is refused by name.
TEST_F(FileCommands, ReadRefusesWhatIsNotARegularUtf8File) {
  fs::create_directory(at("data.txt"));
  fs::create_directory(at("target"));
  fs::create_directory_symlink(at("target"), at("dirlink.txt"));
  put(at("real.nacha"), "via link");
  fs::create_symlink(at("real.nacha"), at("filelink.nacha"));
  ASSERT_EQ(::mkfifo(at("pipe.ach").c_str(), 0600), 0);
  put(at("ff.txt"), std::string("abc\xFF", 4));
  // An explicit length of 4 keeps the embedded NUL.
  put(at("utf16.txt"), std::string("\xFF\xFE"
                                   "a\0",
                                   4));
  put(at("overlong.txt"), "\xC0\xAF");
  put(at("surrogate.txt"), "\xED\xA0\x80");
  put(at("nul.ach"), std::string("a\0\0b\0", 5)); // NUL is UTF-8; the checker reports it
  put(at("nul-ff.ach"), std::string("a\0\xFF", 3));
  put(at("project.json"), "{}");

  struct Case {
    std::string path;
    std::string message; // empty: read, giving `text`
    std::string text;
  };
  const std::string not_regular(messages::kNotRegularFile);
  const std::string not_utf8(messages::kNotUtf8);
  const Case cases[] = {
      {at("missing.ach"), io_error_text(ENOENT), ""},
      {at("no/such/folder/x.ach"), io_error_text(ENOENT), ""},
      {at("data.txt"), not_regular, ""},
      {at("dirlink.txt"), not_regular, ""},
      {at("pipe.ach"), not_regular, ""}, // refused without waiting for a writer
      {at("filelink.nacha"), "", "via link"},
      {at("ff.txt"), not_utf8, ""},
      {at("utf16.txt"), not_utf8, ""},
      {at("overlong.txt"), not_utf8, ""},
      {at("surrogate.txt"), not_utf8, ""},
      {at("nul.ach"), "", std::string("a\0\0b\0", 5)},
      {at("nul-ff.ach"), not_utf8, ""},
      {at("project.json"), "Unsupported file extension '.json'.", ""},
      {at(std::string("a\0b.ach", 7)), std::string(messages::kNulInPath), ""},
  };
  for (const Case &c : cases) {
    const auto result = read_text_file(c.path);
    EXPECT_EQ(message_of(result), c.message) << c.path;
    if (c.message.empty() && !failed(result)) {
      EXPECT_EQ(std::get<std::string>(result), c.text) << c.path;
    }
    // Into a memory file: the same rules, the same messages, the same text.
    const auto held = read_text_file_to_memory(c.path);
    // For a successful read, the memory file's size() equals the text length in bytes.
    EXPECT_EQ(message_of(held), c.message) << c.path;
    if (c.message.empty() && !failed(held)) {
      const auto text = std::get<0>(held)->text();
      EXPECT_EQ(message_of(text), "") << c.path;
      EXPECT_EQ(std::get<0>(held)->size(), c.text.size()) << c.path;
      if (!failed(text)) {
        EXPECT_EQ(std::get<std::string>(text), c.text) << c.path;
      }
    }
  }
}

// truncate makes a sparse file of exactly MAX_READ_BYTES. One byte more gives kTooLarge from both
// readers.
TEST_F(FileCommands, ReadTakesExactlyTheSizeLimitAndNotOneByteMore) {
  const std::string path = at("big.dat");
  put(path, "");
  // Sparse: the size costs no disk space, and zero bytes are valid UTF-8.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(MAX_READ_BYTES)), 0);
  {
    const auto result = read_text_file(path);
    ASSERT_FALSE(failed(result)) << message_of(result);
    EXPECT_EQ(std::get<std::string>(result).size(), MAX_READ_BYTES);
    const auto held = read_text_file_to_memory(path);
    ASSERT_FALSE(failed(held)) << message_of(held);
    EXPECT_EQ(std::get<0>(held)->size(), MAX_READ_BYTES);
  }
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(MAX_READ_BYTES) + 1), 0);
  EXPECT_EQ(message_of(read_text_file(path)), messages::kTooLarge);
  EXPECT_EQ(message_of(read_text_file_to_memory(path)), messages::kTooLarge);
}

// /proc/self/status reports a size of 0 yet yields more than 16 bytes. With a limit of 16, both
// readers refuse it, so the limit is enforced on the bytes actually read, not on the reported
// size.
TEST(ReadRegularFile, RefusesAFileHoldingMoreThanTheLimitWhateverItsReportedSize) {
  // /proc files report a size of 0 and then yield their text: like a file that grows while read.
  const auto whole = detail::read_regular_file("/proc/self/status", MAX_READ_BYTES);
  ASSERT_FALSE(failed(whole)) << message_of(whole);
  ASSERT_GT(std::get<std::string>(whole).size(), 16u);
  EXPECT_EQ(message_of(detail::read_regular_file("/proc/self/status", 16)), messages::kTooLarge);
  const auto held = detail::read_regular_file_to_memory("/proc/self/status", MAX_READ_BYTES);
  ASSERT_FALSE(failed(held)) << message_of(held);
  EXPECT_GT(std::get<0>(held)->size(), 16u);
  EXPECT_EQ(message_of(detail::read_regular_file_to_memory("/proc/self/status", 16)),
            messages::kTooLarge);
}

} // namespace
} // namespace achq
