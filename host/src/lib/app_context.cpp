/*
 * Assembles the read-only application context from fixed identity, window and serving settings
 * plus the embedded page and icon tables, and answers whether a window may make a given bridge
 * call. A malformed version text or a missing start page stops assembly with std::runtime_error,
 * while a missing or undecodable icon only prints a warning.
 */
#include "app_context.hpp"

#include "bridge.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace achq {

namespace {

constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' "
    "data:; connect-src 'self';";

// Accepts only plain decimal digits: "0" but not "01", and at most nine digits, so the largest
// value is 999,999,999; every refusal quotes the whole version text.
unsigned parse_number(std::string_view part, std::string_view whole) {
  if (part.empty() || (part.size() > 1 && part[0] == '0') || part.size() > 9 ||
      !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw std::runtime_error("invalid version text \"" + std::string(whole) + "\"");
  unsigned value = 0;
  for (char c : part)
    value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

} // namespace

SemanticVersion parse_version(std::string_view text) {
  const std::size_t first = text.find('.');
  const std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos)
    throw std::runtime_error("invalid version text \"" + std::string(text) + "\"");
  return {parse_number(text.substr(0, first), text),
          parse_number(text.substr(first + 1, second - first - 1), text),
          parse_number(text.substr(second + 1), text)};
}

AppContext build_app_context(const AssetTable &assets, const AssetTable &icons) {
  AppContext context;
  context.product_name = "ACH Quorvelle";
  context.version_text = ACHQ_VERSION;
  context.version = parse_version(context.version_text);
  context.identifier = "app.achquorvelle.desktop";
  context.description = "Offline ACH (NACHA-formatted) file viewer and quorvelle validator.";
  context.company = "achquorvelle";

  WindowSettings main;
  main.label = "main";
  main.start_page = "index.html";
  main.title = "ACH Quorvelle";
  main.width = 1220;
  main.height = 820;
  main.min_width = 900;
  main.min_height = 600;
  context.windows.push_back(main);

  context.origin = "app://localhost";
  context.data_folder_name = "achquorvelle";
  context.serving.content_security_policy = std::string(kContentSecurityPolicy);
  // The WebAssembly engine must be compiled; inline script and eval stay blocked.
  context.serving.script_src_additions = {"'wasm-unsafe-eval'"};
  context.serving.page_script_hashes["/index.html"] = {};

  if (!assets.find("/index.html"))
    throw std::runtime_error("the embedded page has no /index.html");
  // Only the pointer is kept, so the asset table must outlive the context.
  context.assets = &assets;

  // invoke is never listed; handle_bridge_message routes it before consulting this list.
  context.allow_list.push_back({"main", {"dialog.open", "dialog.save"}});
  context.bridge_channel = std::string(kBridgeChannel);
  context.bridge_script = bridge_script();

  // A missing icon and a failed decompression both leave default_icon_png empty.
  if (const AssetEntry *icon = icons.find("/achquorvelle-256.png")) {
    if (auto png = brotli_decompress(icon->data))
      context.default_icon_png = std::move(*png);
  }
  if (context.default_icon_png.empty())
    std::fputs("achquorvelle: the window icon could not be loaded; using the system's\n", stderr);
  return context;
}

bool bridge_call_allowed(const AppContext &context, std::string_view window,
                         std::string_view call) {
  // True only when both the window label and the call name match one entry exactly.
  for (const auto &entry : context.allow_list)
    if (entry.window == window &&
        std::find(entry.calls.begin(), entry.calls.end(), call) != entry.calls.end())
      return true;
  return false;
}

} // namespace achq
