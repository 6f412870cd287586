#include "base/json_writer.h"

#include <cmath>

#include "base/json_number.h"

namespace nubrel {

void append_json_string(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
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
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void JsonTextWriter::new_line() {
  out_ += '\n';
  out_.append(container_has_members_.size() * 2, ' ');
}

void JsonTextWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (container_has_members_.empty()) return;
  if (container_has_members_.back()) out_ += ',';
  container_has_members_.back() = true;
  if (layout_ == Layout::indented) new_line();
}

void JsonTextWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  container_has_members_.push_back(false);
}

void JsonTextWriter::close(char bracket) {
  bool had_members = container_has_members_.back();
  container_has_members_.pop_back();
  if (had_members && layout_ == Layout::indented) new_line();
  out_ += bracket;
}

void JsonTextWriter::begin_object() { open('{'); }
void JsonTextWriter::end_object() { close('}'); }
void JsonTextWriter::begin_array() { open('['); }
void JsonTextWriter::end_array() { close(']'); }

void JsonTextWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += layout_ == Layout::indented ? ": " : ":";
  after_key_ = true;
}

void JsonTextWriter::null() {
  before_value();
  out_ += "null";
}

void JsonTextWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonTextWriter::integer(std::int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonTextWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonTextWriter::number(float value) {
  if (!std::isfinite(value)) return null();
  before_value();
  out_ += format_f32(value);
}

void JsonTextWriter::number(double value) {
  if (!std::isfinite(value)) return null();
  before_value();
  out_ += format_f64(value);
}

void JsonTextWriter::string(std::string_view value) {
  before_value();
  append_json_string(out_, value);
}

}  // namespace nubrel
