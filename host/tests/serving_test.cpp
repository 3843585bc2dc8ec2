/*
 * Tests serve_asset against a small table built in the fixture, where every asset is
 * Brotli-compressed and its body is its own key, so each reply shows at once which entry was
 * chosen. The cases pin how a request maps to a key: the default page, percent decoding, trailing
 * slashes, .html and /index.html fallbacks, and the start page for anything unknown. They also pin
 * the content type and the policy that goes with HTML. Further tests cover percent_decode and
 * compose_policy, and compare the program's embedded page byte for byte with the page folder on
 * disk.
 */
#include "app_context.hpp"
#include "embedded.hpp"
#include "serving.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace achq {
namespace {

// Quality 9 with the default window; the buffer is sized from the encoder's upper bound and then
// shrunk to the size the encoder reports back.
std::string compress(std::string_view text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t *>(text.data()), &size,
                                    reinterpret_cast<uint8_t *>(out.data())));
  out.resize(size);
  return out;
}

// A small page: the body of each asset is its own key.
class Serving : public ::testing::Test {
protected:
  // The table is made only after every add is done, and policy_ comes from build_app_context with
  // this table and an empty second table.
  void SetUp() override {
    for (const char *key :
         {"/index.html", "/styles.css", "/app.js", "/core/ach.js", "/core/engine.wasm",
          "/about.html", "/docs/index.html", "/a b.js", "/samples/valid-payroll.ach", "/data.json"})
      add(key, key);
    table_ = AssetTable(entries_);
    policy_ = build_app_context(table_, AssetTable()).serving;
  }
  // The ten assets take twenty of the 64 reserved strings, since each entry refers to a key and
  // its compressed body in storage_; more than 32 assets would let storage_ grow and move the
  // strings entries_ refers to.
  void add(std::string key, std::string body) {
    storage_.push_back(std::move(key));
    storage_.push_back(compress(body));
    // The strings are stable once all are in: reserve keeps them from moving.
    entries_.push_back({storage_[storage_.size() - 2], storage_.back()});
  }

  std::vector<std::string> storage_ = [] {
    std::vector<std::string> v;
    v.reserve(64);
    return v;
  }();
  std::vector<AssetEntry> entries_;
  AssetTable table_;
  ServingPolicy policy_;
};

// The base policy with 'wasm-unsafe-eval' added to script-src, which is what serving sends with
// HTML.
constexpr const char *kServedPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; connect-src 'self';";

TEST_F(Serving, AnswersEveryPathWithAnAssetAndItsType) {
  struct Case {
    std::string request;
    std::string key;
    bool fallback;
    std::string type;
  };
  const Case cases[] = {
      {"", "/index.html", false, "text/html"},
      {"/", "/index.html", false, "text/html"},
      {"/index.html", "/index.html", false, "text/html"},
      {"/styles.css", "/styles.css", false, "text/css"},
      {"/app.js", "/app.js", false, "text/javascript"},
      {"/core/ach.js", "/core/ach.js", false, "text/javascript"},
      {"/core/engine.wasm", "/core/engine.wasm", false, "application/wasm"},
      {"/data.json", "/data.json", false, "application/json"},
      {"/samples/valid-payroll.ach", "/samples/valid-payroll.ach", false, "text/plain"},
      {"/a%20b.js", "/a b.js", false, "text/javascript"},
      {"/styles.css/", "/styles.css", false, "text/css"},
      {"/about", "/about.html", true, "text/html"},
      {"/docs", "/docs/index.html", true, "text/html"},
      {"/docs/", "/docs/index.html", true, "text/html"},
      // A name that is in no table gets the start page, with success.
      {"/samples/missing-payroll.ach", "/index.html", true, "text/html"},
      {"/core", "/index.html", true, "text/html"},
      {"/%FF.js", "/index.html", true, "text/html"},
  };
  for (const Case &c : cases) {
    const auto served = serve_asset(table_, policy_, c.request);
    ASSERT_FALSE(failed(served)) << c.request;
    const auto &asset = std::get<ServedAsset>(served);
    EXPECT_EQ(asset.key, c.key) << c.request;
    EXPECT_EQ(asset.body, c.key) << c.request;
    EXPECT_EQ(asset.fallback, c.fallback) << c.request;
    EXPECT_EQ(asset.content_type, c.type) << c.request;
    // The policy goes with HTML, and with HTML only.
    if (c.type == "text/html")
      EXPECT_EQ(asset.content_security_policy.value_or("none"), kServedPolicy) << c.request;
    else
      EXPECT_FALSE(asset.content_security_policy) << c.request;
  }
}

// entries_[2] is /app.js, so the first table lacks only the start page, and an unknown path then
// has nothing to fall back to; a compressed stream cut short by one byte fails when served.
TEST_F(Serving, FailsOnlyWithoutAStartPageOrWithADamagedStream) {
  const AssetEntry no_index[] = {{"/app.js", entries_[2].data}};
  const auto missing = serve_asset(AssetTable(no_index), policy_, "/other");
  ASSERT_TRUE(failed(missing));
  EXPECT_EQ(failure_message(missing), "the embedded assets hold no /index.html");

  const std::string truncated(entries_[0].data.substr(0, entries_[0].data.size() - 1));
  const AssetEntry damaged[] = {{"/index.html", truncated}};
  EXPECT_TRUE(failed(serve_asset(AssetTable(damaged), policy_, "/")));
}

// Valid escapes decode, an escape that gives bytes that are not UTF-8 becomes U+FFFD, and
// malformed escapes are kept literally.
TEST(PercentDecode, DecodesEscapesAndReplacesInvalidUtf8) {
  EXPECT_EQ(percent_decode("/a%20b%2Fc"), "/a b/c");
  EXPECT_EQ(percent_decode("/%C3%A9"), "/\u00e9");
  EXPECT_EQ(percent_decode("/%FFx"), "/\uFFFDx");
  EXPECT_EQ(percent_decode("/%zz%4"), "/%zz%4");
}

// Sources are appended to an existing script-src. Where there is none, a new script-src is added
// at the end, after a separating ; even if the policy lacked one, and script-src-elem does not
// count as one. An empty list leaves the policy untouched.
TEST(ComposePolicy, AddsSourcesToScriptSrcOnly) {
  EXPECT_EQ(compose_policy("default-src 'self'; script-src 'self'; style-src 'self';",
                           {"'sha256-x'", "'wasm-unsafe-eval'"}),
            "default-src 'self'; script-src 'self' 'sha256-x' 'wasm-unsafe-eval'; style-src "
            "'self';");
  EXPECT_EQ(compose_policy("default-src 'self'; script-src-elem 'none'", {"'a'"}),
            "default-src 'self'; script-src-elem 'none'; script-src 'a';");
  EXPECT_EQ(compose_policy("script-src 'self'", {}), "script-src 'self'");
}

// Reads the file's raw bytes, with no newline translation.
std::string file_bytes(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The program's own table: every file under the page folder, each unpacked to its exact bytes.
TEST(EmbeddedPage, HoldsEveryPageFileByteForByte) {
  // ACHQ_PAGE_DIR names the page folder; files whose names start with a dot are left out, and each
  // kept path becomes a key with a leading / and forward slashes, so core/ach.js becomes
  // /core/ach.js.
  const std::filesystem::path root = ACHQ_PAGE_DIR;
  std::vector<std::string> on_disk;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
      std::string key = entry.path().lexically_relative(root).generic_string();
      key.insert(key.begin(), '/');
      on_disk.push_back(std::move(key));
    }
  // Sorted because the vector comparison below needs the embedded keys in the same sorted order.
  std::sort(on_disk.begin(), on_disk.end());

  std::vector<std::string> embedded;
  for (const auto &asset : embedded_page().entries()) {
    embedded.emplace_back(asset.key);
    const auto body = brotli_decompress(asset.data);
    ASSERT_TRUE(body) << asset.key;
    // Compared as a whole: a byte dump of a WebAssembly module helps nobody.
    EXPECT_TRUE(*body == file_bytes(root / std::string(asset.key.substr(1))))
        << asset.key << " differs from the file (rebuild after changing the page)";
  }
  EXPECT_EQ(embedded, on_disk);
  EXPECT_NE(embedded_page().find("/index.html"), nullptr);
}

} // namespace
} // namespace achq
