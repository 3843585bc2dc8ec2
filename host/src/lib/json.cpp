#include "json.hpp"

#include <stdexcept>

namespace achq::json {

const Value *find(const Value &value, std::string_view key) {
  if (!value.is_object())
    return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

namespace {

// Deep enough for any message the bridge sends; a hostile text is stopped long before memory is.
constexpr int kMaxDepth = 512;

struct TooDeep : std::runtime_error {
  TooDeep() : std::runtime_error("nesting too deep") {}
};

// nlohmann's messages begin with "[json.exception.parse_error.101] "; the page needs no code.
std::string without_code(const char *what) {
  std::string_view text(what);
  if (!text.empty() && text.front() == '[')
    if (const auto end = text.find("] "); end != std::string_view::npos)
      text.remove_prefix(end + 2);
  return std::string(text);
}

} // namespace

std::variant<Value, ParseError> parse(std::string_view text) {
  int depth = 0;
  auto guard = [&depth](int, Value::parse_event_t event, Value &) {
    if (event == Value::parse_event_t::object_start || event == Value::parse_event_t::array_start) {
      if (++depth > kMaxDepth)
        throw TooDeep();
    } else if (event == Value::parse_event_t::object_end ||
               event == Value::parse_event_t::array_end) {
      --depth;
    }
    return true;
  };
  try {
    return Value::parse(text.begin(), text.end(), guard, /*allow_exceptions=*/true,
                        /*ignore_comments=*/false);
  } catch (const TooDeep &e) {
    return ParseError{e.what()};
  } catch (const Value::exception &e) {
    return ParseError{without_code(e.what())};
  }
}

std::string write(const Value &value) {
  // Every string the host holds is valid UTF-8 (files are decoded before they get here); should
  // one not be, U+FFFD stands in rather than the reply failing.
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

} // namespace achq::json
