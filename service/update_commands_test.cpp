#include "service/update_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/testing/temp_folder.h"
#include "service/testing/account_fixture.h"
#include "service/testing/update_signer.h"
#include "service/update_package.h"

namespace nubrel::service {
namespace {

using nubrel::testing::TempFolder;

class UpdateCommands : public nubrel::service::testing::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (IsSkipped()) return;
    control("POST", "/control/reset");
    ::unsetenv("FLATPAK_ID");
    nubrel::testing::write_file(executable, "old executable");
  }
  void TearDown() override {
    ::unsetenv("FLATPAK_ID");
    ServiceFixture::TearDown();
  }

  UpdateServices services(std::string pubkey) {
    UpdaterConfig config{{api_url_ + "/updates/stable/{{target}}/{{arch}}/{{current_version}}"},
                         std::move(pubkey), "0.5.5", executable};
    return UpdateServices{std::move(config), client_, latch, voice, events,
                          [this](const std::filesystem::path& path) { restarted = path; }};
  }

  // Offers version 0.6.0 with a package holding `content`, signed by `signer`.
  void offer(const nubrel::service::testing::UpdateSigner& signer, const std::string& content, bool chunked = false,
             Json body = nullptr) {
    const auto package = nubrel::service::testing::make_zip(folder.path(), kUpdateExecutableName, content);
    Json answer = {{"version", "0.6.0"}, {"signature", signer.sign(package)}};
    answer["body"] = std::move(body);
    publish(std::move(answer), package, chunked);
  }

  void publish(Json answer, const std::vector<std::uint8_t>& package, bool chunked = false) {
    Json order = {{"status", 200}, {"chunked", chunked}};
    order["answer"] = std::move(answer);
    order["package_base64"] = encode_base64(package);
    control("POST", "/control/update", order);
  }

  std::vector<Json> progress() const {
    std::vector<Json> payloads;
    for (const auto& event : events.events_named("update-progress")) payloads.push_back(Json::parse(event.payload));
    return payloads;
  }

  nubrel::testing::TempFolder folder;
  std::filesystem::path executable = folder / "nubrel";
  nubrel::service::testing::UpdateSigner signer;
  nubrel::service::testing::RecordingLatch latch;
  nubrel::service::testing::RecordingVoiceRooms voice;
  RecordingEventSink events;
  std::optional<std::filesystem::path> restarted;
};

TEST_F(UpdateCommands, CheckAnswersWhatIsOffered) {
  auto updates = services(signer.public_key());
  EXPECT_EQ(run(check_update_command(updates))->dump(), R"({"available":false})");
  offer(signer, "new");
  EXPECT_EQ(run(check_update_command(updates))->dump(), R"({"available":true,"body":null,"version":"0.6.0"})");
  offer(signer, "new", false, "Notes");
  EXPECT_EQ(run(check_update_command(updates))->dump(), R"({"available":true,"body":"Notes","version":"0.6.0"})");
  const Json asked = control("GET", "/control/requests");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0]["path"], "/updates/stable/linux/" + update_arch() + "/0.5.5");

  control("POST", "/control/update", Json{{"status", 500}, {"answer", {{"code", "x"}}}});
  EXPECT_EQ(run(check_update_command(updates)).error().text(), "update_unavailable");
  auto unconfigured = services("");
  EXPECT_EQ(run(check_update_command(unconfigured)).error().text(), "updater_not_configured");
  EXPECT_EQ(run(install_update_command(unconfigured)).error().text(), "updater_not_configured");
}

TEST_F(UpdateCommands, FlatpakAndTheLatchComeFirst) {
  auto updates = services(signer.public_key());
  offer(signer, "new");
  ::setenv("FLATPAK_ID", "", 1);
  EXPECT_EQ(run(check_update_command(updates)).error().text(), "update_via_flatpak");
  EXPECT_EQ(run(install_update_command(updates)).error().text(), "update_via_flatpak");
  latch.latched = true;
  EXPECT_EQ(run(install_update_command(updates)).error().text(), "update_deferred");
  EXPECT_EQ(voice.disconnects(), 0);
  EXPECT_TRUE(events.events().empty());
}

TEST_F(UpdateCommands, NothingOfferedLeavesTheRoomsAlone) {
  auto updates = services(signer.public_key());
  auto installed = run(install_update_command(updates));
  ASSERT_TRUE(installed.ok());
  EXPECT_EQ(*installed, nullptr);
  EXPECT_EQ(voice.disconnects(), 0);
  EXPECT_TRUE(events.events().empty());
  EXPECT_FALSE(restarted);
}

TEST_F(UpdateCommands, SignedPackageIsInstalledAndRestartedWithProgress) {
  for (bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked" : "with Content-Length");
    const std::string content(200 * 1024, chunked ? 'c' : 'l');
    offer(signer, content, chunked);
    const auto package_size = nubrel::service::testing::make_zip(folder.path(), kUpdateExecutableName, content).size();
    auto updates = services(signer.public_key());
    restarted.reset();
    const auto before = events.events().size();
    ASSERT_TRUE(run(install_update_command(updates)).ok());
    EXPECT_EQ(restarted, executable);
    EXPECT_EQ(nubrel::testing::read_file(executable), content);

    auto payloads = progress();
    payloads.erase(payloads.begin(), payloads.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_GE(payloads.size(), 3u);
    EXPECT_EQ(payloads.front().dump(), R"({"downloaded":0,"phase":"downloading","total":null})");
    EXPECT_EQ(payloads.back().dump(), R"({"downloaded":0,"phase":"installing","total":null})");
    std::size_t downloaded = 0;
    for (std::size_t i = 1; i + 1 < payloads.size(); ++i) {
      EXPECT_EQ(payloads[i]["phase"], "downloading");
      EXPECT_EQ(payloads[i]["total"], chunked ? Json(nullptr) : Json(package_size));
      downloaded += payloads[i]["downloaded"].get<std::size_t>();
    }
    EXPECT_EQ(downloaded, package_size);
  }
  EXPECT_EQ(voice.disconnects(), 2);
}

TEST_F(UpdateCommands, PackagesThatDoNotVerifyAreNeverInstalled) {
  nubrel::service::testing::UpdateSigner stranger;
  auto updates = services(signer.public_key());
  struct Case {
    const char* name;
    std::function<void()> offer;
  };
  const Case cases[] = {
      {"wrong key", [&] { offer(stranger, "evil"); }},
      {"bad signature",
       [&] {
         const auto package = nubrel::service::testing::make_zip(folder.path(), kUpdateExecutableName, "evil");
         auto other = package;
         other.push_back(0);
         publish({{"version", "0.6.0"}, {"signature", signer.sign(other)}}, package);
       }},
      {"no signature", [&] {
         publish({{"version", "0.6.0"}, {"signature", "garbage"}}, {1, 2});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.offer();
    const auto before = events.events().size();
    EXPECT_EQ(run(install_update_command(updates)).error().text(), "update_unavailable");
    const auto payloads = progress();
    ASSERT_GT(payloads.size(), before);
    EXPECT_EQ(payloads.back()["phase"], "installing");
  }
  EXPECT_EQ(nubrel::testing::read_file(executable), "old executable");
  EXPECT_FALSE(restarted);
  EXPECT_EQ(voice.disconnects(), 3) << "the rooms are left before the download";
}

}  // namespace
}  // namespace nubrel::service
