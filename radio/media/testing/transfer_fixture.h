// Two members' clients against the local service, each with its own temporary application
// folder, library, session, recorded events and transfer context: Alice sends, Bruno receives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/event_sink.h"
#include "base/page_names.h"
#include "base/testing/temp_folder.h"
#include "radio/media/share_upload.h"
#include "radio/media/transfer_context.h"
#include "radio/media/transfer_records.h"
#include "radio/media_files.h"
#include "radio/media_import.h"
#include "radio/testing/test_app.h"
#include "service/api_request.h"
#include "service/testing/service_fixture.h"

namespace nubrel::radio::media::testing {

inline constexpr char kAliceId[] = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01";
inline constexpr char kBrunoId[] = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e02";
inline constexpr char kOrganizationId[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";

struct Member {
  radio::testing::TestApp files;
  std::unique_ptr<service::ServiceState> service;
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  std::shared_ptr<std::optional<Uuid>> organization =
      std::make_shared<std::optional<Uuid>>(parse_uuid(kOrganizationId).value());
  std::shared_ptr<TransferContext> context;

  // The payloads of "radio-transfer-progress", parsed.
  std::vector<Json> progress() const {
    std::vector<Json> payloads;
    for (const auto& event : events->events_named(page_event::radio_transfer_progress)) {
      payloads.push_back(parse_json_text(event.payload).value());
    }
    return payloads;
  }

  // Every file below the application folder, relative to the test's temporary root.
  std::vector<std::string> files_in_downloads() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(files.radio() / "downloads", ignored)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

class TransferTest : public nubrel::service::testing::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (IsSkipped()) return;
    control("POST", "/control/reset");
    alice = member(kAliceId);
    bruno = member(kBrunoId);
  }

  std::unique_ptr<Member> member(const std::string& user_id) {
    auto client = std::make_unique<Member>();
    const Json tokens = control("POST", "/control/sessions", Json{{"user_id", user_id}});
    client->service = make_state(service::Session{tokens.value("access_token", ""), tokens.value("refresh_token", ""),
                                         std::nullopt});
    service::ServiceState* service = client->service.get();
    client->context = std::make_shared<TransferContext>(TransferContext{
        client->files.app(),
        [organization = client->organization] { return *organization; },
        client->events,
        [service](std::string method, std::string path, std::optional<Json> body) {
          return api_request(*service, std::move(method), std::move(path), std::move(body));
        },
        runtime_.blocking_executor(),
    });
    return client;
  }

  // Imports `bytes`, which must be audio, into the member's library under `name`.
  RadioMedia library_media(Member& owner, const std::string& name, std::string_view bytes) {
    auto source = owner.files.root() / name;
    nubrel::testing::write_file(source, bytes);
    RadioImportDetails details;
    details.duration_ms = 1000;
    auto media = import_radio_file(owner.files.app(), source, "LOCAL_FILE", details);
    EXPECT_TRUE(media.ok()) << media.error().text();
    return media.ok() ? *media : RadioMedia{};
  }

  // A record of `bytes` under `name` in the member's library, put there without an import, as
  // an older client's library may hold it.
  RadioMedia seeded_media(Member& owner, const std::string& name, std::string_view bytes) {
    RadioMedia media;
    media.id = random_uuid();
    media.title = name;
    media.source_type = "LOCAL_FILE";
    media.original_filename = name;
    media.sha256 = bytes_sha256_hex(bytes);
    media.file_size = bytes.size();
    media.local_path = (owner.files.media() / (media.sha256 + ".mp3")).string();
    media.created_at = "2026-01-01T00:00:00+00:00";
    std::filesystem::create_directories(owner.files.media());
    nubrel::testing::write_file(media.local_path, bytes);
    auto library = owner.files.stored();
    library.media.push_back(media);
    owner.files.seed(library);
    return media;
  }

  // The id of a transfer that Alice's client has fully uploaded for Bruno.
  std::string uploaded(const RadioMedia& media) {
    auto sent = run(radio_share_upload(alice->context, media.id, parse_uuid(kBrunoId).value()));
    EXPECT_TRUE(sent.ok()) << sent.error().text();
    auto progress = alice->progress();
    return progress.empty() ? std::string() : progress.back().value("transfer_id", "");
  }

  void misbehave(const std::string& kind, std::optional<int> times = std::nullopt, Json value = nullptr) {
    Json order = {{"kind", kind}, {"value", value}};
    if (times) order["times"] = *times;
    control("POST", "/control/transfers/misbehave", order);
  }

  std::size_t requests_count(const std::string& path) { return requests_to(path).size(); }

  std::unique_ptr<Member> alice;
  std::unique_ptr<Member> bruno;
};

// Bytes that no audio format claims, so only a file name can give them a type.
inline std::string patterned_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

// A WAV file of exactly `size` bytes (at least 44): 8-bit mono samples that follow a pattern.
inline std::string wav_bytes(std::size_t size) {
  auto little_endian = [](std::uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
  };
  const auto total = static_cast<std::uint32_t>(size);
  std::string wav = "RIFF" + little_endian(total - 8, 4) + "WAVEfmt " + little_endian(16, 4) + little_endian(1, 2) +
                    little_endian(1, 2) + little_endian(8000, 4) + little_endian(8000, 4) + little_endian(1, 2) +
                    little_endian(8, 2) + "data" + little_endian(total - 44, 4);
  return wav + patterned_bytes(size - wav.size());
}

}  // namespace nubrel::radio::media::testing
