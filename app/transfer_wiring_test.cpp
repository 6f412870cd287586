#include "app/transfer_wiring.h"

#include <gtest/gtest.h>

#include "app/testing/fake_engine.h"
#include "app/testing/recording_app.h"
#include "base/testing/temp_folder.h"
#include "platform/http/testing/local_service.h"
#include "radio/media_import.h"
#include "radio/testing/media.h"
#include "service/api_request.h"
#include "service/testing/memory_credential_store.h"

namespace nubrel::app {
namespace {

constexpr char kAlice[] = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01";
constexpr char kBruno[] = "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e02";
constexpr char kOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";

// One member's client: its own application folder, session, page and commands.
struct Client {
  nubrel::testing::TempFolder folder;
  radio::RadioApp radio{[path = folder / "app"] { return Result<std::filesystem::path>(path); }, std::nullopt};
  std::shared_ptr<testing::RecordingApp> page = std::make_shared<testing::RecordingApp>();
  service::testing::MemoryCredentialStore store;
  std::shared_ptr<Native> native;
  CommandRegistry registry;
};

class TransferCommands : public platform::http::testing::LocalService {
 protected:
  void SetUp() override {
    LocalService::SetUp();
    if (IsSkipped()) return;
    control("POST", "/control/reset");
    services_->blocking = runtime_.blocking_executor();
    services_->api_request = [](std::shared_ptr<Native> native, std::string method, std::string path,
                                std::optional<Json> body) {
      return service::api_request(*native->service, std::move(method), std::move(path), std::move(body));
    };
  }

  std::unique_ptr<Client> client(const std::string& user) {
    auto made = std::make_unique<Client>();
    const Json tokens = control("POST", "/control/sessions", Json{{"user_id", user}});
    auto service = std::make_shared<service::ServiceState>(
        api_url_, Timing{}, made->store, runtime_.blocking_executor(),
        service::Session{tokens.value("access_token", ""), tokens.value("refresh_token", ""), std::nullopt}, service::AccountHooks{});
    auto prefs = settings::default_preferences();
    prefs.organization = parse_uuid(kOrganization).value();
    made->native = std::make_shared<Native>(NativeParts{made->page, std::move(service),
                                                        testing::building(std::make_shared<testing::FakeEngine>()),
                                                        std::make_shared<radio::RadioRuntime>(1.0f), prefs, {}});
    EXPECT_TRUE(register_transfer_commands(made->registry, made->native, services_, made->radio).ok());
    return made;
  }

  CommandResult call(Client& caller, std::string_view name, Json args) {
    auto task = (*caller.registry.task_handler(name))(Result<Json>(std::move(args)));
    if (!task.ok()) return task.error();
    return run(std::move(*task));
  }

  std::shared_ptr<AppServices> services_ = std::make_shared<AppServices>();
};

// The page's view of an answer.
Json json_of(const CommandResult& answer) { return parse_json_text(answer->text()).value(); }

TEST_F(TransferCommands, CarryAMediaFromOneMemberToAnother) {
  auto alice = client(kAlice);
  auto bruno = client(kBruno);
  radio::testing::make_tone(alice->folder / "song.mp3", "wav", 440, 1.5);  // two pieces
  radio::RadioImportDetails known_length;
  known_length.duration_ms = 1000;
  auto media = radio::import_radio_file(alice->radio, alice->folder / "song.mp3", "LOCAL_FILE", known_length);
  ASSERT_TRUE(media.ok()) << media.error().text();

  auto shared = call(*alice, "radio_share_media", {{"mediaId", uuid_text(media->id)}, {"recipientUserId", kBruno}});
  ASSERT_TRUE(shared.ok()) << shared.error().text();
  EXPECT_EQ(shared->text(), "null");
  EXPECT_EQ(alice->page->events_named("radio-transfer-progress").size(), 5u);

  auto offers = call(*bruno, "radio_incoming_transfers", Json::object());
  ASSERT_TRUE(offers.ok()) << offers.error().text();
  ASSERT_EQ(json_of(offers).size(), 1u);
  EXPECT_EQ(json_of(offers)[0]["sender_name"], "Alice");
  EXPECT_EQ(json_of(offers)[0].size(), 9u);

  auto received = call(*bruno, "radio_receive_transfer", {{"transferId", json_of(offers)[0]["id"]}});
  ASSERT_TRUE(received.ok()) << received.error().text();
  EXPECT_EQ(json_of(received)["source_type"], "SHARED");
  EXPECT_EQ(json_of(received)["sha256"], media->sha256);
  EXPECT_TRUE(received->text().starts_with("{\"id\":")) << "the record's own key order: " << received->text();
  EXPECT_EQ(bruno->page->events_named("radio-transfer-progress").size(), 5u);

  bruno->native->prefs.with([](settings::Preferences& prefs) { prefs.organization.reset(); });
  EXPECT_EQ(call(*bruno, "radio_incoming_transfers", Json::object()).error().text(), "organization_required");
}

}  // namespace
}  // namespace nubrel::app
