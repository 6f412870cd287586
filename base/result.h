// Errors are values: an operation returns its value or one snake_case `ErrorCode`, chosen where
// the failure is understood and passed up unchanged to the page.
#pragma once

#include <cassert>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/error_codes.h"

namespace nubrel {

class ErrorCode {
 public:
  explicit ErrorCode(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  friend bool operator==(const ErrorCode&, const ErrorCode&) = default;
  friend bool operator==(const ErrorCode& code, std::string_view text) { return code.text_ == text; }

 private:
  std::string text_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(ErrorCode error) : state_(std::in_place_index<1>, std::move(error)) {}
  // A value that converts, and another Result whose value converts: a JSON value becomes a reply.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, T> && std::is_convertible_v<U, T> &&
             !std::is_convertible_v<U, ErrorCode>)
  Result(U&& value) : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}
  template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<const U&, T>)
  Result(const Result<U>& other)
      : state_(other.ok() ? std::variant<T, ErrorCode>(std::in_place_index<0>, T(other.value()))
                          : std::variant<T, ErrorCode>(std::in_place_index<1>, other.error())) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(state_); }
  const T& value() const& { assert(ok()); return std::get<0>(state_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }

  const ErrorCode& error() const { assert(!ok()); return std::get<1>(state_); }

  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, ErrorCode> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(ErrorCode error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const ErrorCode& error() const { assert(failed_); return error_; }

 private:
  ErrorCode error_{std::string()};
  bool failed_ = false;
};

using Status = Result<void>;

inline ErrorCode error(std::string_view code) { return ErrorCode(std::string(code)); }

}  // namespace nubrel

#define NUBREL_CONCAT_INNER(a, b) a##b
#define NUBREL_CONCAT(a, b) NUBREL_CONCAT_INNER(a, b)

// Passes a failure up unchanged: NUBREL_TRY(auto x, load()); or NUBREL_TRY_STATUS(save());
#define NUBREL_TRY(decl, expr) NUBREL_TRY_IMPL(NUBREL_CONCAT(nubrel_try_, __LINE__), decl, expr)
#define NUBREL_TRY_IMPL(tmp, decl, expr) \
  auto tmp = (expr);                     \
  if (!tmp.ok()) return tmp.error();     \
  decl = std::move(tmp).value()
#define NUBREL_TRY_STATUS(expr)                                            \
  do {                                                                     \
    if (auto nubrel_status = (expr); !nubrel_status.ok())                  \
      return nubrel_status.error();                                        \
  } while (false)

// The same inside a coroutine.
#define NUBREL_CO_TRY(decl, expr) NUBREL_CO_TRY_IMPL(NUBREL_CONCAT(nubrel_try_, __LINE__), decl, expr)
#define NUBREL_CO_TRY_IMPL(tmp, decl, expr) \
  auto tmp = (expr);                        \
  if (!tmp.ok()) co_return tmp.error();     \
  decl = std::move(tmp).value()
#define NUBREL_CO_TRY_STATUS(expr)                                         \
  do {                                                                     \
    if (auto nubrel_status = (expr); !nubrel_status.ok())                  \
      co_return nubrel_status.error();                                     \
  } while (false)
