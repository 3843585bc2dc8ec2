/*
 * Looks up embedded page files by exact key and decodes one Brotli stream into its whole content.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <memory>

namespace achq {

// A linear scan: with duplicate keys the first entry wins, and an unknown key gives nullptr.
const AssetEntry *AssetTable::find(std::string_view key) const {
  for (const auto &entry : entries_)
    if (entry.key == key)
      return &entry;
  return nullptr;
}

std::optional<std::string> brotli_decompress(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state)
    return std::nullopt;
  std::string out;
  auto next_in = reinterpret_cast<const uint8_t *>(compressed.data());
  size_t available_in = compressed.size();
  char buffer[65536];
  for (;;) {
    auto next_out = reinterpret_cast<uint8_t *>(buffer);
    size_t available_out = sizeof buffer;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(buffer, sizeof buffer - available_out);
    // Success counts only when every input byte was consumed, so a valid stream followed by stray
    // bytes is refused.
    if (result == BROTLI_DECODER_RESULT_SUCCESS)
      return available_in == 0 ? std::optional<std::string>(std::move(out)) : std::nullopt;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
      continue;
    // An error, or a stream that ends before its last block.
    return std::nullopt;
  }
}

} // namespace achq
