#include "radio/media/transfer_records.h"

#include <gtest/gtest.h>

#include "radio/media/transfer_receive.h"

namespace nubrel::radio::media {
namespace {

Json offer() {
  return {{"id", "6F1B2A3C-4D01-4E0E-8A55-0B9A7C527D4E"},
          {"sender_user_id", "{5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01}"},
          {"sender_name", "Alice"},
          {"filename", "song.mp3"},
          {"size_bytes", 3000},
          {"sha256", "ab"},
          {"received_bytes", 3000},
          {"state", "AVAILABLE"},
          {"expires_at", "2030-01-01T00:00:00Z"}};
}

TEST(IncomingTransfers, ReadsNineKeysAndRefusesTheWholeListForOneBadOffer) {
  auto extra = offer();
  extra["note"] = "ignored";
  auto read = read_incoming_transfers(Json::array({extra}));
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_EQ(to_json_text(*read, Layout::compact),
            R"([{"id":"6f1b2a3c-4d01-4e0e-8a55-0b9a7c527d4e","sender_user_id":"5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01",)"
            R"("sender_name":"Alice","filename":"song.mp3","size_bytes":3000,"sha256":"ab","received_bytes":3000,)"
            R"("state":"AVAILABLE","expires_at":"2030-01-01T00:00:00Z"}])");
  EXPECT_TRUE(read_incoming_transfers(Json::array()).value().empty());

  std::vector<std::pair<std::string, Json>> refused = {
      {"no expires_at", [] { auto o = offer(); o.erase("expires_at"); return o; }()},
      {"a null sender_name", [] { auto o = offer(); o["sender_name"] = nullptr; return o; }()},
      {"a negative count", [] { auto o = offer(); o["received_bytes"] = -1; return o; }()},
      {"a fractional size", [] { auto o = offer(); o["size_bytes"] = 1.5; return o; }()},
      {"an id that is no UUID", [] { auto o = offer(); o["id"] = "../x"; return o; }()},
      {"an offer as an array", Json::array({"6f1b2a3c-4d01-4e0e-8a55-0b9a7c527d4e"})},
  };
  for (const auto& [name, bad] : refused) {
    EXPECT_EQ(read_incoming_transfers(Json::array({offer(), bad})).error().text(), "invalid_response") << name;
  }
  EXPECT_EQ(read_incoming_transfers(offer()).error().text(), "invalid_response") << "an object";
}

TEST(TransferProgress, WritesItsKeysInOrderWithANullIdUntilKnown) {
  EXPECT_EQ(transfer_progress_to_json({std::nullopt, "a\"b.mp3", "upload", "preparing", 0, 12}),
            R"({"transfer_id":null,"filename":"a\"b.mp3","direction":"upload","phase":"preparing","bytes":0,"total":12})");
}

TEST(TransferTitle, IsTheLastSegmentWithoutItsExtension) {
  for (auto [filename, title] : std::vector<std::pair<std::string, std::string>>{{"My Song.mp3", "My Song"},
                                                                               {"Mix.final.mp3", "Mix.final"},
                                                                               {"shared-audio.bin", "shared-audio"},
                                                                               {"../../x.mp3", "x"},
                                                                               {"C:\\music\\y.ogg", "y"},
                                                                               {".hidden", ".hidden"},
                                                                               {"voice-note", "voice-note"},
                                                                               {"dir/", "Shared audio"},
                                                                               {"..", "Shared audio"},
                                                                               {"", "Shared audio"}}) {
    EXPECT_EQ(transfer_title(filename), title) << filename;
  }
}

}  // namespace
}  // namespace nubrel::radio::media
