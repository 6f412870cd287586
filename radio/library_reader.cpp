// The library file's reader. The JSON value keeps one member per key, so a field given twice
// would silently keep its last value; the document is therefore built from the parser's events,
// which see every key and refuse a record field met a second time in one object.
#include <string>
#include <vector>

#include "radio/records.h"

namespace nubrel::radio {

namespace {

// Which record, if any, a JSON container stands for in the document.
enum class Place { library, media_list, media, playlist_list, playlist, other };

bool is_known_field(Place place, std::string_view key) {
  switch (place) {
    case Place::library:
      return json_record_table(JsonTag<RadioLibrary>{}).has_field(key);
    case Place::media:
      return json_record_table(JsonTag<RadioMedia>{}).has_field(key);
    case Place::playlist:
      return json_record_table(JsonTag<RadioPlaylist>{}).has_field(key);
    default:
      return false;
  }
}

class DocumentBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(number_integer_t value) { return add(value); }
  bool number_unsigned(number_unsigned_t value) { return add(value); }
  bool number_float(number_float_t value, const string_t&) { return add(value); }
  bool string(string_t& value) { return add(std::move(value)); }
  bool binary(binary_t&) { return false; }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& name) {
    Container& top = open_.back();
    if (is_known_field(top.place, name)) {
      for (const auto& seen : top.fields_seen) {
        if (seen == name) return false;
      }
      top.fields_seen.push_back(name);
    }
    top.key = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  Json take() { return std::move(document_); }

 private:
  struct Container {
    Json* value;
    Place place;
    std::string key;
    std::vector<std::string> fields_seen;
  };

  Place place_of_next() const {
    if (open_.empty()) return Place::library;
    const Container& parent = open_.back();
    switch (parent.place) {
      case Place::library:
        if (parent.value->is_object()) {
          return parent.key == "media"       ? Place::media_list
                 : parent.key == "playlists" ? Place::playlist_list
                                             : Place::other;
        }
        // A record may also stand as an array of its fields in order.
        return parent.value->size() == 0   ? Place::media_list
               : parent.value->size() == 1 ? Place::playlist_list
                                           : Place::other;
      case Place::media_list:
        return parent.value->is_array() ? Place::media : Place::other;
      case Place::playlist_list:
        return parent.value->is_array() ? Place::playlist : Place::other;
      default:
        return Place::other;
    }
  }

  Json* place(Json value) {
    if (open_.empty()) {
      document_ = std::move(value);
      return &document_;
    }
    Container& parent = open_.back();
    if (parent.value->is_array()) {
      parent.value->push_back(std::move(value));
      return &parent.value->back();
    }
    Json& member = (*parent.value)[parent.key];
    member = std::move(value);
    return &member;
  }

  template <class V>
  bool add(V&& value) {
    place(Json(std::forward<V>(value)));
    return true;
  }

  bool open(Json container) {
    Place next = place_of_next();
    open_.push_back({place(std::move(container)), next, {}, {}});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Json document_;
  std::vector<Container> open_;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

Result<RadioLibrary> parse_radio_library_json(std::string_view bytes) {
  // The parser would skip a byte-order mark; the file format has none.
  if (bytes.starts_with(kByteOrderMark)) return error(errc::invalid_json);
  DocumentBuilder builder;
  if (!parse_json_events(bytes, builder)) {
    return error(errc::invalid_json);
  }
  return from_json_value<RadioLibrary>(builder.take());
}

}  // namespace nubrel::radio
