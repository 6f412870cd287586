#include "radio/records.h"

#include <cmath>

namespace nubrel::radio {

namespace {

// A gain that is not finite would be written as null, which no reader accepts: the next load
// would then lose the whole library.
float finite_gain(float gain) {
  if (std::isnan(gain)) return 0.0f;
  if (std::isinf(gain)) return std::signbit(gain) ? -kMaxMediaGainDb : kMaxMediaGainDb;
  return gain;
}

JsonField<RadioMedia> gain_field() {
  auto field = json_field("gain_db", &RadioMedia::gain_db);
  field.read = [](const Json& json, RadioMedia& media) -> Status {
    NUBREL_TRY(float gain, JsonCodec<float>::read(json));
    media.gain_db = finite_gain(gain);
    return {};
  };
  field.write = [](JsonTextWriter& writer, const RadioMedia& media) {
    writer.number(finite_gain(media.gain_db));
  };
  field.value = [](const RadioMedia& media) { return Json(finite_gain(media.gain_db)); };
  return field;
}

}  // namespace

const JsonRecordTable<RadioMedia>& json_record_table(JsonTag<RadioMedia>) {
  static const JsonRecordTable<RadioMedia> table(
      "RadioMedia", RadioMedia{},
      {
          json_required("id", &RadioMedia::id),
          json_required("title", &RadioMedia::title),
          json_required("source_type", &RadioMedia::source_type),
          json_field("source_url", &RadioMedia::source_url),
          json_field("original_filename", &RadioMedia::original_filename),
          json_required("local_path", &RadioMedia::local_path),
          json_field("duration_ms", &RadioMedia::duration_ms),
          json_required("file_size", &RadioMedia::file_size),
          json_required("sha256", &RadioMedia::sha256),
          json_field("thumbnail_url", &RadioMedia::thumbnail_url),
          json_required("created_at", &RadioMedia::created_at),
          gain_field(),
      });
  return table;
}

const JsonRecordTable<RadioPlaylist>& json_record_table(JsonTag<RadioPlaylist>) {
  static const JsonRecordTable<RadioPlaylist> table(
      "RadioPlaylist", RadioPlaylist{},
      {
          json_required("id", &RadioPlaylist::id),
          json_required("name", &RadioPlaylist::name),
          json_required("items", &RadioPlaylist::items),
          json_field("repeat", &RadioPlaylist::repeat),
      });
  return table;
}

const JsonRecordTable<RadioLibrary>& json_record_table(JsonTag<RadioLibrary>) {
  static const JsonRecordTable<RadioLibrary> table(
      "RadioLibrary", RadioLibrary{},
      {
          json_field("media", &RadioLibrary::media),
          json_field("playlists", &RadioLibrary::playlists),
      });
  return table;
}

std::string radio_library_to_pretty_json(const RadioLibrary& library) {
  return to_json_text(library, Layout::indented);
}

std::string radio_library_to_json(const RadioLibrary& library) {
  return to_json_text(library, Layout::compact);
}

std::string radio_media_to_json(const RadioMedia& media) {
  return to_json_text(media, Layout::compact);
}

std::string radio_playlist_to_json(const RadioPlaylist& playlist) {
  return to_json_text(playlist, Layout::compact);
}

std::string radio_media_list_to_json(const std::vector<RadioMedia>& media) {
  return to_json_text(media, Layout::compact);
}

}  // namespace nubrel::radio
