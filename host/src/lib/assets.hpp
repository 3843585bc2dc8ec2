// The page's files, embedded at build time as Brotli streams and looked up by exact key.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace achq {

struct AssetEntry {
  std::string_view key;  // "/index.html", "/core/ach.js": the path from the page folder
  std::string_view data; // one Brotli stream (RFC 7932) of the file's bytes
};

class AssetTable {
public:
  AssetTable() = default;
  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}
  const AssetEntry *find(std::string_view key) const;
  std::span<const AssetEntry> entries() const { return entries_; }

private:
  std::span<const AssetEntry> entries_;
};

// The whole decompressed stream, or nullopt when it is not one valid Brotli stream.
std::optional<std::string> brotli_decompress(std::string_view compressed);

} // namespace achq
