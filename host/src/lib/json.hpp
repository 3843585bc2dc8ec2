// A small JSON value with a reader and a writer: enough for the bridge's messages and replies.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace achq::json {

class Value;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value, std::less<>>;

class Value {
public:
  Value() = default; // null
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(double d) : data_(d) {}
  Value(int i) : data_(static_cast<double>(i)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(const char *s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  bool is_null() const { return std::holds_alternative<std::monostate>(data_); }
  bool is_bool() const { return std::holds_alternative<bool>(data_); }
  bool is_number() const { return std::holds_alternative<double>(data_); }
  bool is_string() const { return std::holds_alternative<std::string>(data_); }
  bool is_array() const { return std::holds_alternative<Array>(data_); }
  bool is_object() const { return std::holds_alternative<Object>(data_); }

  bool as_bool() const { return std::get<bool>(data_); }
  double as_number() const { return std::get<double>(data_); }
  const std::string &as_string() const { return std::get<std::string>(data_); }
  std::string &as_string() { return std::get<std::string>(data_); }
  const Array &as_array() const { return std::get<Array>(data_); }
  const Object &as_object() const { return std::get<Object>(data_); }

  // The member of an object, or nullptr when this is no object or has no such key.
  const Value *find(std::string_view key) const;
  // "null", "boolean", "number", "string", "array" or "object".
  const char *type_name() const;

  friend bool operator==(const Value &, const Value &) = default;

private:
  std::variant<std::monostate, bool, double, std::string, Array, Object> data_;
};

struct ParseError {
  std::string message;
};

// Reads one JSON text (RFC 8259). Escaped lone surrogates and raw invalid UTF-8 are refused:
// a text must reach the file exactly as the page sent it, or not at all.
std::variant<Value, ParseError> parse(std::string_view text);

// Writes compact JSON; strings are written as UTF-8 with only the required escapes.
std::string write(const Value &value);
void write_string(std::string &out, std::string_view text);

} // namespace achq::json
