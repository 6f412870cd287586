#include "service/update_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/testing/temp_folder.h"
#include "platform/install/testing/tree_fixture.h"
#include "platform/install/testing/update_leftovers.h"
#include "platform/process/testing/process_watch.h"
#include "platform/process/testing/script.h"
#include "service/testing/account_fixture.h"
#include "service/testing/update_signer.h"
#include "base/testing/environment.h"

namespace nubrel::service {
namespace {

namespace fs = std::filesystem;
using platform::install::InstallKind;
using platform::install::InstallLocation;
using platform::install::testing::make_archive;
using platform::install::testing::tree_entries;
using platform::install::testing::versions_in;
using testing::UpdateSigner;

const std::string kDebianPackage = "!<arch>\ndebian-binary   1765843200  0     0     100644  4         `\n2.0\n";

class UpdateCommands : public nubrel::service::testing::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (IsSkipped()) return;
    control("POST", "/control/reset");
    nubrel::testing::unset_environment("FLATPAK_ID");
    platform::install::testing::install_entries(prefix(), tree_entries("1"));
  }
  void TearDown() override {
    nubrel::testing::unset_environment("FLATPAK_ID");
    ServiceFixture::TearDown();
  }

  fs::path prefix() const { return folder / "prefix"; }
  InstallLocation user_prefix() const { return {InstallKind::user_prefix, prefix(), prefix() / "bin/nubrel"}; }

  UpdateServices services(std::string pubkey, InstallLocation install) {
    UpdaterConfig config{{api_url_ + "/updates/stable/{{target}}/{{arch}}/{{current_version}}"},
                         std::move(pubkey), "0.5.5", std::move(install)};
    return UpdateServices{std::move(config), client_, latch, voice, events, folder / "kept",
                          [this](const fs::path& path) { restarted = path; },
                          [this](int code) { ended_with = code; }};
  }
  UpdateServices services(std::string pubkey) { return services(std::move(pubkey), user_prefix()); }

  // Offers version 0.6.0 with `package` of `kind`, signed by `signer`.
  void offer(const UpdateSigner& signer, const std::vector<std::uint8_t>& package, const char* kind = "tree",
             bool chunked = false, Json body = nullptr) {
    publish({{"version", "0.6.0"}, {"signature", signer.sign(package)}, {"package", kind}, {"body", std::move(body)}},
            package, chunked);
  }
  void offer_tree(const UpdateSigner& signer, bool chunked = false, Json body = nullptr) {
    offer(signer, make_archive(tree_entries("2")), "tree", chunked, std::move(body));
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

  // The tree at the prefix is still version 1, with nothing of an update beside it.
  void expect_tree_untouched() {
    EXPECT_EQ(versions_in(prefix(), tree_entries("1")), std::set<std::string>{"1"});
    EXPECT_TRUE(platform::install::testing::update_leftovers(prefix()).empty());
  }

  nubrel::testing::TempFolder folder;
  UpdateSigner signer;
  nubrel::service::testing::RecordingLatch latch;
  nubrel::service::testing::RecordingVoiceRooms voice;
  RecordingEventSink events;
  std::optional<fs::path> restarted;
  std::optional<int> ended_with;
};

TEST_F(UpdateCommands, CheckAsksForThePackageOfTheInstallAndAnswersWhatIsOffered) {
  auto updates = services(signer.public_key());
  EXPECT_EQ(run(check_update_command(updates))->dump(), R"({"available":false})");
  offer_tree(signer);
  EXPECT_EQ(run(check_update_command(updates))->dump(), R"({"available":true,"body":null,"version":"0.6.0"})");
  offer_tree(signer, false, "Notes");
  EXPECT_EQ(run(check_update_command(updates))->dump(), R"({"available":true,"body":"Notes","version":"0.6.0"})");
  const Json asked = control("GET", "/control/requests");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0]["path"], "/updates/stable/linux/" + platform::install::processor_architecture() + "/0.5.5");
  EXPECT_EQ(asked[0]["query"], "package=tree");
  auto debian = services(signer.public_key(), {InstallKind::debian_package, "/usr", "/usr/bin/nubrel"});
  EXPECT_NE(Updater::build(debian.config, client_)->check_url().find("?package=deb"), std::string::npos);

  control("POST", "/control/update", Json{{"status", 500}, {"answer", {{"code", "x"}}}});
  EXPECT_EQ(run(check_update_command(updates)).error().text(), "update_unavailable");
  auto unconfigured = services("");
  EXPECT_EQ(run(check_update_command(unconfigured)).error().text(), "updater_not_configured");
  EXPECT_EQ(run(install_update_command(unconfigured)).error().text(), "updater_not_configured");
}

TEST_F(UpdateCommands, FlatpakAndTheLatchComeFirst) {
  auto updates = services(signer.public_key());
  offer_tree(signer);
  nubrel::testing::set_environment("FLATPAK_ID", "");
  EXPECT_EQ(run(check_update_command(updates)).error().text(), "update_via_flatpak");
  EXPECT_EQ(run(install_update_command(updates)).error().text(), "update_via_flatpak");
  latch.latched = true;
  EXPECT_EQ(run(install_update_command(updates)).error().text(), "update_deferred");
  EXPECT_EQ(voice.disconnects(), 0);
  EXPECT_TRUE(events.events().empty());
}

// A build tree or a folder this user cannot write is not updated in place, whatever is offered,
// and the service is not even asked; an offer of the other kind is never taken.
TEST_F(UpdateCommands, OnlyAPackageOfTheInstallsOwnKindIsEverTaken) {
  offer_tree(signer);
  for (const auto kind : {InstallKind::build_tree, InstallKind::unmanaged}) {
    auto updates = services(signer.public_key(), {kind, prefix(), prefix() / "bin/nubrel"});
    EXPECT_EQ(run(check_update_command(updates)).error().text(), "update_unavailable");
    EXPECT_EQ(run(install_update_command(updates)).error().text(), "update_unavailable");
  }
  EXPECT_TRUE(requests_to("/updates/stable/linux/" + platform::install::processor_architecture() + "/0.5.5").empty());

  offer(signer, std::vector<std::uint8_t>(kDebianPackage.begin(), kDebianPackage.end()), "deb");
  auto updates = services(signer.public_key());
  EXPECT_EQ(run(check_update_command(updates)).error().text(), "update_unavailable");
  EXPECT_EQ(run(install_update_command(updates)).error().text(), "update_unavailable");
  EXPECT_EQ(voice.disconnects(), 0);
  EXPECT_TRUE(events.events().empty());
  expect_tree_untouched();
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

TEST_F(UpdateCommands, TheSignedTreeIsSwappedInAndRestartedWithProgress) {
  for (bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked" : "with Content-Length");
    fs::remove_all(prefix());
    platform::install::testing::install_entries(prefix(), tree_entries("1"));
    offer_tree(signer, chunked);
    const auto package_size = make_archive(tree_entries("2")).size();
    auto updates = services(signer.public_key());
    restarted.reset();
    const auto before = events.events().size();
    ASSERT_TRUE(run(install_update_command(updates)).ok());
    EXPECT_EQ(restarted, prefix() / "bin/nubrel");
    EXPECT_EQ(versions_in(prefix(), tree_entries("2")), std::set<std::string>{"2"});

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
  EXPECT_FALSE(ended_with);
}

TEST_F(UpdateCommands, PackagesThatDoNotVerifyOrAreNoWholeTreeChangeNothing) {
  UpdateSigner stranger;
  auto updates = services(signer.public_key());
  const auto archive = make_archive(tree_entries("2"));
  auto broken_tree = tree_entries("2");
  broken_tree.push_back({"etc/cron.d/nubrel", "x"});
  struct Case {
    const char* name;
    std::function<void()> offer;
  };
  const Case cases[] = {
      {"signed with another key", [&] { offer_tree(stranger); }},
      {"tampered after signing",
       [&] {
         auto tampered = archive;
         tampered[tampered.size() / 2] ^= 1;
         publish({{"version", "0.6.0"}, {"signature", signer.sign(archive)}, {"package", "tree"}}, tampered);
       }},
      {"no signature", [&] { publish({{"version", "0.6.0"}, {"signature", "garbage"}, {"package", "tree"}}, archive); }},
      {"signed but no whole tree", [&] { offer(signer, make_archive(broken_tree)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.offer();
    const auto before = events.events().size();
    EXPECT_EQ(run(install_update_command(updates)).error().text(), "update_unavailable");
    const auto payloads = progress();
    ASSERT_GT(payloads.size(), before);
    EXPECT_EQ(payloads.back()["phase"], "installing");
    expect_tree_untouched();
  }
  EXPECT_FALSE(restarted);
  EXPECT_EQ(voice.disconnects(), 4) << "the rooms are left before the download";
}

// The installer is the one part replaced: a stand-in for pkexec records what it is handed.
class DebianUpdate : public UpdateCommands {
 protected:
  void SetUp() override {
    UpdateCommands::SetUp();
    if (IsSkipped()) return;
    for (const char* made : {"bin", "data", "system"}) fs::create_directories(folder / made);
    nubrel::testing::set_environment("PATH", (folder / "bin").string());
    nubrel::testing::set_environment("XDG_DATA_HOME", (folder / "data").string());
    nubrel::testing::set_environment("XDG_DATA_DIRS", (folder / "system").string());
    offer(signer, std::vector<std::uint8_t>(kDebianPackage.begin(), kDebianPackage.end()), "deb");
  }
  UpdateServices debian_services() {
    return services(signer.public_key(), {InstallKind::debian_package, prefix(), prefix() / "bin/nubrel"});
  }
};

TEST_F(DebianUpdate, TheVerifiedPackageIsHandedToTheInstallerAndTheClientEnds) {
  fs::create_symlink("/usr/bin/setsid", folder / "bin/setsid");
  platform::process::testing::write_script(folder / "bin/apt-get", "exit 1");
  platform::process::testing::write_copying_script(folder / "bin/pkexec", folder / "handed");
  auto updates = debian_services();
  ASSERT_TRUE(run(install_update_command(updates)).ok());
  EXPECT_EQ(ended_with, 0);
  EXPECT_FALSE(restarted);
  EXPECT_EQ(voice.disconnects(), 1);
  ASSERT_TRUE(platform::process::testing::appears_within(folder / "handed"));
  EXPECT_EQ(nubrel::testing::read_file(folder / "handed"), kDebianPackage);
  EXPECT_EQ(progress().back()["phase"], "installing");
}

TEST_F(DebianUpdate, WithoutAnyInstallerTheRoomsStayAndNothingIsDownloaded) {
  auto updates = debian_services();
  EXPECT_EQ(run(install_update_command(updates)).error().text(), "update_unavailable");
  EXPECT_EQ(voice.disconnects(), 0);
  EXPECT_TRUE(events.events().empty());
  EXPECT_TRUE(requests_to("/updates/package").empty());
  EXPECT_FALSE(ended_with);
  EXPECT_FALSE(fs::exists(folder / "kept"));
}

}  // namespace
}  // namespace nubrel::service
