// Asset tables generated at build time from a folder of files.
#pragma once

#include "assets.hpp"

namespace achq {

const AssetTable &embedded_page();  // every file under the page folder
const AssetTable &embedded_icons(); // the window icon

} // namespace achq
