/*
 * Turns a web view's request path into a served asset. The path is percent-decoded into valid
 * UTF-8 and looked up in the embedded table, with fallbacks that end at /index.html. The found
 * entry is decompressed and given a content type from its extension. HTML pages also get a
 * Content-Security-Policy whose script-src carries the policy's global additions plus any hashes
 * listed for that page's key.
 */
#include "serving.hpp"

#include "utf8.hpp"

#include <glib.h>

namespace achq {

std::string percent_decode(std::string_view text) {
  // g_uri_unescape_string would refuse the whole path for one malformed escape; here a '%'
  // without two hex digits stands for itself.
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound needs both digits present. "%41" (size 3, i + 2 = 2 < 3) decodes to "A", while a
    // trailing "%4" or a "%G1" stays literal text.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = g_ascii_xdigit_value(text[i + 1]);
      const int low = g_ascii_xdigit_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For example "%2F" gives 2*16 + 15 = 47, a '/', which then joins the path like any other
        // slash.
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  // Invalid UTF-8 becomes U+FFFD, one per malformed byte. (g_utf8_make_valid would do the same
  // but also replace U+0000.)
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    // On success pos has moved past the sequence, which is copied unchanged. On failure pos is
    // untouched, so only that one byte is replaced and decoding resumes at the next.
    if (utf8::decode_at(bytes, pos)) {
      out.append(bytes, start, pos - start);
    } else {
      out += "\xEF\xBF\xBD";
      ++pos;
    }
  }
  return out;
}

std::string content_type_for(std::string_view key) {
  struct Type {
    std::string_view extension;
    std::string_view mime;
  };
  // Matched by suffix in table order, first hit wins. The match is case-sensitive, so "/A.HTML"
  // gets application/octet-stream.
  static constexpr Type kTypes[] = {
      {".html", "text/html"},      {".css", "text/css"},          {".js", "text/javascript"},
      {".mjs", "text/javascript"}, {".wasm", "application/wasm"}, {".json", "application/json"},
      {".svg", "image/svg+xml"},   {".png", "image/png"},         {".ico", "image/x-icon"},
      {".ach", "text/plain"},      {".txt", "text/plain"},        {".csv", "text/csv"},
      {".xml", "application/xml"},
  };
  for (const auto &type : kTypes)
    if (key.ends_with(type.extension))
      return std::string(type.mime);
  return "application/octet-stream";
}

std::string compose_policy(std::string_view policy, const std::vector<std::string> &additions) {
  if (additions.empty())
    return std::string(policy);
  std::string extra;
  for (const auto &source : additions)
    extra += " " + source;
  const std::string_view directive = "script-src";
  std::size_t pos = 0;
  while ((pos = policy.find(directive, pos)) != std::string_view::npos) {
    // Only a whole directive name counts: it must be preceded by the start, ';' or ' ', and
    // followed by the end, ' ' or ';'. This rejects "script-src-elem" and "x-script-src".
    const bool starts_directive = pos == 0 || policy[pos - 1] == ';' || policy[pos - 1] == ' ';
    const std::size_t after = pos + directive.size();
    if (starts_directive &&
        (after == policy.size() || policy[after] == ' ' || policy[after] == ';')) {
      // Sources go at the directive's end, before its ';'. "script-src 'self'; img-src *" with "a"
      // becomes "script-src 'self' a; img-src *".
      const std::size_t end = policy.find(';', after);
      const std::size_t insert_at = end == std::string_view::npos ? policy.size() : end;
      std::string out(policy.substr(0, insert_at));
      out += extra;
      out += policy.substr(insert_at);
      return out;
    }
    // A rejected occurrence is skipped and the search goes on after it.
    pos = after;
  }
  // No script-src of its own: scripts fall back to default-src, so add a directive.
  std::string out(policy);
  // Example: "default-src 'self'" with "a" becomes "default-src 'self'; script-src a;", and an
  // empty policy becomes "script-src a;".
  if (!out.empty() && out.back() != ';')
    out += ';';
  if (!out.empty())
    out += ' ';
  out += "script-src" + extra + ";";
  return out;
}

Result<ServedAsset> serve_asset(const AssetTable &assets, const ServingPolicy &policy,
                                std::string_view request_path) {
  std::string_view raw = request_path;
  // A trailing slash is dropped before decoding. "/docs/" tries "/docs", then "/docs.html",
  // "/docs/index.html" and "/index.html", and "/" becomes the start page.
  if (!raw.empty() && raw.back() == '/')
    raw.remove_suffix(1);
  std::string path = percent_decode(raw);
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);

  const AssetEntry *entry = assets.find("/" + path);
  bool fallback = false;
  if (!entry) {
    fallback = true;
    // fallback is set whenever the exact key is missing, even if the .html or index.html form
    // matches.
    for (const std::string &candidate :
         {"/" + path + ".html", "/" + path + "/index.html", std::string("/index.html")}) {
      if ((entry = assets.find(candidate)))
        break;
    }
  }
  if (!entry)
    return Failure{"the embedded assets hold no /index.html"};

  auto body = brotli_decompress(entry->data);
  if (!body)
    return Failure{"the embedded asset " + std::string(entry->key) + " is damaged"};

  ServedAsset served;
  served.key = std::string(entry->key);
  served.fallback = fallback;
  served.body = std::move(*body);
  served.content_type = content_type_for(served.key);
  if (served.key.ends_with(".html")) {
    // Copied so that per-page hashes are appended without touching the shared policy. The map's
    // std::less<> lets find take the key as it is.
    std::vector<std::string> additions = policy.script_src_additions;
    if (auto it = policy.page_script_hashes.find(served.key); it != policy.page_script_hashes.end())
      additions.insert(additions.end(), it->second.begin(), it->second.end());
    served.content_security_policy = compose_policy(policy.content_security_policy, additions);
  }
  return served;
}

} // namespace achq
