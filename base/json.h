// The JSON value (objects keep their keys sorted; a repeated key keeps its last value) and the
// text parser every stored file, command argument, service answer and events frame goes through.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace nubrel {

using Json = nlohmann::json;

// Deeper texts are refused while parsing: a value that deep could not even be copied or
// destroyed without running out of stack, and no record of ours nests past a handful of levels.
inline constexpr int kMaxJsonNesting = 128;

// One JSON text, read to its full length, only white space after it. Fails with
// "invalid_json", also for a number too large for a 64-bit float (the value could only hold it
// as infinity), a NUL byte anywhere, and arrays and objects nested deeper than kMaxJsonNesting.
Result<Json> parse_json_text(std::string_view text);

struct ParsedJsonText {
  Json value;
  // Keys that the top-level object gives more than once, each once, in the order of their
  // second appearance; the value keeps only their last member.
  std::vector<std::string> repeated_keys;
};

// The same, for readers whose format refuses a repeated key.
Result<ParsedJsonText> parse_json_text_noting_repeats(std::string_view text);

namespace detail {

// Hands the parser's events on to `inner` and stops the text once containers nest too deeply,
// before the deeper one exists.
template <class Sax>
class NestingLimit {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit NestingLimit(Sax& inner) : inner_(inner) {}

  bool null() { return inner_.null(); }
  bool boolean(bool value) { return inner_.boolean(value); }
  bool number_integer(number_integer_t value) { return inner_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) { return inner_.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& text) { return inner_.number_float(value, text); }
  bool string(string_t& value) { return inner_.string(value); }
  bool binary(binary_t& value) { return inner_.binary(value); }
  bool key(string_t& name) { return inner_.key(name); }
  bool start_object(std::size_t size) { return ++depth_ <= kMaxJsonNesting && inner_.start_object(size); }
  bool start_array(std::size_t size) { return ++depth_ <= kMaxJsonNesting && inner_.start_array(size); }
  bool end_object() { return --depth_, inner_.end_object(); }
  bool end_array() { return --depth_, inner_.end_array(); }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& failure) {
    return inner_.parse_error(position, token, failure);
  }

 private:
  Sax& inner_;
  int depth_ = 0;
};

}  // namespace detail

// The parser itself, for a reader that builds its own document from the events (nlohmann's SAX
// interface): the rules of parse_json_text. False when the text breaks them or `sax` stops.
template <class Sax>
bool parse_json_events(std::string_view text, Sax& sax) {
  // The parser takes a NUL for the end of its input and would ignore whatever follows it; inside
  // a string a raw NUL is invalid anyway.
  if (text.find('\0') != std::string_view::npos) return false;
  detail::NestingLimit<Sax> limited(sax);
  return Json::sax_parse(text.begin(), text.end(), &limited, Json::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/false);
}

}  // namespace nubrel
