// The outcome of a host operation: a value, or the one message the page will receive.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace achq {

struct Failure {
  std::string message;
};

template <class T> using Result = std::variant<T, Failure>;

// For operations whose success carries nothing.
using Done = std::monostate;

template <class T> bool failed(const Result<T> &r) {
  return std::holds_alternative<Failure>(r);
}
template <class T> const std::string &failure_message(const Result<T> &r) {
  return std::get<Failure>(r).message;
}

} // namespace achq
