// The host's whole share of file access for the page: the path rule, the two file commands and
// the text of a file-system error. Plain functions over texts and the file system.
#pragma once

#include "result.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace achq {

inline constexpr std::array<std::string_view, 9> ALLOWED_EXTENSIONS = {
    "ach", "txt", "dat", "csv", "xml", "html", "nacha", "achproj", "achvault"};

// 200 MiB; the message calls it "200 MB".
inline constexpr std::size_t MAX_READ_BYTES = 209'715'200;

namespace messages {
inline constexpr std::string_view kEmptyPath = "File path cannot be empty.";
inline constexpr std::string_view kTraversal = "Parent directory traversal ('..') is not allowed.";
inline constexpr std::string_view kNoExtension = "File must have an allowed extension.";
inline constexpr std::string_view kNotRegularFile = "Target path is not a regular file.";
inline constexpr std::string_view kTooLarge = "File exceeds maximum allowed size (200 MB).";
inline constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";
inline constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";
inline constexpr std::string_view kWriteZero = "failed to write whole buffer";
inline constexpr std::string_view kOutOfMemory = "out of memory";
} // namespace messages

// Trims white space, refuses "..", and demands one of ALLOWED_EXTENSIONS; answers the trimmed path.
Result<std::string> validate_file_path(std::string_view path);

// The whole text of a UTF-8 file of at most MAX_READ_BYTES.
Result<std::string> read_text_file(std::string_view path);

// A file's text held in a memory file rather than in this process's memory, so that the shell
// can hand the page's process the descriptor instead of copying the text across. Owns it.
class MemoryText {
public:
  MemoryText(int fd, std::size_t size) : fd_(fd), size_(size) {}
  MemoryText(const MemoryText &) = delete;
  MemoryText &operator=(const MemoryText &) = delete;
  ~MemoryText();
  int fd() const { return fd_; }
  std::size_t size() const { return size_; }
  // The text read back, for a page that cannot take the memory file.
  Result<std::string> text() const;

private:
  int fd_;
  std::size_t size_;
};

// read_text_file, by the same rules and with the same messages, into a memory file: the kernel
// copies the file, so this process never touches the text but to check that it is UTF-8.
Result<std::shared_ptr<const MemoryText>> read_text_file_to_memory(std::string_view path);

// Replaces the file's content with `contents`, creating missing folders. The text goes to a
// temporary file beside the target first, so a failed write leaves the old content in place.
Result<Done> save_text_file(std::string_view path, std::string_view contents);

// The system's message for an errno value followed by " (os error N)".
std::string io_error_text(int error_number);

namespace detail {
// Reads a file the way read_text_file (or read_text_file_to_memory) does, with the size limit
// given and whatever name the file finally opened has: the path and name rules are the
// commands' own.
Result<std::string> read_regular_file(const std::string &path, std::size_t limit);
Result<std::shared_ptr<const MemoryText>> read_regular_file_to_memory(const std::string &path,
                                                                      std::size_t limit);
} // namespace detail

} // namespace achq
