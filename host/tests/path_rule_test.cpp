/*
 * Table-driven tests for validate_file_path and split_path. Each RuleCase gives a path and either
 * the trimmed path the rule returns or the first failure message. The suites are grouped by the
 * rule they exercise: white-space trimming, refusal of .. pieces, the allowed extension list,
 * trailing separators and dots, Windows drive, share and device prefixes, and characters the rule
 * ignores. The Pieces suite checks the file name and parent that split_path finds for a range of
 * path shapes.
 */
#include "file_commands.hpp"
#include "path_pieces.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace achq {
namespace {

// Copies of the shared messages, so that cases hold and compare them as std::string.
const std::string kEmpty(messages::kEmptyPath);
const std::string kTraversal(messages::kTraversal);
const std::string kNoExtension(messages::kNoExtension);

struct RuleCase {
  std::string path;
  std::string expected; // the trimmed path on success, else the message
  // Chooses which of the two meanings expected holds.
  bool ok;
};

// Lets gtest print a failing case as its quoted path.
void PrintTo(const RuleCase &c, std::ostream *out) {
  *out << '"' << c.path << '"';
}

// A readable test name: the case's number and the path's letters and digits.
std::string case_name(std::size_t index, std::string_view path) {
  // Every other character is dropped, since gtest test names take only letters, digits and
  // underscores; the index prefix keeps names unique, so case 3 with path ../x.ach becomes 3_xach.
  std::string name = std::to_string(index) + "_";
  for (char c : path)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      name += c;
  return name;
}
auto rule_name = [](const ::testing::TestParamInfo<RuleCase> &info) {
  return case_name(info.index, info.param.path);
};

// Folds both outcomes into one string, so a single EXPECT_EQ shows whether the wrong side was
// reached as well as the wrong text.
std::string describe(const Result<std::string> &r) {
  return failed(r) ? "failure: " + failure_message(r) : "ok: " + std::get<std::string>(r);
}

class PathRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PathRule, AnswersTheTrimmedPathOrTheFirstFailure) {
  const RuleCase &c = GetParam();
  const auto result = validate_file_path(c.path);
  EXPECT_EQ(describe(result), (c.ok ? "ok: " : "failure: ") + c.expected) << "path: " << c.path;
}

// An empty trimmed means the path is expected back unchanged, so no case can expect an empty
// success; none needs one, because a path that trims to nothing fails.
RuleCase pass(std::string path, std::string trimmed = "") {
  if (trimmed.empty())
    trimmed = path;
  return {std::move(path), std::move(trimmed), true};
}
RuleCase fail(std::string path, std::string message) {
  return {std::move(path), std::move(message), false};
}
// For example, unsupported("x.PDF", "pdf") expects the message to name .pdf, since the message
// carries the extension lower-cased.
RuleCase unsupported(std::string path, std::string extension) {
  return fail(std::move(path), "Unsupported file extension '." + extension + "'.");
}

// Trimming removes ASCII white space, control white space and Unicode space characters at both
// ends but leaves inner spaces, and a path made only of these fails as empty.
INSTANTIATE_TEST_SUITE_P(
    WhiteSpace, PathRule,
    ::testing::Values(pass("  report.ach \t", "report.ach"),
                      pass("\n\r\v\f /tmp/my report.ach ", "/tmp/my report.ach"),
                      pass("\u00a0\u3000x.txt\u2028\u2029\u0085", "x.txt"),
                      pass("\u2000\u200a\u202f\u205f\u1680x.csv", "x.csv"),
                      // U+FEFF is no white space here, so it stays part of the name.
                      pass("\ufeffx.csv"), fail("", kEmpty), fail("   \t ", kEmpty),
                      fail("\r\n\u00a0\u00a0\n", kEmpty), fail("\u2003\u3000", kEmpty)),
    rule_name);

// A piece that is exactly .. is refused whether it is split by / or \, stands at the end, follows
// a drive or lies inside an extended-length path; three dots, or two dots joined to other letters,
// pass.
INSTANTIATE_TEST_SUITE_P(
    Traversal, PathRule,
    ::testing::Values(fail("../x.ach", kTraversal), fail("a/../x.ach", kTraversal),
                      fail("..\\x.ach", kTraversal), fail("a\\..\\x.ach", kTraversal),
                      fail("a/b/..", kTraversal), fail("a\\b\\..\\", kTraversal),
                      fail("/tmp/../etc/x.txt", kTraversal), fail("C:..\\x.ach", kTraversal),
                      fail("\\\\?\\C:\\dir\\..\\x.xml", kTraversal),
                      // Traversal comes before the extension test.
                      fail("../README", kTraversal), pass("a/.../x.ach"), pass("a/..x.ach"),
                      pass("a..b/x.ach"), pass("..ach")),
    rule_name);

// Inside an extended-length path only '\' separates pieces, but this system's file calls split
// at '/': a ".." between slashes would climb a folder, so it is refused here too.
INSTANTIATE_TEST_SUITE_P(SlashInsideExtendedLength, PathRule,
                         ::testing::Values(fail("\\\\?\\C:\\a/../x.ach", kTraversal),
                                           pass("\\\\?\\C:\\a/b.ach")),
                         rule_name);

// Extensions are compared against a fixed list after ASCII lower-casing, and only the last dot
// counts, so archive.ach.bak is judged by bak and report. gives an empty extension. A name whose
// only dot is its first character, a folder path, a lone . or a lone / has no extension at all.
INSTANTIATE_TEST_SUITE_P(
    Extensions, PathRule,
    ::testing::Values(pass("x.ach"), pass("x.txt"), pass("x.dat"), pass("x.csv"), pass("x.xml"),
                      pass("x.html"), pass("x.nacha"), pass("x.achproj"), pass("x.achvault"),
                      pass("X.ACH"), pass("x.Txt"), pass("payroll.NaChA"),
                      unsupported("x.PDF", "pdf"), unsupported("x.json", "json"),
                      unsupported("x.htm", "htm"), unsupported("archive.ach.bak", "bak"),
                      unsupported("report.", ""), unsupported("x.ACHX", "achx"),
                      // Only ASCII letters are lower-cased.
                      unsupported("x.\u00c4CH", "\u00c4ch"), fail(".ach", kNoExtension),
                      fail("README", kNoExtension), fail("folder/", kNoExtension),
                      fail("dir.d/sub/", kNoExtension), fail("/", kNoExtension),
                      fail(".", kNoExtension)),
    rule_name);

// A trailing separator or . piece is passed over when the file name is found, so each of these is
// still judged by report.ach.
INSTANTIATE_TEST_SUITE_P(TrailingPieces, PathRule,
                         ::testing::Values(pass("out/report.ach/"), pass("out/report.ach/."),
                                           pass("out\\report.ach\\"), pass("./report.ach"),
                                           pass("out/./report.ach")),
                         rule_name);

// Drive, share, extended-length and device prefixes are accepted ahead of a file name, but a path
// that is nothing more than a prefix fails; in \\server\share.ach the .ach belongs to the share
// name.
INSTANTIATE_TEST_SUITE_P(
    WindowsPrefixes, PathRule,
    ::testing::Values(
        pass("C:\\Users\\pat\\payroll.ach"), pass("C:payroll.ach"), pass("c:/data/x.csv"),
        pass("\\\\server\\share\\dir\\x.csv"), pass("//server/share/x.xml"),
        pass("\\\\?\\C:\\dir\\x.xml"), pass("\\\\?\\UNC\\server\\share\\x.nacha"),
        pass("\\\\.\\pipe\\x.txt"), pass("\\x.ach"),
        // A prefix is no file name: a share or device alone has no extension.
        fail("\\\\server\\share", kNoExtension), fail("\\\\server\\share.ach", kNoExtension),
        fail("\\\\.\\COM1", kNoExtension), fail("C:", kNoExtension), fail("C:\\", kNoExtension),
        // After an extended-length prefix "." is a piece of its own.
        fail("\\\\?\\C:\\dir\\x.ach\\.", kNoExtension)),
    rule_name);

// The rule tests no other character; a NUL fails later, at the file system.
INSTANTIATE_TEST_SUITE_P(OtherCharacters, PathRule,
                         ::testing::Values(pass(std::string("a\0b.ach", 7)), pass("what?*.txt")),
                         rule_name);

// The expected split_path answers: nullopt where a path has no file name or no parent, and an
// empty string where the parent exists but is empty.
struct PiecesCase {
  std::string path;
  std::optional<std::string> file_name;
  std::optional<std::string> parent;
};

void PrintTo(const PiecesCase &c, std::ostream *out) {
  *out << '"' << c.path << '"';
}

class Pieces : public ::testing::TestWithParam<PiecesCase> {};

// Each answer is copied into std::optional<std::string>, so an absent parent and an empty parent
// compare as different values.
TEST_P(Pieces, GiveFileNameAndParent) {
  const PiecesCase &c = GetParam();
  const PathPieces pieces = split_path(c.path);
  const auto name = pieces.file_name();
  const auto parent = pieces.parent();
  EXPECT_EQ(name ? std::optional<std::string>(*name) : std::nullopt, c.file_name) << c.path;
  EXPECT_EQ(parent ? std::optional<std::string>(*parent) : std::nullopt, c.parent) << c.path;
}

// The parent keeps a drive or share root with its separator, keeps doubled separators inside,
// drops a trailing separator or . piece, and a path ending in .. has no file name but still has a
// parent.
INSTANTIATE_TEST_SUITE_P(
    Examples, Pieces,
    ::testing::Values(
        PiecesCase{"report.ach", "report.ach", ""}, PiecesCase{"/report.ach", "report.ach", "/"},
        PiecesCase{"out/report.ach/", "report.ach", "out"},
        PiecesCase{"out/report.ach/.", "report.ach", "out"},
        PiecesCase{"out//sub\\x.ach", "x.ach", "out//sub"}, PiecesCase{"./x.ach", "x.ach", "."},
        PiecesCase{"a/./b.ach", "b.ach", "a"}, PiecesCase{"C:x.ach", "x.ach", "C:"},
        PiecesCase{"C:\\x.ach", "x.ach", "C:\\"},
        PiecesCase{"\\\\server\\share\\x.ach", "x.ach", "\\\\server\\share\\"},
        PiecesCase{"\\\\server\\share", std::nullopt, std::nullopt},
        PiecesCase{"/", std::nullopt, std::nullopt}, PiecesCase{"a/..", std::nullopt, "a"}),
    [](const ::testing::TestParamInfo<PiecesCase> &info) {
      // The same naming as the PathRule suites.
      return case_name(info.index, info.param.path);
    });

} // namespace
} // namespace achq
