#include "file_commands.hpp"

#include "path_pieces.hpp"
#include "utf8.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <glib.h>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace achq {

namespace {

// Unicode's White_Space. (g_unichar_isspace leaves out U+000B and U+0085.)
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    const auto c = utf8::decode_at(text, next);
    if (!c || !is_white_space(*c))
      break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t previous = end;
    const auto c = utf8::decode_before(text, previous);
    if (!c || !is_white_space(*c))
      break;
    end = previous;
  }
  return text.substr(begin, end - begin);
}

// The file system splits only at '/': a ".." between slashes climbs a folder even where the
// piece rule (inside an extended-length path) sees a plain name.
bool has_slash_parent_piece(std::string_view path) {
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos)
      end = path.size();
    if (path.substr(pos, end - pos) == "..")
      return true;
    pos = end + 1;
  }
  return false;
}

Failure os_failure(int error_number) {
  return Failure{io_error_text(error_number)};
}

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports the close's own error, which can be the first sign of a failed write.
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

private:
  int fd_;
};

// Like mkdir -p. (g_mkdir_with_parents reports a file in the way as ENOTDIR; this keeps mkdir's
// own EEXIST, and so its message.)
int create_folders(const std::string &path) {
  if (path.empty())
    return 0;
  if (::mkdir(path.c_str(), 0777) == 0)
    return 0;
  int error = errno;
  if (error == ENOENT) {
    std::string above = path;
    while (!above.empty() && above.back() == '/')
      above.pop_back();
    const std::size_t slash = above.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      above.resize(slash);
      if (const int e = create_folders(above))
        return e;
      if (::mkdir(path.c_str(), 0777) == 0)
        return 0;
      error = errno;
    }
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return 0;
  return error;
}

std::string folder_of(const std::string &path) {
  g_autofree gchar *folder = g_path_get_dirname(path.c_str());
  return folder;
}

std::string base_name_of(const std::string &path) {
  g_autofree gchar *name = g_path_get_basename(path.c_str());
  return name;
}

int write_all(int fd, std::string_view bytes, bool &wrote_zero) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    const ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (n == 0) {
      wrote_zero = true;
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The allowed-extension rule and its messages, for the extension a path or a name gives.
std::optional<Failure> extension_refusal(std::optional<std::string_view> extension) {
  if (!extension)
    return Failure{std::string(messages::kNoExtension)};
  std::string lowered(*extension);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), g_ascii_tolower);
  if (std::find(ALLOWED_EXTENSIONS.begin(), ALLOWED_EXTENSIONS.end(), lowered) ==
      ALLOWED_EXTENSIONS.end())
    return Failure{"Unsupported file extension '." + lowered + "'."};
  return std::nullopt;
}

// The same rule for the file a path finally names once every link is followed: a link's name
// says nothing of what it points at. The file system separates only at '/', so the name is
// what follows the last one, and its extension what follows its last dot (none when that dot
// opens the name), as for the page's paths.
std::optional<Failure> resolved_name_refusal(std::string_view resolved) {
  const std::size_t slash = resolved.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? resolved : resolved.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return extension_refusal(std::nullopt);
  return extension_refusal(name.substr(dot + 1));
}

// Writes `contents` to a new file beside `target` and renames it over the target. The target's
// old content survives every failure before the rename.
Result<Done> replace_file(const std::string &target_path, std::string_view contents) {
  std::string target = target_path;
  struct stat link_st;
  if (::lstat(target.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
    // Write through the link, as opening the link would, and leave the link itself in place;
    // but only into a file whose own name passes the rule. The rename below replaces exactly
    // the resolved name, so a link swapped in meanwhile cannot redirect it. A link that cannot
    // be resolved is refused by the opening below or, leading nowhere, replaced by the file:
    // either way nothing is written under a name the rule has not passed.
    if (char *resolved = ::realpath(target.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
      if (auto refusal = resolved_name_refusal(target))
        return *refusal;
    }
  }

  // Open an existing target for writing, without emptying it, so that a file we may not write
  // (a read-only file, a folder) is refused as opening it would be.
  bool exists = false;
  struct stat old_st {};
  {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      FileDescriptor probe(fd);
      if (::fstat(probe.get(), &old_st) != 0)
        return os_failure(errno);
      if (!S_ISREG(old_st.st_mode))
        return Failure{std::string(messages::kNotRegularFile)};
      exists = true;
    } else if (errno != ENOENT) {
      return os_failure(errno);
    }
  }

  static std::atomic<unsigned> counter{0};
  const std::string folder = folder_of(target);
  const std::string stem =
      folder + "/." + base_name_of(target) + ".tmp-" + std::to_string(::getpid()) + "-";
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = stem + std::to_string(counter.fetch_add(1));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST)
      return os_failure(errno);
  }
  if (fd < 0)
    return os_failure(EEXIST);

  FileDescriptor file(fd);
  auto abandon = [&](Failure failure) {
    file.close();
    ::unlink(temp.c_str());
    return failure;
  };
  if (exists) {
    // Keep the permission bits and, where allowed, the owner of the file being replaced.
    if (::fchown(file.get(), old_st.st_uid, old_st.st_gid) != 0) {
      // Not the owner: the new file stays ours, which is what an in-place write could not change
      // either; the permission bits below still carry over.
    }
    if (::fchmod(file.get(), old_st.st_mode & 07777) != 0)
      return abandon(os_failure(errno));
  }
  bool wrote_zero = false;
  if (const int e = write_all(file.get(), contents, wrote_zero))
    return abandon(os_failure(e));
  if (wrote_zero)
    return abandon(Failure{std::string(messages::kWriteZero)});
  if (::fsync(file.get()) != 0)
    return abandon(os_failure(errno));
  if (const int e = file.close()) {
    ::unlink(temp.c_str());
    return os_failure(e);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    return os_failure(e);
  }
  // Make the rename itself durable; the new content is in place either way.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Done{};
}

} // namespace

std::string io_error_text(int error_number) {
  // GLib's text is the C library's, in UTF-8 whatever the locale's encoding.
  return std::string(g_strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

Result<std::string> validate_file_path(std::string_view path) {
  const std::string_view trimmed = trim_white_space(path);
  if (trimmed.empty())
    return Failure{std::string(messages::kEmptyPath)};
  const PathPieces pieces = split_path(trimmed);
  const bool climbs =
      std::any_of(pieces.pieces.begin(), pieces.pieces.end(),
                  [](const PathPiece &p) { return p.kind == PieceKind::ParentDir; }) ||
      has_slash_parent_piece(trimmed);
  if (climbs)
    return Failure{std::string(messages::kTraversal)};
  if (auto refusal = extension_refusal(pieces.extension()))
    return *refusal;
  return std::string(trimmed);
}

namespace detail {

namespace {

// Which files a read takes by the name they finally have, every link followed.
enum class FinalName { Allowed, Any };

// The path of the file a descriptor is open on, every link followed: the kernel's own name for
// it, so no link swapped in after the opening can stand in for it.
Result<std::string> opened_path(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n < 0)
      return os_failure(errno);
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Opens a file to read when it is a regular file the file system reports as at most `limit`
// bytes and, for FinalName::Allowed, its own name passes the extension rule however many links
// led to it: its descriptor (the caller's to close) and its reported size.
Result<std::pair<int, std::size_t>> open_regular_file(const std::string &path, std::size_t limit,
                                                      FinalName names) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return os_failure(errno);
  FileDescriptor file(fd);
  struct stat st;
  if (::fstat(file.get(), &st) != 0)
    return os_failure(errno);
  if (!S_ISREG(st.st_mode))
    return Failure{std::string(messages::kNotRegularFile)};
  if (names == FinalName::Allowed) {
    auto opened = opened_path(file.get());
    if (failed(opened))
      return Failure{failure_message(opened)};
    if (auto refusal = resolved_name_refusal(std::get<std::string>(opened)))
      return *refusal;
  }
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit)
    return Failure{std::string(messages::kTooLarge)};
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  file.release();
  return std::pair<int, std::size_t>(fd, size);
}

// Copies up to `most` bytes from `in` to `out` in the kernel, or through a buffer where the
// kernel cannot (a file system without it): the count copied, 0 at the end, -1 with errno.
ssize_t copy_some(int out, int in, std::size_t most) {
  const ssize_t n = ::sendfile(out, in, nullptr, most);
  if (n >= 0 || (errno != EINVAL && errno != ENOSYS))
    return n;
  char buffer[65536];
  const ssize_t got = ::read(in, buffer, std::min(most, sizeof buffer));
  if (got <= 0)
    return got;
  for (ssize_t put = 0; put < got;) {
    const ssize_t w = ::write(out, buffer + put, static_cast<std::size_t>(got - put));
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0)
      return -1;
    put += w;
  }
  return got;
}

// The memory file's messages where the system's would differ from reading into memory.
Failure memory_failure(int error_number) {
  if (error_number == ENOMEM || error_number == ENOSPC)
    return Failure{std::string(messages::kOutOfMemory)};
  return os_failure(error_number);
}

Result<std::string> read_file(const std::string &path, std::size_t limit, FinalName names) {
  auto opened = open_regular_file(path, limit, names);
  if (failed(opened))
    return Failure{failure_message(opened)};
  FileDescriptor file(std::get<0>(opened).first);
  const std::size_t reported = std::get<0>(opened).second;

  std::string data;
  std::size_t have = 0;
  try {
    // One byte past the reported size lets the loop notice a file that grew.
    data.resize(reported + 1);
    for (;;) {
      if (have == data.size()) {
        if (have > limit)
          break;
        data.resize(std::min<std::size_t>(std::max<std::size_t>(have * 2, 65536), limit + 1));
      }
      const ssize_t n = ::read(file.get(), data.data() + have, data.size() - have);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        return os_failure(errno);
      }
      if (n == 0)
        break;
      have += static_cast<std::size_t>(n);
      if (have > limit)
        break;
    }
  } catch (const std::bad_alloc &) {
    return Failure{std::string(messages::kOutOfMemory)};
  }
  if (have > limit)
    return Failure{std::string(messages::kTooLarge)};
  data.resize(have);
  if (!utf8::is_valid(data))
    return Failure{std::string(messages::kNotUtf8)};
  return data;
}

Result<std::shared_ptr<const MemoryText>> read_file_to_memory(const std::string &path,
                                                              std::size_t limit, FinalName names) {
  auto opened = open_regular_file(path, limit, names);
  if (failed(opened))
    return Failure{failure_message(opened)};
  FileDescriptor file(std::get<0>(opened).first);
  const int memory = ::memfd_create("achquorvelle-text", MFD_CLOEXEC);
  if (memory < 0)
    return memory_failure(errno);
  FileDescriptor held(memory);

  // Up to one byte past the limit, whatever size was reported: a file that grows while it is
  // read is noticed as read_regular_file notices it.
  std::size_t have = 0;
  while (have <= limit) {
    const ssize_t n = copy_some(memory, file.get(), limit + 1 - have);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return memory_failure(errno);
    }
    if (n == 0)
      break;
    have += static_cast<std::size_t>(n);
  }
  if (have > limit)
    return Failure{std::string(messages::kTooLarge)};
  if (have > 0) {
    // Filled at once: every page is read by the check.
    void *mapped = ::mmap(nullptr, have, PROT_READ, MAP_SHARED | MAP_POPULATE, memory, 0);
    if (mapped == MAP_FAILED)
      return memory_failure(errno);
    const bool valid = utf8::is_valid(std::string_view(static_cast<const char *>(mapped), have));
    ::munmap(mapped, have);
    if (!valid)
      return Failure{std::string(messages::kNotUtf8)};
  }
  held.release();
  return std::make_shared<const MemoryText>(memory, have);
}

} // namespace

Result<std::string> read_regular_file(const std::string &path, std::size_t limit) {
  return read_file(path, limit, FinalName::Any);
}

Result<std::shared_ptr<const MemoryText>> read_regular_file_to_memory(const std::string &path,
                                                                      std::size_t limit) {
  return read_file_to_memory(path, limit, FinalName::Any);
}

} // namespace detail

namespace {

// The path read_text_file reads: the path rule's answer, refused when it holds a NUL.
Result<std::string> readable_path(std::string_view path) {
  auto checked = validate_file_path(path);
  if (failed(checked))
    return checked;
  if (std::get<std::string>(checked).find('\0') != std::string::npos)
    return Failure{std::string(messages::kNulInPath)};
  return checked;
}

} // namespace

Result<std::string> read_text_file(std::string_view path) {
  auto checked = readable_path(path);
  if (failed(checked))
    return checked;
  return detail::read_file(std::get<std::string>(checked), MAX_READ_BYTES,
                           detail::FinalName::Allowed);
}

Result<std::shared_ptr<const MemoryText>> read_text_file_to_memory(std::string_view path) {
  auto checked = readable_path(path);
  if (failed(checked))
    return Failure{failure_message(checked)};
  return detail::read_file_to_memory(std::get<std::string>(checked), MAX_READ_BYTES,
                                     detail::FinalName::Allowed);
}

MemoryText::~MemoryText() {
  if (fd_ >= 0)
    ::close(fd_);
}

Result<std::string> MemoryText::text() const {
  std::string out;
  try {
    out.resize(size_);
  } catch (const std::bad_alloc &) {
    return Failure{std::string(messages::kOutOfMemory)};
  }
  for (std::size_t have = 0; have < size_;) {
    const ssize_t n = ::pread(fd_, out.data() + have, size_ - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return os_failure(n < 0 ? errno : EIO);
    have += static_cast<std::size_t>(n);
  }
  return out;
}

Result<Done> save_text_file(std::string_view path, std::string_view contents) {
  auto checked = validate_file_path(path);
  if (failed(checked))
    return Failure{failure_message(checked)};
  const std::string &trimmed = std::get<std::string>(checked);
  if (trimmed.find('\0') != std::string::npos)
    return Failure{std::string(messages::kNulInPath)};

  const PathPieces pieces = split_path(trimmed);
  const std::string file_name(*pieces.file_name());
  const auto parent = pieces.parent();
  std::string folder;
  if (parent && !parent->empty()) {
    const std::string wanted(*parent);
    if (const int e = create_folders(wanted))
      return os_failure(e);
    char *canonical = ::realpath(wanted.c_str(), nullptr);
    if (!canonical)
      return os_failure(errno);
    folder = canonical;
    std::free(canonical);
  } else {
    char *current = ::getcwd(nullptr, 0);
    if (!current)
      return os_failure(errno);
    folder = current;
    std::free(current);
  }
  if (folder.empty() || folder.back() != '/')
    folder += '/';
  return replace_file(folder + file_name, contents);
}

} // namespace achq
