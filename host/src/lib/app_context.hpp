// The fixed application context: identity, the one window, the policy, the embedded page,
// the allow-list of bridge calls and the bridge script. Built once, read-only afterwards.
#pragma once

#include "assets.hpp"
#include "serving.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace achq {

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
};

struct WindowSettings {
  std::string label;
  std::string start_page;
  std::string title;
  int width = 0; // the content area, in logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool resizable = true;
  bool decorations = true;
  bool zoom_hotkeys = false;
};

// The bridge calls, beyond invoke, that a window's page may make.
struct AllowListEntry {
  std::string window;
  std::vector<std::string> calls;
};

struct AppContext {
  std::string product_name;
  SemanticVersion version;
  std::string version_text;
  std::string identifier;
  std::string description;
  std::string company;
  std::vector<WindowSettings> windows;
  std::string origin;           // "app://localhost"
  std::string data_folder_name; // under the user's data folder; the web view's profile
  ServingPolicy serving;
  const AssetTable *assets = nullptr;
  std::vector<AllowListEntry> allow_list;
  std::string bridge_channel;   // the script message handler's name
  std::string bridge_script;    // defines window.hostBridge at document start
  std::string default_icon_png; // empty when the icon could not be loaded
};

// Throws std::runtime_error when the context cannot be assembled (a version text that does not
// parse, an asset table without the start page).
AppContext build_app_context(const AssetTable &assets, const AssetTable &icons);

bool bridge_call_allowed(const AppContext &context, std::string_view window, std::string_view call);

SemanticVersion parse_version(std::string_view text); // throws std::runtime_error

} // namespace achq
