// ach_tools_golden: the native file tools answering requests on standard input, one per line,
// so the page's tests can check that the WebAssembly build gives the same results. Texts travel
// as hex of their UTF-16 units (any text, lone surrogates included); answers are JSON lines with
// every unit outside printable ASCII escaped.
//   fold TEXT | autofix TEXT | parsecsv TEXT
//   csvtoach ROWS MAP CONFIG NOW | prenote ROWS CONFIG NOW
// ROWS: rows joined by ";", each "n:" then its n cells joined by ","; MAP: seven integers joined
// by ","; CONFIG: the eleven texts of GeneratorConfig in declaration order then 0 or 1 for
// balancedOffset, joined by ","; NOW: year,month,day,hour,minute.
#include "ach/autofix.hpp"
#include "ach/fold.hpp"
#include "ach/generator.hpp"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::u16string unhex(const std::string &h) {
  std::u16string out;
  for (size_t i = 0; i + 4 <= h.size(); i += 4)
    out += static_cast<char16_t>(std::stoul(h.substr(i, 4), nullptr, 16));
  return out;
}

std::string json(std::u16string_view s) {
  std::string out = "\"";
  char buf[8];
  for (char16_t c : s) {
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  out += '"';
  return out;
}

std::string json(const std::vector<std::u16string> &v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i)
      out += ',';
    out += json(v[i]);
  }
  out += ']';
  return out;
}

std::vector<std::vector<std::u16string>> rowsOf(const std::string &s) {
  std::vector<std::vector<std::u16string>> rows;
  if (s.empty())
    return rows;
  for (const std::string &r : split(s, ';')) {
    size_t colon = r.find(':');
    size_t n = std::stoul(r.substr(0, colon));
    std::vector<std::u16string> row;
    if (n > 0)
      for (const std::string &c : split(r.substr(colon + 1), ','))
        row.push_back(unhex(c));
    rows.push_back(row);
  }
  return rows;
}

ach::GeneratorConfig configOf(const std::string &s) {
  std::vector<std::string> f = split(s, ',');
  ach::GeneratorConfig c;
  std::u16string *texts[] = {&c.destRouting,   &c.destName,      &c.originId,     &c.originName,
                             &c.companyName,   &c.companyId,     &c.secCode,      &c.entryDesc,
                             &c.effectiveDate, &c.offsetRouting, &c.offsetAccount};
  for (size_t i = 0; i < 11; ++i)
    *texts[i] = unhex(f[i]);
  c.balancedOffset = f[11] == "1";
  return c;
}

ach::LocalDateTime nowOf(const std::string &s) {
  std::vector<std::string> f = split(s, ',');
  return {std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])};
}

std::string generated(const ach::GeneratorResult &r) {
  std::ostringstream o;
  o << "{\"text\":" << json(r.text) << ",\"errors\":" << json(r.errors)
    << ",\"entryCount\":" << r.entryCount << ",\"totalCreditCents\":" << r.totalCreditCents
    << ",\"totalDebitCents\":" << r.totalDebitCents;
  if (r.errors.empty())
    o << ",\"summaryLabel\":" << json(r.summaryLabel);
  o << "}";
  return o.str();
}

} // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> a = split(line, '\t');
    const std::string &op = a[0];
    if (op == "fold") {
      std::cout << json(ach::toAsciiSafe(unhex(a[1])));
    } else if (op == "autofix") {
      ach::AutoFixResult r = ach::autoFixAch(unhex(a[1]));
      std::cout << "{\"text\":" << json(r.text) << ",\"fixes\":" << json(r.fixes)
                << ",\"changed\":" << (r.changed ? "true" : "false");
      if (!r.errors.empty())
        std::cout << ",\"errors\":" << json(r.errors);
      std::cout << "}";
    } else if (op == "parsecsv") {
      ach::CsvTable t = ach::parseCsv(unhex(a[1]));
      std::cout << "{\"headers\":" << json(t.headers) << ",\"rows\":[";
      for (size_t i = 0; i < t.rows.size(); ++i)
        std::cout << (i ? "," : "") << json(t.rows[i]);
      std::cout << "]}";
    } else if (op == "csvtoach") {
      std::vector<std::string> m = split(a[2], ',');
      ach::CsvColumnMap map{std::stoi(m[0]), std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]),
                            std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
      std::cout << generated(ach::csvToAch(rowsOf(a[1]), map, configOf(a[3]), nowOf(a[4])));
    } else if (op == "prenote") {
      std::cout << generated(ach::buildPrenoteBatch(rowsOf(a[1]), configOf(a[2]), nowOf(a[3])));
    } else {
      std::cout << "null";
    }
    std::cout << "\n";
  }
  return 0;
}
