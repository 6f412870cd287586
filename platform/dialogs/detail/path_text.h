// A chosen file's path as text: the path's bytes, with what is no UTF-8 replaced by U+FFFD.
#pragma once

#include <glib.h>

#include <string>

namespace nubrel::platform::dialogs::detail {

inline std::string path_text(const char* filename) {
  gchar* valid = g_utf8_make_valid(filename, -1);
  std::string text(valid);
  g_free(valid);
  return text;
}

}  // namespace nubrel::platform::dialogs::detail
