#include "radio/media/transfer_receive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>

#include "radio/library_store.h"
#include "radio/media/testing/transfer_fixture.h"
#include "base/error_codes.h"
#include "radio/media_files.h"
#include "base/error_codes.h"
#include "radio/testing/hostile_media.h"
#include "radio/testing/media.h"

namespace nubrel::radio::media {
namespace {

using testing::wav_bytes;

std::vector<std::string> download_phases(const std::vector<Json>& progress) {
  std::vector<std::string> seen;
  for (const auto& event : progress) {
    EXPECT_EQ(event["direction"], "download");
    seen.push_back(event["phase"].get<std::string>() + " " + std::to_string(event["bytes"].get<std::uint64_t>()) +
                   "/" + std::to_string(event["total"].get<std::uint64_t>()));
  }
  return seen;
}

std::vector<std::int64_t> offsets_of(const Json& reads) {
  std::vector<std::int64_t> offsets;
  for (const auto& read : reads) offsets.push_back(read["body"]["offset"]);
  return offsets;
}

class TransferReceive : public testing::TransferTest {
 protected:
  Result<RadioMedia> receive(const std::string& transfer_id) {
    return run(radio_transfer_receive(bruno->context, parse_uuid(transfer_id).value()));
  }
};

TEST_F(TransferReceive, DownloadsInPiecesVerifiesImportsAsSharedThenAcknowledges) {
  const auto sent = library_media(*alice, "Night Drive.mp3", wav_bytes(200'000));
  const auto transfer_id = uploaded(sent);

  auto received = receive(transfer_id);
  ASSERT_TRUE(received.ok()) << received.error().text();
  EXPECT_EQ(offsets_of(requests_to(kReadTransferPath)), (std::vector<std::int64_t>{0, 98'304, 196'608}));
  EXPECT_EQ(download_phases(bruno->progress()),
            (std::vector<std::string>{"transferring 98304/200000", "transferring 196608/200000",
                                      "transferring 200000/200000", "verifying 200000/200000",
                                      "importing 200000/200000", "complete 200000/200000"}));
  EXPECT_EQ(bruno->progress().back()["transfer_id"], transfer_id);
  EXPECT_EQ(bruno->progress().back()["filename"], "Night Drive.mp3");
  EXPECT_EQ(received->source_type, "SHARED");
  EXPECT_EQ(received->sha256, sent.sha256);
  EXPECT_EQ(received->title, "Night Drive");
  EXPECT_EQ(received->original_filename, "Night Drive.mp3");
  EXPECT_EQ(bruno->files.stored().media, std::vector<RadioMedia>{*received});
  EXPECT_TRUE(bruno->files_in_downloads().empty());
  EXPECT_EQ(requests_to(kAcknowledgeTransferPath).size(), 1u);
  auto offers = run(radio_incoming_transfers(bruno->context));
  ASSERT_TRUE(offers.ok());
  EXPECT_TRUE(offers->empty());
}

TEST_F(TransferReceive, EndsWhereTheServiceMisbehavesLeavingNothingBehind) {
  struct Case {
    std::string kind;
    std::optional<int> times;
    std::string_view code;  // empty: the receive completes
    std::size_t reads;
    Json value = nullptr;
  };
  const auto sent = library_media(*alice, "song.mp3", wav_bytes(200'000));
  std::string upper_digest = sent.sha256;
  std::transform(upper_digest.begin(), upper_digest.end(), upper_digest.begin(), ::toupper);
  const std::vector<Case> cases = {
      {"oversized_data", 1, errc::invalid_response, 1},
      {"next_offset_skewed", 1, errc::invalid_response, 1},
      {"beyond_size", 1, errc::invalid_response, 1},
      {"data_line_breaks", 1, errc::invalid_response, 1},
      {"unpadded_data", std::nullopt, errc::invalid_response, 3},
      {"empty_without_eof", std::nullopt, errc::invalid_response, 3},
      {"sha256", std::nullopt, errc::radio_transfer_hash_mismatch, 3, upper_digest},
      {"sha256", std::nullopt, errc::radio_transfer_hash_mismatch, 3, nullptr},
      {"empty_without_eof", 2, "", 5},  // last: it acknowledges the transfer
  };
  const auto transfer_id = uploaded(sent);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + " x" + (c.times ? std::to_string(*c.times) : "all") + " " + c.value.dump());
    control("DELETE", "/control/transfers/misbehave");
    misbehave(c.kind, c.times, c.value);
    const auto before = requests_to(kReadTransferPath).size();
    bruno->events = std::make_shared<RecordingEventSink>();
    bruno->context->events = bruno->events;
    auto received = receive(transfer_id);
    EXPECT_EQ(requests_to(kReadTransferPath).size() - before, c.reads);
    EXPECT_TRUE(bruno->files_in_downloads().empty());
    if (c.code.empty()) {
      EXPECT_TRUE(received.ok()) << received.error().text();
      continue;
    }
    ASSERT_FALSE(received.ok());
    EXPECT_EQ(received.error().text(), c.code);
    EXPECT_TRUE(bruno->files.stored().media.empty());
    EXPECT_TRUE(requests_to(kAcknowledgeTransferPath).empty());
    for (const auto& event : bruno->progress()) {
      EXPECT_TRUE(event["phase"] == "transferring" || event["phase"] == "verifying") << event;
    }
  }
}

TEST_F(TransferReceive, TheServicesFileNameNamesNoFile) {
  const auto sent = library_media(*alice, "song.mp3", wav_bytes(10'000));
  const auto transfer_id = uploaded(sent);
  misbehave("filename", std::nullopt, "../../x.mp3");
  auto received = receive(transfer_id);
  ASSERT_TRUE(received.ok()) << received.error().text();
  EXPECT_EQ(received->original_filename, "x.mp3");
  EXPECT_EQ(received->title, "x");
  EXPECT_EQ(std::filesystem::path(received->local_path).filename(), sent.sha256 + ".mp3");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(bruno->files.root())) {
    if (!entry.is_regular_file()) continue;
    auto relative = std::filesystem::relative(entry.path(), bruno->files.radio());
    EXPECT_NE(*relative.begin(), "..") << entry.path();
  }
  EXPECT_FALSE(std::filesystem::exists("../../x.mp3"));
}

TEST_F(TransferReceive, WithoutAFileNameTheFirstBytesGiveTheTypeAndALaterDigestCounts) {
  const auto transfer_id = uploaded(library_media(*alice, "song.mp3", wav_bytes(150'000)));
  misbehave("filename", std::nullopt, nullptr);
  misbehave("sha256", 1, "");
  const auto stale = bruno->files.radio() / "downloads" / ("transfer-" + transfer_id + ".wav");
  std::filesystem::create_directories(stale.parent_path());
  nubrel::testing::write_file(stale, "left by an earlier receive");

  auto received = receive(transfer_id);
  ASSERT_TRUE(received.ok()) << received.error().text();
  EXPECT_EQ(received->original_filename, "shared-audio.bin");
  EXPECT_EQ(received->title, "shared-audio");
  EXPECT_EQ(std::filesystem::path(received->local_path).extension(), ".wav");
  for (const auto& event : bruno->progress()) EXPECT_EQ(event["filename"], "shared-audio.bin");
  EXPECT_TRUE(bruno->files_in_downloads().empty());
}

// The sender chooses the name: "song\u202E3pm.exe" would show as "songexe.mp3".
TEST_F(TransferReceive, TheSendersNameLosesControlsAndBidiOverridesBeforeItIsStoredOrShown) {
  const auto transfer_id = uploaded(library_media(*alice, "song.mp3", wav_bytes(3'000)));
  misbehave("filename", std::nullopt, std::string("\u202Esong\u00003pm\x1B[0m\u2069.mp3", 22));
  auto received = receive(transfer_id);
  ASSERT_TRUE(received.ok()) << received.error().text();
  EXPECT_EQ(received->original_filename, "song3pm[0m.mp3");
  EXPECT_EQ(received->title, "song3pm[0m");
  for (const auto& event : bruno->progress()) EXPECT_EQ(event["filename"], "song3pm[0m.mp3");
  EXPECT_EQ(bruno->files.stored().media, std::vector<RadioMedia>{*received});
}

TEST_F(TransferReceive, TwoReceivesOfOneTransferTakeTurns) {
  const auto transfer_id = uploaded(library_media(*alice, "song.mp3", wav_bytes(150'000)));
  fault({{"path", kReadTransferPath}, {"delay_ms", 300}, {"times", 1}});
  std::promise<Result<RadioMedia>> first;
  std::promise<Result<RadioMedia>> second;
  auto deliver = [](auto task, std::promise<Result<RadioMedia>>* into) -> Task<void> {
    into->set_value(co_await std::move(task));
  };
  const auto id = parse_uuid(transfer_id).value();
  runtime_.spawn("first", deliver(radio_transfer_receive(bruno->context, id), &first));
  runtime_.spawn("second", deliver(radio_transfer_receive(bruno->context, id), &second));
  auto outcomes = std::vector<Result<RadioMedia>>{first.get_future().get(), second.get_future().get()};
  EXPECT_EQ(std::count_if(outcomes.begin(), outcomes.end(), [](const auto& r) { return r.ok(); }), 1);
  for (const auto& outcome : outcomes) {
    if (!outcome.ok()) {
      EXPECT_EQ(outcome.error().text(), "transfer_not_found");
    }
  }
  std::vector<std::string> paths;
  for (const auto& request : control("GET", "/control/requests?since=" + std::to_string(baseline_))) {
    if (request["path"] != kCreateTransferPath && request["path"] != "/api/v1/radio/transfers/chunk") {
      paths.push_back(request["path"].get<std::string>() + " " + std::to_string(request["body"].value("offset", -1)));
    }
  }
  EXPECT_EQ(paths, (std::vector<std::string>{
                       std::string(kReadTransferPath) + " 0", std::string(kReadTransferPath) + " 98304",
                       std::string(kAcknowledgeTransferPath) + " -1", std::string(kReadTransferPath) + " 0"}));
}

TEST_F(TransferReceive, AFailedAcknowledgementKeepsTheMediaAndARepeatFindsIt) {
  const auto transfer_id = uploaded(library_media(*alice, "song.mp3", wav_bytes(5'000)));
  fault({{"path", kAcknowledgeTransferPath}, {"status", 503}, {"body", {{"code", "api_unavailable"}}}, {"times", 1}});
  auto failed = receive(transfer_id);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "api_unavailable");
  ASSERT_EQ(bruno->files.stored().media.size(), 1u);
  EXPECT_NE(bruno->progress().back()["phase"], "complete");
  auto repeated = receive(transfer_id);
  ASSERT_TRUE(repeated.ok()) << repeated.error().text();
  EXPECT_EQ(repeated->id, bruno->files.stored().media[0].id);
  EXPECT_TRUE(bruno->files_in_downloads().empty());
}

TEST_F(TransferReceive, RefusalsOfTheServiceAndOfTheFileLeaveNothing) {
  *bruno->organization = std::nullopt;
  EXPECT_EQ(receive(uuid_text(random_uuid())).error().text(), errc::organization_required);
  *bruno->organization = parse_uuid(testing::kOrganizationId).value();
  EXPECT_EQ(receive(uuid_text(random_uuid())).error().text(), "transfer_not_found");

  const auto unnamed = uploaded(seeded_media(*alice, "notes.mp3", testing::patterned_bytes(2'000)));
  misbehave("filename", std::nullopt, "notes.xyz");
  EXPECT_EQ(receive(unnamed).error().text(), errc::radio_unsupported_format);
  control("DELETE", "/control/transfers/misbehave");

  // A playlist named as audio, naming one of Bruno's own files.
  const auto private_file = bruno->files.root() / "private.mp3";
  radio::testing::make_tone(private_file, "mp3");
  const auto playlist = uploaded(seeded_media(*alice, "song.mp3", radio::testing::media_naming(private_file)[0].content));
  EXPECT_EQ(receive(playlist).error().text(), errc::radio_unsupported_format);
  EXPECT_TRUE(bruno->files_in_downloads().empty());
  EXPECT_TRUE(bruno->files.stored().media.empty());
  EXPECT_TRUE(!std::filesystem::exists(bruno->files.media()) || std::filesystem::is_empty(bruno->files.media()));
}

TEST_F(TransferReceive, ListsTheOffersHeldForTheMember) {
  const auto sent = library_media(*alice, "song.mp3", wav_bytes(3'000));
  const auto transfer_id = uploaded(sent);
  auto offers = run(radio_incoming_transfers(bruno->context));
  ASSERT_TRUE(offers.ok()) << offers.error().text();
  ASSERT_EQ(offers->size(), 1u);
  const auto& offer = offers->front();
  EXPECT_EQ(uuid_text(offer.id), transfer_id);
  EXPECT_EQ(uuid_text(offer.sender_user_id), testing::kAliceId);
  EXPECT_EQ(offer.sender_name, "Alice");
  EXPECT_EQ(offer.filename, "song.mp3");
  EXPECT_EQ(offer.sha256, sent.sha256);
  EXPECT_EQ(offer.state, "AVAILABLE");
  EXPECT_EQ(std::make_pair(offer.size_bytes, offer.received_bytes), std::make_pair(std::uint64_t{3'000}, std::uint64_t{3'000}));
  const Json asked = requests_to("/api/v1/me/radio/transfers");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["query"], std::string("organization_id=") + testing::kOrganizationId);

  fault({{"path", "/api/v1/me/radio/transfers"}, {"status", 200}, {"body", {{"id", transfer_id}}}});
  EXPECT_EQ(run(radio_incoming_transfers(bruno->context)).error().text(), errc::invalid_response);
}

TEST_F(TransferReceive, RoundTripOfRealAudioKeepsItsDigest) {
  const auto tone = alice->files.root() / "tone.mp3";
  radio::testing::make_tone(tone, "mp3", 440, 2.0);
  auto imported = import_radio_file(alice->files.app(), tone, "LOCAL_FILE", {});
  ASSERT_TRUE(imported.ok()) << imported.error().text();
  ASSERT_TRUE(run(radio_share_upload(alice->context, imported->id, parse_uuid(testing::kBrunoId).value())).ok());

  auto offers = run(radio_incoming_transfers(bruno->context));
  ASSERT_TRUE(offers.ok() && offers->size() == 1u);
  auto received = run(radio_transfer_receive(bruno->context, offers->front().id));
  ASSERT_TRUE(received.ok()) << received.error().text();
  EXPECT_EQ(received->sha256, imported->sha256);
  EXPECT_EQ(received->source_type, "SHARED");
  EXPECT_EQ(received->file_size, imported->file_size);
  EXPECT_TRUE(received->duration_ms.has_value());
  auto on_disk = file_sha256_hex(received->local_path);
  ASSERT_TRUE(on_disk.ok());
  EXPECT_EQ(on_disk->sha256, imported->sha256);
  EXPECT_EQ(std::filesystem::path(received->local_path).parent_path(), bruno->files.media());
}

}  // namespace
}  // namespace nubrel::radio::media
