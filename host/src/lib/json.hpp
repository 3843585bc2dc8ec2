// The bridge's JSON: nlohmann's value, read under the bridge's rules and written compactly.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <variant>

namespace achq::json {

using Value = nlohmann::json;
using Array = Value::array_t;
using Object = Value::object_t;

// The member of an object, or nullptr when `value` is no object or has no such key.
const Value *find(const Value &value, std::string_view key);

struct ParseError {
  std::string message;
};

// Reads one JSON text (RFC 8259), nothing after it. Escaped lone surrogates and raw invalid
// UTF-8 are refused, so a text reaches the file exactly as the page sent it or not at all; a
// repeated key keeps its last value; nesting deeper than the bridge ever sends is refused.
std::variant<Value, ParseError> parse(std::string_view text);

// Compact JSON, strings as UTF-8 with only the required escapes.
std::string write(const Value &value);

} // namespace achq::json
