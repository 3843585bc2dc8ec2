// Answers the web view's requests on the application's own origin from the embedded assets.
#pragma once

#include "assets.hpp"
#include "result.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace achq {

struct ServedAsset {
  std::string key; // the asset that answered
  bool fallback = false;
  std::string body;
  std::string content_type;
  std::optional<std::string> content_security_policy; // HTML only
};

struct ServingPolicy {
  std::string content_security_policy;
  std::vector<std::string> script_src_additions; // for every HTML page
  std::map<std::string, std::vector<std::string>, std::less<>> page_script_hashes;
};

// `request_path` is the URI's path, still percent-encoded. A path that names no asset gets the
// start page; only a table without "/index.html" or a damaged stream fails.
Result<ServedAsset> serve_asset(const AssetTable &assets, const ServingPolicy &policy,
                                std::string_view request_path);

std::string percent_decode(std::string_view text);
std::string content_type_for(std::string_view key);
// `policy` with `additions` appended to its script-src directive.
std::string compose_policy(std::string_view policy, const std::vector<std::string> &additions);

} // namespace achq
