// Streams JSON text in the two layouts records travel in: compact (commands and events) and
// indented (files: two spaces per level, one member per line, no line break after the end).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nubrel {

enum class Layout { compact, indented };

class JsonTextWriter {
 public:
  JsonTextWriter(std::string& out, Layout layout) : out_(out), layout_(layout) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void number(float value);   // not finite: null
  void number(double value);  // not finite: null
  void string(std::string_view value);

 private:
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void new_line();

  std::string& out_;
  Layout layout_;
  std::vector<bool> container_has_members_;
  bool after_key_ = false;
};

void append_json_string(std::string& out, std::string_view value);

}  // namespace nubrel
