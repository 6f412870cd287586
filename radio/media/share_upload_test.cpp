#include "radio/media/share_upload.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "radio/media/testing/transfer_fixture.h"
#include "base/error_codes.h"
#include "base/base64.h"

namespace nubrel::radio::media {
namespace {

using testing::kBrunoId;
using testing::wav_bytes;

const Uuid kBruno = parse_uuid(kBrunoId).value();

// Each event as "phase bytes/total", and whether it carried the transfer's id.
std::vector<std::string> upload_phases(const std::vector<Json>& progress) {
  std::vector<std::string> seen;
  for (const auto& event : progress) {
    EXPECT_EQ(event["direction"], "upload");
    seen.push_back(event["phase"].get<std::string>() + " " + std::to_string(event["bytes"].get<std::uint64_t>()) +
                   "/" + std::to_string(event["total"].get<std::uint64_t>()) +
                   (event["transfer_id"].is_string() ? "" : " no id"));
  }
  return seen;
}

class ShareUpload : public testing::TransferTest {};

TEST_F(ShareUpload, SendsPiecesFromTheServicesCountThenOnlyAnnouncesWhatItAlreadyHolds) {
  auto media = library_media(*alice, "Night Drive.mp3", wav_bytes(250'000));
  ASSERT_TRUE(run(radio_share_upload(alice->context, media.id, kBruno)).ok());

  EXPECT_EQ(upload_phases(alice->progress()),
            (std::vector<std::string>{"preparing 0/250000 no id", "transferring 0/250000", "transferring 98304/250000",
                                      "transferring 196608/250000", "transferring 250000/250000",
                                      "complete 250000/250000"}));
  EXPECT_EQ(alice->progress()[0]["filename"], "Night Drive.mp3");
  const Json created = requests_to(kCreateTransferPath);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["body"]["size_bytes"], 250'000);
  EXPECT_EQ(created[0]["body"]["sha256"], media.sha256);
  EXPECT_EQ(created[0]["body"]["recipient_user_id"], kBrunoId);
  std::vector<std::pair<std::int64_t, std::size_t>> pieces;
  for (const auto& chunk : requests_to(kTransferChunkPath)) {
    const auto data = decode_base64(chunk["body"]["data"].get<std::string>());
    pieces.emplace_back(chunk["body"]["offset"], data->size());
  }
  EXPECT_EQ(pieces, (std::vector<std::pair<std::int64_t, std::size_t>>{{0, 98'304}, {98'304, 98'304}, {196'608, 53'392}}));

  alice->events = std::make_shared<RecordingEventSink>();
  alice->context->events = alice->events;
  ASSERT_TRUE(run(radio_share_upload(alice->context, media.id, kBruno)).ok());
  EXPECT_EQ(upload_phases(alice->progress()), (std::vector<std::string>{"preparing 0/250000 no id", "complete 250000/250000"}));
  EXPECT_EQ(requests_to(kTransferChunkPath).size(), 3u);
}

TEST_F(ShareUpload, EndsWhereTheServiceMisbehavesWithinABoundedNumberOfPieces) {
  struct Case {
    std::string name;
    std::function<void()> script;
    std::string_view code;  // empty: the upload completes
    std::size_t pieces;
  };
  const std::vector<Case> cases = {
      {"a piece size of 0 counts as none", [&] { misbehave("chunk_size", 1, 0); }, "", 3},
      {"a larger piece size is capped", [&] { misbehave("chunk_size", 1, 1'000'000); }, "", 3},
      {"a smaller piece size is kept", [&] { misbehave("chunk_size", 1, 60'000); }, "", 5},
      {"a negative piece size counts as none", [&] { misbehave("chunk_size", 1, -5); }, "", 3},
      {"a fractional piece size counts as none", [&] { misbehave("chunk_size", 1, 1.5); }, "", 3},
      {"a service already holding the whole file",
       [&] {
         fault({{"path", kCreateTransferPath}, {"status", 200}, {"body", {{"id", "t"}, {"received_bytes", 250'000}}}});
       },
       "", 0},
      {"two dropped pieces are sent again", [&] { misbehave("chunk_dropped", 2); }, "", 5},
      {"a service that keeps nothing", [&] { misbehave("chunk_dropped"); }, errc::invalid_response, 3},
      {"a count past the file", [&] { misbehave("received_beyond_size", 1); }, errc::invalid_response, 1},
      {"a fractional count",
       [&] { fault({{"path", kTransferChunkPath}, {"status", 200}, {"body", {{"received_bytes", 1.5}}}}); },
       errc::invalid_response, 1},
      {"a refused piece passes its code on",
       [&] {
         fault({{"path", kTransferChunkPath}, {"status", 409}, {"body", {{"code", "transfer_offset_mismatch"}}}});
       },
       "transfer_offset_mismatch", 1},
      {"a created transfer without an id",
       [&] { fault({{"path", kCreateTransferPath}, {"status", 200}, {"body", {{"chunk_size", 98'304}}}}); },
       errc::invalid_response, 0},
      {"a created transfer holding more than the file",
       [&] {
         fault({{"path", kCreateTransferPath}, {"status", 200}, {"body", {{"id", "t"}, {"received_bytes", 250'001}}}});
       },
       errc::invalid_response, 0},
      {"a created transfer with a negative count",
       [&] {
         fault({{"path", kCreateTransferPath}, {"status", 200}, {"body", {{"id", "t"}, {"received_bytes", -1}}}});
       },
       errc::invalid_response, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    control("POST", "/control/reset");
    control("DELETE", "/control/faults");
    alice = member(testing::kAliceId);
    auto media = library_media(*alice, "song.mp3", wav_bytes(250'000));
    c.script();
    auto sent = run(radio_share_upload(alice->context, media.id, kBruno));
    // The reset forgot every earlier request.
    const Json chunks = control("GET", std::string("/control/requests?path=") + kTransferChunkPath);
    EXPECT_EQ(chunks.size(), c.pieces);
    const auto progress = alice->progress();
    ASSERT_FALSE(progress.empty());
    if (c.code.empty()) {
      EXPECT_TRUE(sent.ok()) << sent.error().text();
      EXPECT_EQ(upload_phases(progress).back(), "complete 250000/250000");
      if (c.pieces > 0) {
        EXPECT_EQ(control("GET", "/control/state")["transfers"].begin().value()["state"], "AVAILABLE");
      }
    } else {
      ASSERT_FALSE(sent.ok());
      EXPECT_EQ(sent.error().text(), c.code);
      EXPECT_NE(progress.back()["phase"], "complete");
    }
  }
}

TEST_F(ShareUpload, RefusesBeforeTheServiceWhatCannotBeSent) {
  auto media = library_media(*alice, "song.mp3", wav_bytes(1'000));
  *alice->organization = std::nullopt;
  EXPECT_EQ(run(radio_share_upload(alice->context, media.id, kBruno)).error().text(), errc::organization_required);
  *alice->organization = parse_uuid(testing::kOrganizationId).value();
  EXPECT_EQ(run(radio_share_upload(alice->context, random_uuid(), kBruno)).error().text(), errc::radio_media_missing);
  std::filesystem::remove(media.local_path);
  EXPECT_EQ(run(radio_share_upload(alice->context, media.id, kBruno)).error().text(), errc::radio_file_unavailable);
  EXPECT_TRUE(alice->progress().empty());
  EXPECT_TRUE(requests_to(kCreateTransferPath).empty());
}

TEST_F(ShareUpload, AFileShorterThanItsRecordNeverCompletes) {
  auto media = library_media(*alice, "song.mp3", wav_bytes(100'000));
  std::filesystem::resize_file(media.local_path, 1'000);
  EXPECT_EQ(run(radio_share_upload(alice->context, media.id, kBruno)).error().text(), errc::radio_transfer_unavailable);
  EXPECT_EQ(requests_to(kTransferChunkPath).size(), 1u);
  EXPECT_NE(alice->progress().back()["phase"], "complete");
}

TEST(MediaTransferFilename, IsTheCleanedOriginalNameElseTitleAndExtension) {
  RadioMedia media;
  media.title = "Night: Drive";
  for (auto [original, expected] : std::vector<std::pair<std::string, std::string>>{
           {"C:\\music\\ my:song?.mp3 ", "mysong.mp3"}, {" .. . ", "Night Drive.flac"}, {"", "Night Drive.flac"}}) {
    media.original_filename = original;
    EXPECT_EQ(media_transfer_filename(media, "/radio/media/ab12.FLAC"), expected) << original;
  }
}

}  // namespace
}  // namespace nubrel::radio::media
