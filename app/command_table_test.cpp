#include "app/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace nubrel::app {
namespace {

// One `invoke("name", { key, key: value })` of the page's sources.
struct PageCall {
  std::string where;
  std::string name;
  std::optional<std::vector<std::string>> keys;  // none when the arguments are no object literal
};

class SourceReader {
 public:
  explicit SourceReader(const std::string& text) : text_(text) {}

  size_t size() const { return text_.size(); }
  char at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  size_t skip_space(size_t i) const {
    while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i]))) ++i;
    return i;
  }

  // Past the string, template or bracketed group that starts at `i`.
  size_t skip_group(size_t i) const {
    const char open = text_[i];
    if (open == '"' || open == '\'') {
      for (++i; i < text_.size() && text_[i] != open; ++i) {
        if (text_[i] == '\\') ++i;
      }
      return i + 1;
    }
    if (open == '`') {
      for (++i; i < text_.size() && text_[i] != '`'; ++i) {
        if (text_[i] == '\\') ++i;
        if (text_[i] == '$' && at(i + 1) == '{') i = skip_group(i + 1) - 1;
      }
      return i + 1;
    }
    const char close = open == '(' ? ')' : open == '[' ? ']' : open == '<' ? '>' : '}';
    for (++i; i < text_.size() && text_[i] != close;) {
      const char c = text_[i];
      if (c == '"' || c == '\'' || c == '`' || c == '(' || c == '[' || c == '{' || (open == '<' && c == '<')) {
        i = skip_group(i);
      } else {
        ++i;
      }
    }
    return i + 1;
  }

  // The top-level keys of the object literal at `i`; none for a spread, which hides its keys.
  std::optional<std::vector<std::string>> object_keys(size_t i) const {
    const size_t end = skip_group(i) - 1;
    std::vector<std::string> keys;
    size_t part = i + 1;
    for (size_t j = part; j <= end;) {
      const char c = text_[j];
      if (c == ',' || j == end) {
        std::string entry = trimmed(part, j);
        if (entry.starts_with("...")) return std::nullopt;
        if (!entry.empty()) {
          auto colon = top_level_colon(entry);
          std::string key = trimmed_text(entry.substr(0, colon));
          if (key.size() >= 2 && (key.front() == '"' || key.front() == '\'')) key = key.substr(1, key.size() - 2);
          keys.push_back(key);
        }
        part = j + 1;
        ++j;
      } else if (c == '"' || c == '\'' || c == '`' || c == '(' || c == '[' || c == '{') {
        j = skip_group(j);
      } else {
        ++j;
      }
    }
    return keys;
  }

 private:
  static size_t top_level_colon(const std::string& entry) {
    SourceReader reader(entry);
    for (size_t i = 0; i < entry.size();) {
      const char c = entry[i];
      if (c == ':') return i;
      if (c == '"' || c == '\'' || c == '`' || c == '(' || c == '[' || c == '{') {
        i = reader.skip_group(i);
      } else {
        ++i;
      }
    }
    return entry.size();
  }
  static std::string trimmed_text(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  }
  std::string trimmed(size_t from, size_t to) const { return trimmed_text(text_.substr(from, to - from)); }

  const std::string& text_;
};

bool is_identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

void collect_calls(const std::filesystem::path& file, const std::string& text, std::vector<PageCall>& calls) {
  const SourceReader reader(text);
  for (size_t at = text.find("invoke"); at != std::string::npos; at = text.find("invoke", at + 1)) {
    if (at > 0 && is_identifier_char(text[at - 1])) continue;
    size_t i = at + 6;
    if (text.compare(i, 6, "Native") == 0) i += 6;
    if (is_identifier_char(reader.at(i))) continue;
    if (reader.at(i) == '<') i = reader.skip_group(i);
    if (reader.at(i) != '(') continue;
    i = reader.skip_space(i + 1);
    if (reader.at(i) != '"') continue;  // a name that is not a literal: the bridge's own plumbing
    const size_t name_end = reader.skip_group(i);
    PageCall call;
    call.where = file.filename().string() + ":" + std::to_string(std::count(text.begin(), text.begin() + at, '\n') + 1);
    call.name = text.substr(i + 1, name_end - i - 2);
    i = reader.skip_space(name_end);
    if (reader.at(i) == ',') {
      i = reader.skip_space(i + 1);
      if (reader.at(i) == '{') {
        call.keys = reader.object_keys(i);
      } else if (reader.at(i) != ')') {
        call.keys = std::nullopt;
      } else {
        call.keys.emplace();
      }
    } else {
      call.keys.emplace();
    }
    calls.push_back(std::move(call));
  }
}

std::vector<PageCall> page_calls() {
  std::vector<PageCall> calls;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(NUBREL_PAGE_SOURCES)) {
    const auto& path = entry.path();
    const std::string name = path.filename().string();
    if (!entry.is_regular_file() || (path.extension() != ".ts" && path.extension() != ".tsx")) continue;
    if (name.find(".test.") != std::string::npos || path.parent_path().filename() == "testing") continue;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    collect_calls(path, text.str(), calls);
  }
  return calls;
}

TEST(CommandTable, EveryCommandThePageInvokesIsInTheTableWithTheArgumentsItSends) {
  std::set<std::string> names;
  for (const auto& call : page_calls()) {
    names.insert(call.name);
    const CommandEntry* entry = find_command(call.name);
    if (call.name.starts_with("plugin:")) continue;
    ASSERT_NE(entry, nullptr) << call.where << ": " << call.name;
    ASSERT_TRUE(call.keys.has_value()) << call.where << ": the arguments of " << call.name
                                       << " are no object literal, so their names cannot be checked";
    std::map<std::string_view, bool> known;
    for (const auto& key : entry->args.keys()) known[key.name] = key.required;
    for (const auto& key : *call.keys) {
      EXPECT_TRUE(known.contains(key)) << call.where << ": " << call.name << " reads no `" << key << "`";
    }
    for (const auto& [key, required] : known) {
      if (!required) continue;
      EXPECT_NE(std::find(call.keys->begin(), call.keys->end(), key), call.keys->end())
          << call.where << ": " << call.name << " needs `" << key << "`";
    }
  }
  // The page's own command names, so a reader that finds nothing cannot pass.
  for (std::string_view expected : {"api", "ptt", "save_preferences", "radio_save_playlist", "overlay_position"}) {
    EXPECT_TRUE(names.contains(std::string(expected))) << expected;
  }
  EXPECT_GE(names.size(), 40u);
}

}  // namespace
}  // namespace nubrel::app
