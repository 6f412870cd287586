// A command's answer as the compact JSON text the page receives. A record's own text goes as it
// was written, with its key order and the short form of its floats; any other JSON value is
// written out here.
#pragma once

#include <string>

#include "base/json.h"

namespace nubrel {

class JsonReply {
 public:
  // Implicit: any JSON value is an answer. Text that is no valid UTF-8 is replaced, so every
  // reply is text the page can read.
  JsonReply(const Json& value);

  // Compact JSON text from a record's writer, passed on unchanged.
  static JsonReply written(std::string compact_text) { return JsonReply(std::move(compact_text)); }

  const std::string& text() const { return text_; }

 private:
  explicit JsonReply(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace nubrel
