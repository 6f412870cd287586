#include "radio/records.h"

#include <gtest/gtest.h>

#include <limits>

namespace nubrel::radio {
namespace {

Uuid uuid(std::string_view text) { return *parse_uuid(text); }

RadioLibrary sample_library() {
  RadioMedia full;
  full.id = uuid("67e55044-10b1-426f-9247-bb680e5fe0c8");
  full.title = "Caf\u00e9 \"live\"\t\\ \x01";
  full.source_type = "YOUTUBE";
  full.source_url = "https://www.youtube.com/watch?v=abc";
  full.original_filename = "caf\u00e9.mp3";
  full.local_path = "/data/radio/media/aa.mp3";
  full.duration_ms = -5;
  full.file_size = 18446744073709551615ull;
  full.sha256 = std::string(64, 'a');
  full.thumbnail_url = "https://i.ytimg.com/x.jpg";
  full.created_at = "2024-05-01T12:30:05.120+00:00";
  full.gain_db = -3.0f;

  RadioMedia bare;
  bare.id = uuid("00000000-0000-4000-8000-000000000001");
  bare.title = "Bare";
  bare.source_type = "LOCAL_FILE";
  bare.local_path = "/data/radio/media/bb.wav";
  bare.file_size = 1;
  bare.sha256 = std::string(64, 'b');
  bare.created_at = "2024-05-01T12:30:05+00:00";
  bare.gain_db = 0.1f;

  RadioPlaylist evening{
      uuid("00000000-0000-4000-8000-0000000000aa"), "Evening", {full.id, bare.id, full.id}, true};
  RadioPlaylist empty{uuid("00000000-0000-4000-8000-0000000000bb"), "Empty", {}, false};
  return {{full, bare}, {evening, empty}};
}

TEST(RadioRecords, WritesTheLibraryFileByteForByte) {
  constexpr std::string_view kExpected = R"({
  "media": [
    {
      "id": "67e55044-10b1-426f-9247-bb680e5fe0c8",
      "title": "Café \"live\"\t\\ \u0001",
      "source_type": "YOUTUBE",
      "source_url": "https://www.youtube.com/watch?v=abc",
      "original_filename": "café.mp3",
      "local_path": "/data/radio/media/aa.mp3",
      "duration_ms": -5,
      "file_size": 18446744073709551615,
      "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
      "thumbnail_url": "https://i.ytimg.com/x.jpg",
      "created_at": "2024-05-01T12:30:05.120+00:00",
      "gain_db": -3.0
    },
    {
      "id": "00000000-0000-4000-8000-000000000001",
      "title": "Bare",
      "source_type": "LOCAL_FILE",
      "source_url": null,
      "original_filename": "",
      "local_path": "/data/radio/media/bb.wav",
      "duration_ms": null,
      "file_size": 1,
      "sha256": "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
      "thumbnail_url": null,
      "created_at": "2024-05-01T12:30:05+00:00",
      "gain_db": 0.1
    }
  ],
  "playlists": [
    {
      "id": "00000000-0000-4000-8000-0000000000aa",
      "name": "Evening",
      "items": [
        "67e55044-10b1-426f-9247-bb680e5fe0c8",
        "00000000-0000-4000-8000-000000000001",
        "67e55044-10b1-426f-9247-bb680e5fe0c8"
      ],
      "repeat": true
    },
    {
      "id": "00000000-0000-4000-8000-0000000000bb",
      "name": "Empty",
      "items": [],
      "repeat": false
    }
  ]
})";
  auto text = radio_library_to_pretty_json(sample_library());
  EXPECT_EQ(text, kExpected);
  auto read = parse_radio_library_json(text);
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_EQ(*read, sample_library());
  EXPECT_EQ(radio_library_to_pretty_json({}), "{\n  \"media\": [],\n  \"playlists\": []\n}");
}

TEST(RadioRecords, RepliesCompactlyInFieldOrder) {
  auto library = sample_library();
  EXPECT_EQ(radio_media_to_json(library.media[1]),
            R"({"id":"00000000-0000-4000-8000-000000000001","title":"Bare",)"
            R"("source_type":"LOCAL_FILE","source_url":null,"original_filename":"",)"
            R"("local_path":"/data/radio/media/bb.wav","duration_ms":null,"file_size":1,)"
            R"("sha256":"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",)"
            R"("thumbnail_url":null,"created_at":"2024-05-01T12:30:05+00:00","gain_db":0.1})");
  EXPECT_EQ(
      radio_playlist_to_json(library.playlists[1]),
      R"({"id":"00000000-0000-4000-8000-0000000000bb","name":"Empty","items":[],"repeat":false})");
  EXPECT_EQ(radio_library_to_json({}), R"({"media":[],"playlists":[]})");
  EXPECT_EQ(radio_media_list_to_json({}), "[]");
  auto both = radio_media_list_to_json(library.media);
  EXPECT_EQ(both, "[" + radio_media_to_json(library.media[0]) + "," +
                      radio_media_to_json(library.media[1]) + "]");
  RadioLibrary spaceless{{library.media[1]}, {library.playlists[0]}};
  EXPECT_EQ(radio_library_to_json(spaceless).find_first_of("\n "), std::string::npos);
}

TEST(RadioRecords, NeverWritesAGainThatCouldNotBeReadBack) {
  struct Case {
    float gain;
    std::string_view written;
  };
  const Case cases[] = {
      {std::numeric_limits<float>::infinity(), "12.0"},
      {-std::numeric_limits<float>::infinity(), "-12.0"},
      {std::numeric_limits<float>::quiet_NaN(), "0.0"},
      {3.0f, "3.0"},
  };
  for (const auto& c : cases) {
    RadioLibrary library = sample_library();
    library.media[0].gain_db = c.gain;
    auto text = radio_library_to_pretty_json(library);
    EXPECT_NE(text.find("\"gain_db\": " + std::string(c.written) + "\n"), std::string::npos)
        << c.gain;
    EXPECT_TRUE(parse_radio_library_json(text).ok()) << c.gain;
    EXPECT_NE(radio_media_to_json(library.media[0]).find("\"gain_db\":" + std::string(c.written)),
              std::string::npos);
  }
}

}  // namespace
}  // namespace nubrel::radio
