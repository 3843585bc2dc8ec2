// Helpers shared by the engine tests: reading fixtures and building records.
#pragma once

#include "ach/analysis.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace ach::test {

inline std::u16string readSample(const std::string &name) {
  std::ifstream in(std::string(ACH_SAMPLES_DIR) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return u16(ss.str());
}

// The sample's lines without their CR LF.
inline std::vector<std::u16string> sampleLines(const std::string &name) {
  std::u16string t = readSample(name);
  std::vector<std::u16string> out;
  for (auto l : splitRecords(t).lines)
    out.emplace_back(l);
  return out;
}

inline std::u16string joinWith(const std::vector<std::u16string> &lines, std::u16string_view sep) {
  std::u16string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i)
      out += sep;
    out += lines[i];
  }
  return out;
}

inline std::u16string joinCrlf(const std::vector<std::u16string> &lines) {
  std::u16string out;
  for (const auto &l : lines)
    out += l + u"\r\n";
  return out;
}

// Replaces columns start..end (1-based) of a line with value, padded or cut to the width.
inline void setCols(std::u16string &line, int start, int end, std::u16string_view value) {
  std::u16string v(value.substr(0, static_cast<size_t>(end - start + 1)));
  v.resize(static_cast<size_t>(end - start + 1), u' ');
  line.replace(static_cast<size_t>(start - 1), v.size(), v);
}

inline std::string s8(std::u16string_view s) {
  return utf8(s);
}

inline std::vector<std::string> s8All(const std::vector<std::u16string> &v) {
  std::vector<std::string> out;
  for (const auto &s : v)
    out.push_back(s8(s));
  return out;
}

} // namespace ach::test
