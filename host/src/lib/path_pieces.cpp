/*
 * Splits a path text into a prefix, an optional root separator and pieces. Each piece is held as
 * byte offsets into the viewed text, so a PathPieces is only valid while that text lives.
 * parse_prefix measures the prefix, and split_path then takes one root separator and cuts the rest
 * at each separator. file_name, parent and extension read those offsets afterwards. After an
 * extended-length prefix, only backslash separates and "." is kept as a piece.
 */
#include "path_pieces.hpp"

#include <glib.h>

namespace achq {

namespace {

// In verbatim mode '/' is an ordinary character of a name.
bool is_separator(char c, bool verbatim) {
  return c == '\\' || (!verbatim && c == '/');
}

// Length of the component that starts at `from`, up to the next separator or the end.
std::size_t component_length(std::string_view text, std::size_t from, bool verbatim) {
  std::size_t end = from;
  while (end < text.size() && !is_separator(text[end], verbatim))
    ++end;
  return end - from;
}

struct Prefix {
  std::size_t length = 0;
  bool verbatim = false;
  bool implies_root = false;
};

Prefix parse_prefix(std::string_view text) {
  // Every prefix form except a drive letter opens with two separators.
  if (text.size() >= 2 && is_separator(text[0], false) && is_separator(text[1], false)) {
    if (text.substr(0, 4) == "\\\\?\\") {
      const std::string_view rest = text.substr(4);
      if (rest.substr(0, 4) == "UNC\\") {
        // \\?\UNC\server\share
        std::size_t pos = 8;
        // Position 8 is just after "\\?\UNC\". For "\\?\UNC\srv\sh\x" the server spans 8..10, the
        // share starts after the backslash at 11, and the prefix length comes to 14.
        const std::size_t server = component_length(text, pos, true);
        pos += server;
        if (pos < text.size()) {
          const std::size_t share = component_length(text, pos + 1, true);
          if (share > 0)
            pos += 1 + share;
        }
        return {pos, true, true};
      }
      if (rest.size() >= 2 && g_ascii_isalpha(rest[0]) && rest[1] == ':' &&
          (rest.size() == 2 || rest[2] == '\\'))
        return {6, true, true}; // \\?\C:
      // Any other verbatim prefix takes the whole component after "\\?\".
      return {4 + component_length(text, 4, true), true, true};
    }
    if (text.substr(0, 4) == "\\\\.\\")
      return {4 + component_length(text, 4, false), false, true};
    // \\server\share, with either separator
    const std::size_t server = component_length(text, 2, false);
    const std::size_t after_server = 2 + server;
    // A server with no share, as in "//srv", gives no prefix; the path is then read as a root plus
    // the piece "srv".
    if (server > 0 && after_server < text.size()) {
      const std::size_t share = component_length(text, after_server + 1, false);
      if (share > 0)
        return {after_server + 1 + share, false, true};
    }
    return {};
  }
  // "C:foo" has no root, while "C:\foo" gains one from the separator that follows.
  if (text.size() >= 2 && g_ascii_isalpha(text[0]) && text[1] == ':')
    return {2, false, false}; // C: with no root of its own
  return {};
}

} // namespace

PathPieces split_path(std::string_view path) {
  PathPieces result;
  result.text = path;
  const Prefix prefix = parse_prefix(path);
  result.prefix_end = prefix.length;
  result.verbatim = prefix.verbatim;
  std::size_t pos = prefix.length;
  const bool physical_root = pos < path.size() && is_separator(path[pos], prefix.verbatim);
  if (physical_root)
    ++pos;
  result.root_end = pos;
  result.has_root = physical_root || prefix.implies_root;

  bool first = true;
  // The bound is <= so that a piece reaching the end of the text is read. The empty pieces that
  // doubled or trailing separators leave are dropped: "a//b/" gives just "a" and "b".
  while (pos <= path.size()) {
    const std::size_t length = component_length(path, pos, prefix.verbatim);
    const std::string_view piece = path.substr(pos, length);
    if (piece == "..") {
      result.pieces.push_back({pos, pos + length, PieceKind::ParentDir});
    } else if (piece == ".") {
      // "." stands for itself only as the first piece of a rootless path, or when verbatim.
      if (prefix.verbatim || (first && !result.has_root))
        result.pieces.push_back({pos, pos + length, PieceKind::CurrentDir});
    } else if (!piece.empty()) {
      result.pieces.push_back({pos, pos + length, PieceKind::Name});
    }
    // This flag is cleared even for an empty piece, so "./x" keeps its "." while "/./x" and
    // "a/./b" drop theirs.
    first = false;
    pos += length + 1;
  }
  return result;
}

std::optional<std::string_view> PathPieces::file_name() const {
  if (pieces.empty() || pieces.back().kind != PieceKind::Name)
    return std::nullopt;
  return piece(pieces.back());
}

std::optional<std::string_view> PathPieces::parent() const {
  if (pieces.empty())
    return std::nullopt;
  // For "C:\a" this gives "C:\", and for "a" it gives the empty text.
  if (pieces.size() == 1)
    return text.substr(0, root_end);
  // The parent ends where the next-to-last piece ends, so "a//b" yields "a" without the
  // separators.
  return text.substr(0, pieces[pieces.size() - 2].end);
}

std::optional<std::string_view> PathPieces::extension() const {
  const auto name = file_name();
  if (!name)
    return std::nullopt;
  const std::size_t dot = name->rfind('.');
  // A name such as ".profile" has no extension, while "a." has an empty one.
  if (dot == std::string_view::npos || dot == 0)
    return std::nullopt;
  return name->substr(dot + 1);
}

} // namespace achq
