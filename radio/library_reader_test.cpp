#include <gtest/gtest.h>

#include <string>

#include "radio/records.h"

namespace nubrel::radio {
namespace {

constexpr std::string_view kId = "67e55044-10b1-426f-9247-bb680e5fe0c8";

// The required members of a media object, with one replaced or left out by name.
std::string media_members(std::string_view replaced = "", std::string_view with = "") {
  const std::pair<std::string_view, std::string> members[] = {
      {"id", "\"" + std::string(kId) + "\""},
      {"title", "\"T\""},
      {"source_type", "\"X\""},
      {"local_path", "\"/p\""},
      {"file_size", "1"},
      {"sha256", "\"s\""},
      {"created_at", "\"c\""},
  };
  std::string text;
  for (const auto& [key, value] : members) {
    if (key == replaced && with.empty()) continue;
    if (!text.empty()) text += ",";
    text += "\"" + std::string(key) + "\":" + (key == replaced ? std::string(with) : value);
  }
  return text;
}

std::string with_media(std::string_view members) {
  return "{\"media\":[{" + std::string(members) + "}]}";
}

std::string with_playlist(std::string_view members) {
  return "{\"playlists\":[{" + std::string(members) + "}]}";
}

const std::string kPlaylist = "\"id\":\"" + std::string(kId) + "\",\"name\":\"N\",\"items\":[]";
const std::string kPlaylistOfOne =
    "\"id\":\"" + std::string(kId) + "\",\"name\":\"N\",\"items\":[\"" + std::string(kId) + "\"]";

std::string written_back(std::string_view text) {
  auto library = parse_radio_library_json(text);
  return library.ok() ? radio_library_to_json(*library) : "invalid";
}

TEST(LibraryReader, FillsMissingKeysAndWritesEveryKeyBack) {
  EXPECT_EQ(written_back("{}"), R"({"media":[],"playlists":[]})");
  const std::string bare =
      R"({"media":[{"id":"67e55044-10b1-426f-9247-bb680e5fe0c8","title":"T",)"
      R"("source_type":"X","source_url":null,"original_filename":"",)"
      R"("local_path":"/p","duration_ms":null,"file_size":1,"sha256":"s",)"
      R"("thumbnail_url":null,"created_at":"c","gain_db":0.0}],"playlists":[]})";
  EXPECT_EQ(written_back(with_media(media_members())), bare);
  EXPECT_EQ(written_back(with_media(
                media_members() + R"(,"source_url":null,"duration_ms":null,"thumbnail_url":null)")),
            bare);
  EXPECT_EQ(written_back(with_playlist(kPlaylist)),
            R"({"media":[],"playlists":[{"id":"67e55044-10b1-426f-9247-bb680e5fe0c8","name":"N",)"
            R"("items":[],"repeat":false}]})");
}

TEST(LibraryReader, ReadsEquivalentDocumentsAlike) {
  struct Case {
    std::string text;
    std::string same_as;
  };
  const std::string plain = with_media(media_members());
  const Case cases[] = {
      {" \t\r\n" + plain + " \n\t\r", plain},
      {with_media(media_members("id", "\"67E55044-10B1-426F-9247-BB680E5FE0C8\"")), plain},
      {with_media(media_members("id", "\"{67e55044-10b1-426f-9247-bb680e5fe0c8}\"")), plain},
      {with_media(media_members("id", "\"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8\"")), plain},
      {with_media(media_members("id", "\"67e5504410b1426f9247bb680e5fe0c8\"")), plain},
      {with_media(media_members() + ",\"gain_db\":3"),
       with_media(media_members() + ",\"gain_db\":3.0")},
      {with_media(media_members() + ",\"gain_db\":0.1000000001"),
       with_media(media_members() + ",\"gain_db\":0.1")},
      // A gain that rounds to infinity as a 32-bit float reads as the gain's bound.
      {with_media(media_members() + ",\"gain_db\":1e39"),
       with_media(media_members() + ",\"gain_db\":12")},
      {with_media(media_members() + ",\"gain_db\":-1e39"),
       with_media(media_members() + ",\"gain_db\":-12")},
      // Keys that are no field disappear, whatever their value, and may repeat.
      {R"({"extra":{"a":1,"a":[1e3,null]},"extra":2,"media":[{)" + media_members() +
           R"(,"more":{"id":1,"id":2},"more":null}],"playlists":[{)" + kPlaylist +
           R"(,"x":[],"x":true}]})",
       R"({"media":[{)" + media_members() + R"(}],"playlists":[{)" + kPlaylist + "}]}"},
      {with_media(media_members("source_type", "\"SOMETHING_ELSE\"")),
       with_media(media_members("source_type", "\"SOMETHING_ELSE\""))},
      // Items need not name a media of the library.
      {with_playlist(kPlaylistOfOne), with_playlist(kPlaylistOfOne)},
  };
  for (const auto& c : cases) {
    auto expected = written_back(c.same_as);
    ASSERT_NE(expected, "invalid") << c.same_as;
    EXPECT_EQ(written_back(c.text), expected) << c.text;
  }
  EXPECT_NE(written_back(with_media(media_members("source_type", "\"SOMETHING_ELSE\"")))
                .find("SOMETHING_ELSE"),
            std::string::npos);
  EXPECT_NE(written_back(with_playlist(kPlaylistOfOne)).find("\"items\":[\"" + std::string(kId)),
            std::string::npos);
}

TEST(LibraryReader, RefusesTheWholeDocumentForOneBadPart) {
  const std::string plain = with_media(media_members());
  std::vector<std::string> invalid = {
      "\xEF\xBB\xBF" + plain,
      plain + " x",
      plain + "{}",
      "",
      "[] []",
      "\"library\"",
      "null",
      R"({"media":{}})",
      R"({"media":[null]})",
      R"({"media":[1]})",
      R"({"playlists":"none"})",
      with_media(media_members("title", "null")),
      with_media(media_members() + ",\"gain_db\":null"),
      with_media(media_members() + ",\"gain_db\":\"3\""),
      with_media(media_members() + ",\"duration_ms\":1.5"),
      with_media(media_members() + ",\"duration_ms\":9223372036854775808"),
      with_media(media_members("file_size", "-1")),
      with_media(media_members("file_size", "1e3")),
      with_media(media_members("file_size", "1.0")),
      with_media(media_members("file_size", "18446744073709551616")),
      with_media(media_members() + ",\"original_filename\":null"),
      with_media(media_members("id", "\"67e55044-10b1-426f-9247-bb680e5fe0c\"")),
      with_media(media_members("id", "\"(67e55044-10b1-426f-9247-bb680e5fe0c8)\"")),
      with_media(media_members("title", "\"\xC3\x28\"")),
      with_media(media_members("title", "\"\\ud800\"")),
      with_playlist(kPlaylist + ",\"repeat\":0"),
      with_playlist(kPlaylist + ",\"repeat\":null"),
      with_playlist(R"("id":"67e55044-10b1-426f-9247-bb680e5fe0c8","name":"N","items":["x"])"),
      with_playlist(R"("id":"67e55044-10b1-426f-9247-bb680e5fe0c8","name":"N","items":{})"),
      // A field given twice, at each of the three levels.
      R"({"media":[],"media":[]})",
      with_media(media_members() + ",\"title\":\"again\""),
      with_media(media_members() + ",\"gain_db\":1,\"gain_db\":1"),
      with_playlist(kPlaylist + ",\"name\":\"N\""),
      // Past the nesting limit, or anything after a NUL.
      R"({"media":[],"extra":)" + std::string(20000, '[') + std::string(20000, ']') + "}",
      plain + std::string(1, '\0') + "x",
  };
  for (std::string_view missing :
       {"id", "title", "source_type", "local_path", "file_size", "sha256", "created_at"}) {
    invalid.push_back(with_media(media_members(missing)));
  }
  for (std::string_view missing : {"\"id\"", "\"name\"", "\"items\""}) {
    std::string members = kPlaylist;
    auto at = members.find(missing);
    auto end = members.find(',', at);
    members.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (members.ends_with(',')) members.pop_back();
    invalid.push_back(with_playlist(members));
  }
  for (const auto& text : invalid) EXPECT_EQ(written_back(text), "invalid") << text;
}

}  // namespace
}  // namespace nubrel::radio
