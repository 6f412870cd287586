#include "base/json.h"

#include <algorithm>
#include <set>

namespace nubrel {

namespace {

// The JSON value, built from the events, and the keys its top-level object gives twice.
class DocumentNotingRepeats : public nlohmann::detail::json_sax_dom_parser<Json> {
  using Document = nlohmann::detail::json_sax_dom_parser<Json>;

 public:
  DocumentNotingRepeats(Json& root, std::vector<std::string>& repeated)
      : Document(root, /*allow_exceptions=*/false), repeated_(repeated) {}

  bool start_object(std::size_t size) { return ++depth_, Document::start_object(size); }
  bool start_array(std::size_t size) { return ++depth_, Document::start_array(size); }
  bool end_object() { return --depth_, Document::end_object(); }
  bool end_array() { return --depth_, Document::end_array(); }
  bool key(string_t& name) {
    if (depth_ == 1 && !seen_.insert(name).second &&
        std::find(repeated_.begin(), repeated_.end(), name) == repeated_.end()) {
      repeated_.push_back(name);
    }
    return Document::key(name);
  }

 private:
  std::vector<std::string>& repeated_;
  std::set<std::string, std::less<>> seen_;
  int depth_ = 0;
};

}  // namespace

Result<ParsedJsonText> parse_json_text_noting_repeats(std::string_view text) {
  ParsedJsonText parsed;
  DocumentNotingRepeats document(parsed.value, parsed.repeated_keys);
  // The parser itself refuses a number that overflows a 64-bit float.
  if (!parse_json_events(text, document)) return error(errc::invalid_json);
  return parsed;
}

Result<Json> parse_json_text(std::string_view text) {
  NUBREL_TRY(auto parsed, parse_json_text_noting_repeats(text));
  return std::move(parsed.value);
}

}  // namespace nubrel
