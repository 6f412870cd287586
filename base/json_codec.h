// How each value type is read from a JSON value, written in the three forms (compact text,
// indented text, JSON value) and described (json_shape.h). Records (json_record.h) and enumerations plug in through
// `json_record_table(JsonTag<T>)` and `json_enum_texts(JsonTag<T>)`, found by argument lookup.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json.h"
#include "base/json_number.h"
#include "base/json_read_error.h"
#include "base/json_shape.h"
#include "base/json_writer.h"
#include "base/result.h"

namespace nubrel {

template <class T>
struct JsonTag {};

template <class T>
struct JsonCodec;

template <class T>
Result<T> from_json_value(const Json& value) {
  return JsonCodec<T>::read(value);
}

template <class T>
void append_json_text(std::string& out, const T& value, Layout layout) {
  JsonTextWriter writer(out, layout);
  JsonCodec<T>::write(writer, value);
}

template <class T>
std::string to_json_text(const T& value, Layout layout) {
  std::string out;
  out.reserve(128);
  append_json_text(out, value, layout);
  return out;
}

template <class T>
Json to_json_value(const T& value) {
  return JsonCodec<T>::value(value);
}

template <>
struct JsonCodec<bool> {
  static Result<bool> read(const Json& json) {
    if (!json.is_boolean()) return json_read::invalid_type(json, "a boolean");
    return json.get<bool>();
  }
  static void write(JsonTextWriter& writer, bool value) { writer.boolean(value); }
  static Json value(bool value) { return value; }
  static JsonShape shape() { return {JsonShape::Kind::boolean}; }
};

template <>
struct JsonCodec<std::string> {
  static Result<std::string> read(const Json& json) {
    if (!json.is_string()) return json_read::invalid_type(json, "a string");
    return json.get<std::string>();
  }
  static void write(JsonTextWriter& writer, const std::string& value) { writer.string(value); }
  static Json value(const std::string& value) { return value; }
  static JsonShape shape() { return {JsonShape::Kind::string}; }
};

namespace detail {

template <class Int>
constexpr std::string_view integer_type_name() {
  if constexpr (std::is_same_v<Int, std::uint8_t>) return "u8";
  if constexpr (std::is_same_v<Int, std::uint16_t>) return "u16";
  if constexpr (std::is_same_v<Int, std::uint32_t>) return "u32";
  if constexpr (std::is_same_v<Int, std::uint64_t>) return "u64";
  if constexpr (std::is_same_v<Int, std::int32_t>) return "i32";
  if constexpr (std::is_same_v<Int, std::int64_t>) return "i64";
}

}  // namespace detail

// Only integral JSON numbers: 3.0 is a type error, a number out of range an invalid value.
template <class Int>
  requires(std::is_integral_v<Int> && !std::is_same_v<Int, bool>)
struct JsonCodec<Int> {
  static constexpr std::string_view kName = detail::integer_type_name<Int>();

  static Result<Int> read(const Json& json) {
    if (json.type() == Json::value_t::number_unsigned) {
      auto number = json.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
        return json_read::invalid_value("integer `" + std::to_string(number) + "`", kName);
      }
      return static_cast<Int>(number);
    }
    if (json.type() == Json::value_t::number_integer) {
      auto number = json.get<std::int64_t>();
      if (number < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
          (number > 0 && static_cast<std::uint64_t>(number) > std::numeric_limits<Int>::max())) {
        return json_read::invalid_value("integer `" + std::to_string(number) + "`", kName);
      }
      return static_cast<Int>(number);
    }
    return json_read::invalid_type(json, kName);
  }
  static void write(JsonTextWriter& writer, Int value) {
    if constexpr (std::is_signed_v<Int>) {
      writer.integer(value);
    } else {
      writer.unsigned_integer(value);
    }
  }
  static Json value(Int value) { return value; }
  static JsonShape shape() { return {JsonShape::Kind::number}; }
};

// Any JSON number; integers convert to the nearest float.
template <class Float>
  requires std::is_floating_point_v<Float>
struct JsonCodec<Float> {
  static Result<Float> read(const Json& json) {
    switch (json.type()) {
      case Json::value_t::number_unsigned:
        return static_cast<Float>(json.get<std::uint64_t>());
      case Json::value_t::number_integer:
        return static_cast<Float>(json.get<std::int64_t>());
      case Json::value_t::number_float:
        if constexpr (std::is_same_v<Float, float>) {
          return narrow_to_f32(json.get<double>());
        } else {
          return json.get<double>();
        }
      default:
        return json_read::invalid_type(json, std::is_same_v<Float, float> ? "f32" : "f64");
    }
  }
  static void write(JsonTextWriter& writer, Float value) { writer.number(value); }
  static Json value(Float value) {
    if (!std::isfinite(value)) return nullptr;
    return static_cast<double>(value);
  }
  static JsonShape shape() { return {JsonShape::Kind::number}; }
};

// Null is absent.
template <class T>
struct JsonCodec<std::optional<T>> {
  static Result<std::optional<T>> read(const Json& json) {
    if (json.is_null()) return std::optional<T>();
    NUBREL_TRY(T value, JsonCodec<T>::read(json));
    return std::optional<T>(std::move(value));
  }
  static void write(JsonTextWriter& writer, const std::optional<T>& value) {
    if (value) {
      JsonCodec<T>::write(writer, *value);
    } else {
      writer.null();
    }
  }
  static Json value(const std::optional<T>& value) {
    return value ? JsonCodec<T>::value(*value) : Json(nullptr);
  }
  static JsonShape shape() { return {JsonShape::Kind::nullable, &json_shape<T>}; }
};

// The first element that fails fails the whole list.
template <class T>
struct JsonCodec<std::vector<T>> {
  static Result<std::vector<T>> read(const Json& json) {
    if (!json.is_array()) return json_read::invalid_type(json, "a sequence");
    std::vector<T> items;
    items.reserve(json.size());
    for (const auto& element : json) {
      NUBREL_TRY(T item, JsonCodec<T>::read(element));
      items.push_back(std::move(item));
    }
    return items;
  }
  static void write(JsonTextWriter& writer, const std::vector<T>& items) {
    writer.begin_array();
    for (const auto& item : items) JsonCodec<T>::write(writer, item);
    writer.end_array();
  }
  static Json value(const std::vector<T>& items) {
    Json array = Json::array();
    for (const auto& item : items) array.push_back(JsonCodec<T>::value(item));
    return array;
  }
  static JsonShape shape() { return {JsonShape::Kind::list, &json_shape<T>}; }
};

// Text keys taken as they are; the first entry that fails fails the whole map.
template <class T>
struct JsonCodec<std::map<std::string, T>> {
  static Result<std::map<std::string, T>> read(const Json& json) {
    if (!json.is_object()) return json_read::invalid_type(json, "a map");
    std::map<std::string, T> entries;
    for (const auto& [key, element] : json.items()) {
      NUBREL_TRY(T item, JsonCodec<T>::read(element));
      entries.emplace(key, std::move(item));
    }
    return entries;
  }
  static void write(JsonTextWriter& writer, const std::map<std::string, T>& entries) {
    writer.begin_object();
    for (const auto& [key, item] : entries) {
      writer.key(key);
      JsonCodec<T>::write(writer, item);
    }
    writer.end_object();
  }
  static Json value(const std::map<std::string, T>& entries) {
    Json object = Json::object();
    for (const auto& [key, item] : entries) object[key] = JsonCodec<T>::value(item);
    return object;
  }
  static JsonShape shape() { return {JsonShape::Kind::map, &json_shape<T>}; }
};

template <class E>
concept JsonEnum = requires {
  { json_enum_texts(JsonTag<E>{}) } -> std::convertible_to<std::span<const std::string_view>>;
};

// An enumeration travels as its text ("DUCK"); also read from an object with that one key and
// a null value. Codes are the indexes of the texts.
template <JsonEnum E>
struct JsonCodec<E> {
  static Result<E> read(const Json& json) {
    std::span<const std::string_view> texts = json_enum_texts(JsonTag<E>{});
    if (json.is_object()) {
      if (json.size() != 1) return json_read::invalid_value("map", "map with a single key");
      auto member = json.items().begin();
      NUBREL_TRY(E code, by_text(member.key(), texts));
      if (!member.value().is_null()) return json_read::invalid_type(member.value(), "unit");
      return code;
    }
    if (!json.is_string()) return json_read::invalid_type(json, "string or map");
    return by_text(json.get_ref<const std::string&>(), texts);
  }
  static void write(JsonTextWriter& writer, E code) { writer.string(text_of(code)); }
  static Json value(E code) { return std::string(text_of(code)); }
  static JsonShape shape() { return {.kind = JsonShape::Kind::one_of, .texts = json_enum_texts(JsonTag<E>{})}; }

  static std::string_view text_of(E code) {
    return json_enum_texts(JsonTag<E>{})[static_cast<std::size_t>(code)];
  }

 private:
  static Result<E> by_text(std::string_view text, std::span<const std::string_view> texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == text) return static_cast<E>(i);
    }
    return json_read::unknown_variant(text, texts);
  }
};

}  // namespace nubrel
