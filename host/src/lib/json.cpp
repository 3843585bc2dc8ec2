#include "json.hpp"

#include "utf8.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace achq::json {

const Value *Value::find(std::string_view key) const {
  if (!is_object())
    return nullptr;
  const auto &object = as_object();
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

const char *Value::type_name() const {
  switch (data_.index()) {
  case 0:
    return "null";
  case 1:
    return "boolean";
  case 2:
    return "number";
  case 3:
    return "string";
  case 4:
    return "array";
  default:
    return "object";
  }
}

namespace {

// Deep enough for any message the bridge sends; stops a hostile text from exhausting the stack.
constexpr int kMaxDepth = 512;

class Reader {
public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::variant<Value, ParseError> run() {
    skip_space();
    Value value;
    if (!read_value(value, 0))
      return ParseError{error_};
    skip_space();
    if (pos_ != text_.size())
      return ParseError{"trailing characters at offset " + std::to_string(pos_)};
    return value;
  }

private:
  bool fail(std::string message) {
    error_ = std::move(message) + " at offset " + std::to_string(pos_);
    return false;
  }

  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word)
      return fail("expected a value");
    pos_ += word.size();
    return true;
  }

  bool read_value(Value &out, int depth) {
    if (depth > kMaxDepth)
      return fail("nesting too deep");
    if (pos_ >= text_.size())
      return fail("unexpected end of text");
    switch (text_[pos_]) {
    case 'n':
      out = Value();
      return literal("null");
    case 't':
      out = Value(true);
      return literal("true");
    case 'f':
      out = Value(false);
      return literal("false");
    case '"': {
      std::string s;
      if (!read_string(s))
        return false;
      out = Value(std::move(s));
      return true;
    }
    case '[':
      return read_array(out, depth);
    case '{':
      return read_object(out, depth);
    default:
      return read_number(out);
    }
  }

  bool read_array(Value &out, int depth) {
    ++pos_;
    Array items;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      out = Value(std::move(items));
      return true;
    }
    for (;;) {
      skip_space();
      Value item;
      if (!read_value(item, depth + 1))
        return false;
      items.push_back(std::move(item));
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        out = Value(std::move(items));
        return true;
      }
      return fail("expected ',' or ']'");
    }
  }

  bool read_object(Value &out, int depth) {
    ++pos_;
    Object members;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      out = Value(std::move(members));
      return true;
    }
    for (;;) {
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != '"')
        return fail("expected a key");
      std::string key;
      if (!read_string(key))
        return false;
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != ':')
        return fail("expected ':'");
      ++pos_;
      skip_space();
      Value item;
      if (!read_value(item, depth + 1))
        return false;
      // A repeated key keeps its last value, as JSON.parse does.
      members.insert_or_assign(std::move(key), std::move(item));
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        out = Value(std::move(members));
        return true;
      }
      return fail("expected ',' or '}'");
    }
  }

  bool read_hex4(unsigned &out) {
    if (text_.size() - pos_ < 4)
      return fail("unexpected end of hex escape");
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      out <<= 4;
      if (c >= '0' && c <= '9')
        out |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        out |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        out |= static_cast<unsigned>(c - 'A' + 10);
      else
        return fail("invalid hex escape");
    }
    return true;
  }

  bool read_string(std::string &out) {
    ++pos_; // opening quote
    for (;;) {
      // Copy the run of ordinary bytes at once.
      const std::size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\\' &&
             static_cast<unsigned char>(text_[pos_]) >= 0x20)
        ++pos_;
      const auto run = text_.substr(start, pos_ - start);
      if (!utf8::is_valid(run)) {
        pos_ = start;
        return fail("invalid UTF-8 in string");
      }
      out.append(run);
      if (pos_ >= text_.size())
        return fail("unterminated string");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c != '\\')
        return fail("control character in string");
      ++pos_;
      if (pos_ >= text_.size())
        return fail("unterminated string");
      const char e = text_[pos_++];
      switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        unsigned unit = 0;
        if (!read_hex4(unit))
          return false;
        char32_t cp = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
          return fail("lone trailing surrogate in hex escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          unsigned low = 0;
          if (text_.substr(pos_, 2) != "\\u")
            return fail("lone leading surrogate in hex escape");
          pos_ += 2;
          if (!read_hex4(low))
            return false;
          if (low < 0xDC00 || low > 0xDFFF)
            return fail("lone leading surrogate in hex escape");
          cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8::append(out, cp);
        break;
      }
      default:
        return fail("invalid escape");
      }
    }
  }

  bool read_number(Value &out) {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-')
      ++pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
        ++pos_;
      return pos_ - from;
    };
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (digits() == 0) {
      pos_ = start;
      return fail("expected a value");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (digits() == 0)
        return fail("invalid number");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
        ++pos_;
      if (digits() == 0)
        return fail("invalid number");
    }
    const std::string number(text_.substr(start, pos_ - start));
    out = Value(std::strtod(number.c_str(), nullptr));
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

void write_number(std::string &out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  out.append(buffer, result.ptr);
}

void write_to(std::string &out, const Value &value) {
  if (value.is_null()) {
    out += "null";
  } else if (value.is_bool()) {
    out += value.as_bool() ? "true" : "false";
  } else if (value.is_number()) {
    write_number(out, value.as_number());
  } else if (value.is_string()) {
    write_string(out, value.as_string());
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const auto &item : value.as_array()) {
      if (!first)
        out += ',';
      first = false;
      write_to(out, item);
    }
    out += ']';
  } else {
    out += '{';
    bool first = true;
    for (const auto &[key, item] : value.as_object()) {
      if (!first)
        out += ',';
      first = false;
      write_string(out, key);
      out += ':';
      write_to(out, item);
    }
    out += '}';
  }
}

} // namespace

std::variant<Value, ParseError> parse(std::string_view text) {
  return Reader(text).run();
}

void write_string(std::string &out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\')
      continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default: {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    }
    }
  }
  out.append(text.substr(run));
  out += '"';
}

std::string write(const Value &value) {
  std::string out;
  write_to(out, value);
  return out;
}

} // namespace achq::json
