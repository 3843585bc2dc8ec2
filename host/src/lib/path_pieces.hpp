// How a path text falls into a prefix, a root and pieces. Both slash and backslash separate,
// and drive, UNC, device and extended-length prefixes are recognised, so a path that names a
// Windows location is judged by the same rule as a POSIX one.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace achq {

enum class PieceKind { Name, CurrentDir, ParentDir };

struct PathPiece {
  std::size_t begin;
  std::size_t end;
  PieceKind kind;
};

struct PathPieces {
  std::string_view text;
  std::size_t prefix_end = 0; // bytes of the prefix (0: none)
  std::size_t root_end = 0;   // prefix plus a root separator, if any
  bool verbatim = false;      // after an extended-length prefix only '\' separates
  bool has_root = false;      // a root separator, or a prefix that implies one
  std::vector<PathPiece> pieces;

  std::string_view piece(const PathPiece &p) const { return text.substr(p.begin, p.end - p.begin); }
  // The last piece when it is a plain name.
  std::optional<std::string_view> file_name() const;
  // What stands before the last piece, prefix and root kept; none for a path of prefix and root.
  std::optional<std::string_view> parent() const;
  // The text after the last dot of the file name; none without a file name, without a dot,
  // or when the only dot opens the name.
  std::optional<std::string_view> extension() const;
};

PathPieces split_path(std::string_view path);

} // namespace achq
