// What a value looks like as JSON, for telling another language what a reader takes. Each codec
// (json_codec.h) describes its own type in a `shape()`; a type whose codec says nothing, or that
// has no codec (a raw Json value), is any value.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace nubrel {

struct JsonShapeField;

struct JsonShape {
  enum class Kind { any, boolean, number, string, one_of, list, map, nullable, record };

  Kind kind = Kind::any;
  // list, map (the values under its text keys) and nullable: what each element looks like.
  JsonShape (*element)() = nullptr;
  // one_of: every text an enumeration travels as.
  std::span<const std::string_view> texts;
  // record: its name and fields in declaration order; one record has one `fields`.
  std::string_view name;
  std::vector<JsonShapeField> (*fields)() = nullptr;
};

struct JsonShapeField {
  std::string_view key;
  bool required = false;
  JsonShape shape;
};

template <class T>
struct JsonCodec;

template <class T>
JsonShape json_shape() {
  if constexpr (requires { JsonCodec<T>::shape(); }) {
    return JsonCodec<T>::shape();
  } else {
    return {};
  }
}

}  // namespace nubrel
